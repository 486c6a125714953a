// Text colours as the stores keep them: 0x00RRGGBB, plus one value for "the text's own
// colour" (no colour set).
#pragma once

#include <cstdint>

using TColor = std::uint32_t;

inline constexpr TColor clDefault = 0xFF000000u; // no colour set: the view's text colour
inline constexpr TColor clRed = 0x00FF0000u;
inline constexpr TColor clBlue = 0x000000FFu;
inline constexpr TColor clBlack = 0x00000000u;
