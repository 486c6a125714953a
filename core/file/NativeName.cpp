#include "NativeName.h"

#include <algorithm>
#include <cstdint>

namespace {
constexpr char16_t kEscapeBase = 0xDC00;

// The length of the well-formed UTF-8 sequence at s[i], or 0 when there is none: no
// overlong forms, no surrogates, nothing past U+10FFFF.
int SequenceLength(QByteArrayView s, qsizetype i, char32_t& code)
{
    const auto at = [&](qsizetype k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t b = at(i);
    int n = 0;
    char32_t least = 0;
    if (b < 0x80) {
        code = b;
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        code = b & 0x1F;
        least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        code = b & 0x0F;
        least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        code = b & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) {
        return 0;
    }
    for (int k = 1; k < n; ++k) {
        const std::uint8_t c = at(i + k);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (c & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return n;
}
} // namespace

int EscapedByte(char16_t c)
{
    return c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF ? c - kEscapeBase : -1;
}

bool HoldsEscapedBytes(QStringView name)
{
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return EscapedByte(c.unicode()) >= 0; });
}

QString NameFromNative(QByteArrayView bytes)
{
    QString name;
    name.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t code = 0;
        const int n = SequenceLength(bytes, i, code);
        if (n == 0) {
            // Only this byte is taken: the next may well begin a sequence of its own.
            name.append(QChar(char16_t(kEscapeBase + static_cast<std::uint8_t>(bytes[i]))));
            ++i;
            continue;
        }
        // Appended by hand: Qt's own decoders drop a U+FEFF at the start as a byte order
        // mark, and in a name it is a character like any other.
        if (QChar::requiresSurrogates(code)) {
            name.append(QChar(QChar::highSurrogate(code)));
            name.append(QChar(QChar::lowSurrogate(code)));
        } else {
            name.append(QChar(char16_t(code)));
        }
        i += n;
    }
    return name;
}

std::optional<QByteArray> NativeName(QStringView name)
{
    QByteArray bytes;
    qsizetype run = 0; // the start of the characters not yet turned into bytes
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate()) {
            continue;
        }
        const int byte = EscapedByte(c.unicode());
        if (byte < 0) {
            return std::nullopt;
        }
        bytes += name.sliced(run, i - run).toUtf8();
        bytes += static_cast<char>(byte);
        run = i + 1;
    }
    bytes += name.sliced(run).toUtf8();
    return bytes;
}
