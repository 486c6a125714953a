#ifdef _WIN32
#include "ShiftJis.h"

#include <windows.h>

std::optional<char32_t> ShiftJisCharacter(const std::uint8_t* bytes, int length)
{
    constexpr UINT kShiftJis = 932;
    wchar_t out[4] = {};
    // MB_ERR_INVALID_CHARS: a sequence with no character fails instead of becoming one.
    const int n = MultiByteToWideChar(kShiftJis, MB_ERR_INVALID_CHARS,
                                      reinterpret_cast<const char*>(bytes), length, out, 4);
    if (n != 1 || out[0] == 0xFFFD) {
        return std::nullopt; // the code page holds characters of the BMP only
    }
    return static_cast<char32_t>(out[0]);
}
#endif
