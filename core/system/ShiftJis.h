// The character that one or two bytes of Shift_JIS stand for, and the bytes of a text. Neither the
// C++ library nor Qt decodes Shift_JIS everywhere: Qt does through ICU, which the Windows build of
// Qt leaves out, and Windows does through its code page 932. ShiftJisPosix.cpp asks Qt,
// ShiftJisWindows.cpp asks Windows.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The one character that `length` bytes (1 or 2) encode, or nothing when they encode
// none (a byte sequence that is no character, or one that has none assigned).
std::optional<char32_t> ShiftJisCharacter(const std::uint8_t* bytes, int length);

// The Shift_JIS bytes of a text, or nothing when it holds a character that Shift_JIS
// has not.
std::optional<std::vector<std::uint8_t>> ShiftJisBytes(const QString& text);
