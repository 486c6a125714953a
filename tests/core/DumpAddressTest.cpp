/*
 * Pins down by example how ParseHexAddress reads hex text into an optional address and how
 * CellDescription words a cell's address and its two bytes.
 */
#include "DumpAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(DumpAddress, ReadsTheUsualHexFormsAndRefusesTheRest)
{
    // A 0x prefix or an h suffix is accepted, but not both. Seventeen digits are refused even when
    // the value is 1.
    const struct
    {
        const char16_t* Text;
        std::optional<std::int64_t> Value;
    } cases[] = {
        {u"1A2B", 0x1A2B},
        {u"0x1A2B", 0x1A2B},
        {u"0X1a2b", 0x1A2B},
        {u"1A2Bh", 0x1A2B},
        {u" 1a2bH ", 0x1A2B},
        {u"0", 0},
        {u"7FFFFFFFFFFFFFFF", INT64_MAX},
        {u"8000000000000000", std::nullopt},
        {u"00000000000000001", std::nullopt},
        {u"", std::nullopt},
        {u"0x", std::nullopt},
        {u"h", std::nullopt},
        {u"0x1Ah", std::nullopt},
        {u"1G", std::nullopt},
        {u"-10", std::nullopt},
        {u"1 2", std::nullopt},
        {u"１２", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        EXPECT_EQ(ParseHexAddress(text), c.Value) << text.toStdString();
    }
}

TEST(DumpAddress, DescribesACellWithFullWidthSpacesBetweenItsParts)
{
    // The hex address is padded to six digits and grows beyond that when needed. An empty right
    // part is shown as two dashes.
    EXPECT_EQ(CellDescription(0x1A2B, QStringLiteral("4D"), QStringLiteral("5A")),
              QStringLiteral("アドレス 0x001A2B (6699)　左 4D　右 5A"));
    EXPECT_EQ(CellDescription(0x123456789, QStringLiteral("00"), QString()),
              QStringLiteral("アドレス 0x123456789 (4886718345)　左 00　右 --"));
}

} // namespace
