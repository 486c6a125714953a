/*
 * Turns typed hexadecimal text into a file address and builds the line of text that describes one
 * dump cell.
 */
#include "DumpAddress.h"

#include "DumpFormat.h"

std::optional<std::int64_t> ParseHexAddress(const QString& text)
{
    QStringView digits = QStringView(text).trimmed();
    if (digits.startsWith(u"0x", Qt::CaseInsensitive)) {
        digits = digits.mid(2);
    } else if (digits.endsWith(u'h', Qt::CaseInsensitive)) {
        // Only one form is stripped: "0x1Ah" keeps its h, which then fails as a digit.
        digits.chop(1);
    }
    // A lone "0x" or "h" leaves no digits. Sixteen digits fill 64 bits exactly, so the loop below
    // cannot overflow.
    if (digits.isEmpty() || digits.size() > 16) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9') {
            d = u - u'0';
        } else if (u >= u'a' && u <= u'f') {
            d = u - u'a' + 10;
        } else if (u >= u'A' && u <= u'F') {
            d = u - u'A' + 10;
        }
        if (d < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(d);
    }
    // Sixteen digits can still exceed the signed range: 7FFFFFFFFFFFFFFF passes, 8000000000000000
    // does not.
    if (value > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

QString CellDescription(std::int64_t address, const QString& leftByte, const QString& rightByte)
{
    const auto shown = [](const QString& b) { return b.isEmpty() ? QStringLiteral("--") : b; };
    return QStringLiteral("アドレス 0x%1 (%2)　左 %3　右 %4")
        .arg(AddressText(address))
        .arg(address)
        .arg(shown(leftByte), shown(rightByte));
}
