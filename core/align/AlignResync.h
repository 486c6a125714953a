// Resync: where two ranges that differ at their first byte agree again, for the walk
// that follows the two files at their current shift.
//
// Inside a gap too large for the exact diff, the aligner walks both sides at the shift it
// has (equal bytes are matches whatever they are, as a comparison by offsets sees them).
// At a difference it searches forward, with the O(ND) search, for the fewest inserted
// plus deleted bytes after which the two sides agree for kResyncRun bytes (or both reach
// the gap's end). In a run of one value or a repeated pattern many shifts agree again at
// once; the one taken costs the fewest edits counting those still needed to reach the
// shift the gap ends with (wantedShift, right minus left), and of equal ones the one
// closest to it: a byte changed inside zeros is a replacement, not an insertion and a
// deletion far apart, while bytes inserted into zeros are insertions.
//
// The search looks at most kResyncEdits edits and kResyncWindow bytes ahead; beyond that
// it gives up and the gap is cut by other means. Work is counted on the pace.
#pragma once

#include "AlignPace.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr std::int64_t kResyncWindow = 4096;
inline constexpr std::int64_t kResyncEdits = 128;
inline constexpr std::int64_t kResyncRun = 64;

struct TResync
{
    std::int64_t X; // left bytes before the sides agree again
    std::int64_t Y; // right bytes
};

// a and b: the bytes from the difference on, at most kResyncWindow each; atEnd: they run
// to the gap's end. `scratch` is the search's memory, kept between calls.
std::optional<TResync> FindResync(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  bool atEnd, std::int64_t wantedShift,
                                  std::vector<std::int64_t>& scratch, TAlignPace& pace);
