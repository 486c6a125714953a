// Addresses as the user types and reads them beside a dump: a hexadecimal address
// given in one of the usual forms, and the text that names one cell of both dumps.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// A file address typed in hexadecimal: "1A2B", "0x1A2B" or "1A2Bh" (either case,
// blanks around it ignored). Nothing for any other text, or a value past 2^63 - 1.
std::optional<std::int64_t> ParseHexAddress(const QString& text);

// "アドレス 0x001A2B (6699)　左 4D　右 5A": a cell's address in hexadecimal (six digits
// at least) and decimal, then the byte on each side; a side without that byte shows
// "--".
QString CellDescription(std::int64_t address, const QString& leftByte, const QString& rightByte);
