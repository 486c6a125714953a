/*
 * Checks how bytes, line addresses and cell colours of a hex dump are represented. Parameterised
 * tables feed single bytes and line numbers to the formatters and compare the results with literal
 * UTF-16 text, while plain tests cover whole lines and the colour mask. The cases share no state:
 * each builds its own input, and the mask test starts every case from a fresh copy of one prepared
 * mask.
 */
#include "DumpFormat.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct TCellCase : TNamedCase
{
    std::uint8_t Byte;
    const char16_t* Cell;
};

class DumpFormatCell : public testing::TestWithParam<TCellCase>
{
};

TEST_P(DumpFormatCell, IsTwoUpperCaseDigitsAndASpace)
{
    const std::uint8_t b = GetParam().Byte;
    EXPECT_EQ(DumpText(&b, 1), QString::fromUtf16(GetParam().Cell));
    // Three units hold the two digits and the space with no room for a terminator, so the length
    // is passed explicitly when the buffer is read back.
    char16_t out[3] = {};
    WriteDumpCells(out, &b, 1);
    EXPECT_EQ(QString::fromUtf16(out, 3), QString::fromUtf16(GetParam().Cell));
}

INSTANTIATE_TEST_SUITE_P(DumpFormat, DumpFormatCell,
                         testing::Values(TCellCase{"Zero", 0x00, u"00 "},
                                         TCellCase{"LeadingZero", 0x0A, u"0A "},
                                         TCellCase{"Top", 0xFF, u"FF "}),
                         TParamName());

TEST(DumpFormat, TextOfNBytesIsNCells)
{
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) {
        // The high digit is i and the low digit 15 - i, so i = 1 gives 0x1E, and each hex digit
        // appears once in either position.
        bytes[i] = static_cast<std::uint8_t>(0x10 * i + 0x0F - i);
    }
    EXPECT_EQ(DumpText(bytes, 0), QString());
    EXPECT_EQ(DumpText(bytes, 1), QStringLiteral("0F "));
    const QString full = DumpText(bytes, 16);
    EXPECT_EQ(full, QStringLiteral("0F 1E 2D 3C 4B 5A 69 78 87 96 A5 B4 C3 D2 E1 F0 "));
    // Fifteen cells of three characters make 45, the trailing space included.
    EXPECT_EQ(DumpText(bytes, 15), full.left(45));
}

struct TRangeCase : TNamedCase
{
    std::int64_t Line;
    const char16_t* Range;
};

class DumpFormatAddressRange : public testing::TestWithParam<TRangeCase>
{
};

TEST_P(DumpFormatAddressRange, IsPaddedToSixDigits)
{
    EXPECT_EQ(AddressRange(GetParam().Line), QString::fromUtf16(GetParam().Range));
}

INSTANTIATE_TEST_SUITE_P(
    DumpFormat, DumpFormatAddressRange,
    testing::Values(TRangeCase{"First", 0, u"000000-000010"},
                    TRangeCase{"Second", 1, u"000010-000020"},
                    TRangeCase{"Line255", 255, u"000FF0-001000"},
                    // The end address of the last line below 16 MiB needs a seventh digit.
                    TRangeCase{"SevenDigitEnd", 0xFFFFF, u"FFFFF0-1000000"},
                    TRangeCase{"Beyond4GiB", std::int64_t{1} << 28, u"100000000-100000010"}),
    TParamName());

// Which ranges of a row a cell mask can say, and what it makes of them. Every case
// starts from a mask with cell 1 red, which a refused range must leave alone.
TEST(DumpFormat, CellMaskTakesWholeCellsInRedBlueOrDefault)
{
    constexpr TColor kGreen = 0x0000FF00u;
    TCellMask cell1Red;
    // Set counts cells, end exclusive, whereas SetSpan below counts characters.
    cell1Red.Set(1, 2, clRed);
    struct TSpanCase
    {
        const char* Name;
        // Character columns, with End exclusive; Length is the row's character count, which lets a
        // span end there without a full cell.
        std::int64_t Start, End, Length;
        TColor Colour;
        bool Fits;
        // Cell n is red at bit n and blue at bit n + 16, so blue on cell 0 beside red cell 1 gives
        // 0x00010002.
        std::uint32_t Bits; // the mask afterwards
    };
    const TSpanCase cases[] = {
        {"one cell", 0, 3, 48, clBlue, true, 0x00010002u},
        {"cells over the red one", 0, 9, 48, clBlue, true, 0x00070000u},
        {"the whole line", 0, 48, 48, clRed, true, 0x0000FFFFu},
        {"default clears", 3, 6, 48, clDefault, true, 0u},
        {"starts inside a cell", 1, 3, 48, clBlue, false, 0x2u},
        {"ends inside a cell", 0, 4, 48, clBlue, false, 0x2u},
        {"ends before the space", 6, 8, 48, clBlue, false, 0x2u},
        {"short row ends inside its last cell", 6, 8, 8, clBlue, true, 0x00040002u},
        {"last cell of a 47-character row", 45, 47, 47, clRed, true, 0x00008002u},
        {"inside a short row's last cell", 45, 46, 47, clRed, false, 0x2u},
        {"past the sixteen cells", 48, 51, 60, clRed, false, 0x2u},
        {"a colour the mask has no bits for", 0, 3, 48, kGreen, false, 0x2u},
    };
    for (const TSpanCase& c : cases) {
        TCellMask mask = cell1Red;
        EXPECT_EQ(mask.SetSpan(c.Start, c.End, c.Length, c.Colour), c.Fits) << c.Name;
        EXPECT_EQ(mask.Bits, c.Bits) << c.Name;
    }
}

} // namespace
