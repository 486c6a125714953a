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
// The search looks at most kResyncEdits edits and kResyncWindow bytes ahead. Beyond that,
// FindFarResync looks further, for any shift: where the two sides agree again for
// kResyncRun bytes, the place that leaves the fewest bytes differing before it (the
// larger side of the hunk that it makes), of equal ones the one closest to the wanted
// shift, then the one with the fewest edits. The left side is sampled every kFarSample
// bytes and every right position looked up, so a stretch of kResyncRun bytes always holds
// a whole sample: it finds every such place at the walk's own shift, and at other shifts
// every one whose sample's first place on the left is in it (in a run or a repeated
// pattern, any other place is the same bytes). What it does not find either, the gap
// cuts by other means. Work is counted on the pace.
//
// ShareARun tells whether two ranges have any kChanceRun bytes in common at any shift: a
// gap whose sides have none is one hunk once near hunks are joined, whatever its exact
// diff would be, so the diff need not be run.
#pragma once

#include "AlignOffset.h"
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

inline constexpr std::int64_t kFarSample = 32;

// a and b: the bytes from the difference on, at most kResyncWindow each; atEnd: they run
// to the gap's end. `scratch` is the search's memory, kept between calls.
std::optional<TResync> FindResync(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  bool atEnd, std::int64_t wantedShift,
                                  std::vector<std::int64_t>& scratch, TAlignPace& pace);

// The searches' tables, kept between calls.
struct TFarScratch
{
    std::vector<std::uint64_t> Keys;
    std::vector<std::int64_t> Places;
};

// As FindResync, over ranges of any length (the caller bounds them: the work and the
// scratch grow with them, 24 bytes per sample).
std::optional<TResync> FindFarResync(std::span<const std::uint8_t> a,
                                     std::span<const std::uint8_t> b, bool atEnd,
                                     std::int64_t wantedShift, TFarScratch& scratch,
                                     TAlignPace& pace);

// Whether some kChanceRun bytes of a are found in b, at any shift (16 bytes of scratch per
// byte of a).
bool ShareARun(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
               TFarScratch& scratch, TAlignPace& pace);
