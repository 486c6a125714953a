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

std::optional<std::vector<std::uint8_t>> ShiftJisBytes(const QString& text)
{
    constexpr UINT kShiftJis = 932;
    if (text.isEmpty()) {
        return std::vector<std::uint8_t>();
    }
    const auto* wide = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    BOOL lost = FALSE;
    // WC_NO_BEST_FIT_CHARS: a character without a form of its own fails, instead of
    // becoming a look-alike.
    const int n = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0,
                                      nullptr, &lost);
    if (n <= 0 || lost) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
    WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, length,
                        reinterpret_cast<char*>(bytes.data()), n, nullptr, &lost);
    if (lost) {
        return std::nullopt;
    }
    return bytes;
}
#endif
