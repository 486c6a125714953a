// The dump line format and the address ranges of compared lines.
//
// A dump line holds up to 16 bytes, each as a cell of two upper-case hexadecimal
// digits and one space, so a full line is 48 characters. Line i covers the file
// offsets 16*i to 16*i + 15.
#pragma once

#include "Color.h"

#include <QString>
#include <cstdint>

inline constexpr int kDumpBytesPerLine = 16;
inline constexpr int kDumpCellChars = 3;
inline constexpr int kDumpLineChars = kDumpBytesPerLine * kDumpCellChars; // 48
// A full dump line with its two-character line break.
inline constexpr int kDumpLineStride = kDumpLineChars + 2; // 50

// The colours of a dump line's cells in 32 bits, as the pane keeps them: cell j is red
// when bit j is set and blue when bit 16 + j is (never both); a cell with neither has
// the default colour. Only red, blue and the default colour fit in a mask. Cells are
// numbered 0 to 15; callers pass cells in that range.
struct TCellMask
{
    std::uint32_t Bits = 0;

    static constexpr bool Fits(TColor colour) noexcept
    {
        return colour == clRed || colour == clBlue || colour == clDefault;
    }
    // Every cell of the line in one colour that fits.
    static constexpr TCellMask Whole(TColor colour) noexcept
    {
        TCellMask m;
        m.Set(0, kDumpBytesPerLine, colour);
        return m;
    }
    // Gives the cells first .. end - 1 a colour that fits.
    constexpr void Set(int first, int end, TColor colour) noexcept
    {
        const std::uint32_t cells = ((1u << end) - 1u) & ~((1u << first) - 1u);
        Bits &= ~(cells | cells << kBlueShift);
        if (colour == clRed) {
            Bits |= cells;
        } else if (colour == clBlue) {
            Bits |= cells << kBlueShift;
        }
    }
    // Gives the characters [start, end) of a row of `length` characters (0 <= start <=
    // end <= length) the colour `colour` when the mask can say it: the colour fits, the
    // range starts where a cell starts, lies inside the 16 cells and ends where a cell
    // ends or where the row does (a short last row may end inside its last cell).
    // Returns false, leaving the mask as it was, when it cannot.
    constexpr bool SetSpan(std::int64_t start, std::int64_t end, std::int64_t length,
                           TColor colour) noexcept
    {
        const bool cells = Fits(colour) && start % kDumpCellChars == 0 && end <= kDumpLineChars &&
                           (end % kDumpCellChars == 0 || end == length);
        if (cells) {
            Set(static_cast<int>(start / kDumpCellChars),
                static_cast<int>((end + kDumpCellChars - 1) / kDumpCellChars), colour);
        }
        return cells;
    }
    constexpr TColor Cell(int j) const noexcept
    {
        if ((Bits >> j & 1u) != 0) {
            return clRed;
        }
        return (Bits >> (kBlueShift + j) & 1u) != 0 ? clBlue : clDefault;
    }

    friend bool operator==(TCellMask, TCellMask) = default;

private:
    static constexpr int kBlueShift = kDumpBytesPerLine;
};

// The dump text of n bytes (0 to 16): "4D 5A 90 00 " for 4D 5A 90 00.
QString DumpText(const std::uint8_t* bytes, int n);
// A full line whose bytes the file no longer holds as loaded: 16 cells of "?? ", which
// no byte gives.
QString UnreadableDumpText();

// Writes the 3*n characters of n bytes' cells to out (which must have room).
void WriteDumpCells(char16_t* out, const std::uint8_t* bytes, int n);

// A file address as the dump's addresses read: upper-case hexadecimal, at least six
// digits ("001A2B"). Never negative.
QString AddressText(std::int64_t address);

// "000010-000020" for line 1: the line's first address and the next line's first
// address, upper-case hexadecimal, at least six digits each.
QString AddressRange(std::int64_t line);
