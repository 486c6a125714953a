// The dump line format and the address ranges of compared lines.
//
// A dump line holds up to 16 bytes, each as a cell of two upper-case hexadecimal
// digits and one space, so a full line is 48 characters. Line i covers the file
// offsets 16*i to 16*i + 15.
#pragma once

#include <QString>
#include <cstdint>

inline constexpr int kDumpBytesPerLine = 16;
inline constexpr int kDumpCellChars = 3;
inline constexpr int kDumpLineChars = kDumpBytesPerLine * kDumpCellChars; // 48
// A full dump line with its two-character line break.
inline constexpr int kDumpLineStride = kDumpLineChars + 2; // 50

// The dump text of n bytes (0 to 16): "4D 5A 90 00 " for 4D 5A 90 00.
QString DumpText(const std::uint8_t* bytes, int n);

// Writes the 3*n characters of n bytes' cells to out (which must have room).
void WriteDumpCells(char16_t* out, const std::uint8_t* bytes, int n);

// "000010-000020" for line 1: the line's first address and the next line's first
// address, upper-case hexadecimal, at least six digits each.
QString AddressRange(std::int64_t line);
