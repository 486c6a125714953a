/*
 * Fills a name into a message pattern twice: verbatim for the message and its UTF-8 copy, and
 * isolated for display.
 */
#include "Exception.h"

#include "VisibleName.h"

Exception::Exception(const QString& message) : FMessage(message), FUtf8(message.toUtf8()) {}

Exception::Exception(const QString& pattern, const QString& name)
    : Exception(FormatText(pattern, name))
{
    FShown = FormatText(pattern, IsolatedName(name));
}

QString Exception::ShownMessage() const
{
    return FShown.isNull() ? VisibleText(FMessage) : FShown;
}

QString FormatText(const QString& pattern, const QString& arg)
{
    const qsizetype at = pattern.indexOf(QStringLiteral("%s"));
    if (at < 0) {
        return pattern;
    }
    QString result = pattern;
    // Only the first marker goes: "%s: %s" with "a" gives "a: %s".
    result.replace(at, 2, arg);
    return result;
}
