#include "DumpFormat.h"

namespace {
constexpr char16_t kHex[] = u"0123456789ABCDEF";

// Upper-case hexadecimal of v, zero-padded to at least six digits.
void AppendAddress(QString& out, std::uint64_t v)
{
    char16_t digits[16];
    int n = 0;
    do {
        digits[n++] = kHex[v & 0xF];
        v >>= 4;
    } while (v != 0);
    for (int pad = n; pad < 6; ++pad) {
        out += QLatin1Char('0');
    }
    while (n > 0) {
        out += QChar(digits[--n]);
    }
}
} // namespace

void WriteDumpCells(char16_t* out, const std::uint8_t* bytes, int n)
{
    for (int i = 0; i < n; ++i) {
        char16_t* cell = out + kDumpCellChars * i;
        cell[0] = kHex[bytes[i] >> 4];
        cell[1] = kHex[bytes[i] & 0xF];
        cell[2] = u' ';
    }
}

QString UnreadableDumpText()
{
    return QStringLiteral("?? ").repeated(kDumpBytesPerLine);
}

QString DumpText(const std::uint8_t* bytes, int n)
{
    QString s(kDumpCellChars * n, Qt::Uninitialized);
    WriteDumpCells(reinterpret_cast<char16_t*>(s.data()), bytes, n);
    return s;
}

QString AddressText(std::int64_t address)
{
    QString out;
    AppendAddress(out, static_cast<std::uint64_t>(address));
    return out;
}

QString AddressRange(std::int64_t line)
{
    // Line numbers are never negative; the unsigned arithmetic keeps the end address
    // of the very last possible line exact instead of overflowing.
    const auto start = static_cast<std::uint64_t>(line) * kDumpBytesPerLine;
    QString out;
    out.reserve(13);
    AppendAddress(out, start);
    out += QLatin1Char('-');
    AppendAddress(out, start + kDumpBytesPerLine);
    return out;
}
