#include "Exception.h"

Exception::Exception(const QString& message) : FMessage(message), FUtf8(message.toUtf8()) {}

QString FormatText(const QString& pattern, const QString& arg)
{
    const qsizetype at = pattern.indexOf(QStringLiteral("%s"));
    if (at < 0) {
        return pattern;
    }
    QString result = pattern;
    result.replace(at, 2, arg);
    return result;
}
