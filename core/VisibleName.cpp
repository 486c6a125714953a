#include "VisibleName.h"

#include "NativeName.h"

#include <QStringDecoder>
#include <QStringList>
#include <utility>

namespace {

// Default-ignorable code points that are not format characters: shown as nothing, or as
// a blank that looks like no character at all.
constexpr std::pair<char32_t, char32_t> kIgnorable[] = {
    {0x034F, 0x034F}, {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
    {0x2065, 0x2065}, {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFFA0, 0xFFA0},
    {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0xE0000, 0xE0FFF},
};

constexpr char16_t kMarkOpen = u'\u27E6';
constexpr char16_t kMarkClose = u'\u27E7';

bool NeedsMark(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == kMarkOpen ||
        QChar::category(c) == QChar::Other_Format) {
        return true;
    }
    for (const auto& [first, last] : kIgnorable) {
        if (c >= first && c <= last) {
            return true;
        }
    }
    return false;
}

// "⟦U+202E⟧" for a code point, "⟦FF⟧" for a byte: hexadecimal digits in upper case.
void AppendMark(QString& out, const char* prefix, char32_t value, int digits)
{
    out.append(QChar(kMarkOpen));
    out.append(QLatin1String(prefix));
    out.append(QString::number(value, 16).rightJustified(digits, QLatin1Char('0')).toUpper());
    out.append(QChar(kMarkClose));
}

#ifndef _WIN32
// The name with each part between two "/" that holds bytes other than UTF-8 and is
// Shift_JIS as a whole decoded from it. A part that is UTF-8 is never decoded again:
// the same bytes often read as Shift_JIS too, as something else.
QString DecodeShiftJisParts(const QString& name)
{
    if (!HoldsEscapedBytes(name)) {
        return name;
    }
    QStringList parts = name.split(QLatin1Char('/'));
    for (QString& part : parts) {
        const std::optional<QByteArray> bytes =
            HoldsEscapedBytes(part) ? NativeName(part) : std::nullopt;
        if (!bytes) {
            continue;
        }
        QStringDecoder decoder("Shift_JIS", QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.isValid() ? decoder.decode(*bytes) : QString();
        if (decoder.isValid() && !decoder.hasError()) {
            part = decoded;
        }
    }
    return parts.join(QLatin1Char('/'));
}
#endif

} // namespace

QString VisibleText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        char32_t c = u;
        qsizetype units = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            units = 2;
        } else if (QChar::isSurrogate(u)) {
#ifndef _WIN32
            if (const int byte = EscapedByte(u); byte >= 0) {
                AppendMark(shown, "", static_cast<char32_t>(byte), 2);
                continue;
            }
#endif
            AppendMark(shown, "U+", u, 4);
            continue;
        }
        if (NeedsMark(c)) {
            AppendMark(shown, "U+", c, 4);
        } else {
            shown.append(QStringView(text).sliced(i, units));
        }
        i += units - 1;
    }
    return shown;
}

QString VisibleName(const QString& name)
{
#ifndef _WIN32
    return VisibleText(DecodeShiftJisParts(name));
#else
    return VisibleText(name);
#endif
}

QString IsolatedName(const QString& name)
{
    QString shown = VisibleName(name);
    // After VisibleName no control of the bidirectional algorithm is left; what can still
    // move text are right-to-left letters and Arabic digits.
    for (qsizetype i = 0; i < shown.size(); ++i) {
        char32_t c = shown[i].unicode();
        if (shown[i].isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(shown[i].unicode(), shown[i + 1].unicode());
        }
        const QChar::Direction d = QChar::direction(c);
        if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirAN) {
            return QChar(u'\u2066') + shown + QChar(u'\u2069');
        }
    }
    return shown;
}
