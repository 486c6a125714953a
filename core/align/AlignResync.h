// Resync: where two ranges that differ at their first byte agree again, for the walk
// that follows the two files at their current shift.
//
// Inside a gap, and over the whole middle first, the aligner walks both sides at the
// shift it has (equal bytes are matches whatever they are, as a comparison by offsets
// sees them). At a difference it looks for the nearest place after which the two sides
// agree for kResyncRun bytes (or both reach the gap's end): the one that leaves the
// fewest bytes differing before it (the larger side of the hunk it makes), of equal ones
// the one closest to the shift the gap ends with (wantedShift, right minus left), then
// the one with the fewest edits. So a byte changed inside zeros is a replacement at its
// place, not an insertion and a deletion far apart, bytes inserted into zeros are
// insertions, and a block inserted, deleted or replaced in random data is found as it
// was made.
//
// Every such place is found at the walk's own shift. At other shifts the left side is
// sampled every kFarSample bytes (8 bytes a sample) and every right position is looked
// up, so a stretch of kResyncRun bytes always holds a whole sample; a sample found at
// several left places counts at its first (in a run or a repeated pattern, any other
// place holds the same bytes). The caller bounds the ranges, and looks further when
// nothing is found; what no look finds, the gap cuts by other means.
//
// ShareARun tells whether two ranges have any kChanceRun bytes in common at any shift: a
// gap whose sides have none is one hunk once near hunks are joined, whatever its exact
// diff would be, so the diff need not be run.
//
// Work is counted on the pace; memory is the scratch tables, 24 bytes a sample or a byte
// of ShareARun's left range, kept between calls.
#pragma once

#include "AlignOffset.h"
#include "AlignPace.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr std::int64_t kResyncRun = 64;
inline constexpr std::int64_t kFarSample = 32;
// The most bytes of its left range ShareARun takes: a larger one may share a run.
inline constexpr std::int64_t kShareMost = std::int64_t{64} << 10;

struct TResync
{
    std::int64_t X; // left bytes before the sides agree again
    std::int64_t Y; // right bytes
};

// An open-addressing table of 8-byte keys, emptied between uses by a new stamp instead
// of being cleared.
class TResyncTable
{
public:
    // Ready for `count` keys; returns the slot mask.
    std::size_t Prepare(std::int64_t count);
    // The slot of key: its own, or the free one where it goes (Used says which).
    std::size_t Find(std::uint64_t key, std::size_t mask) const
    {
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 20) & mask;
        while (FStamps[i] == FNow && FKeys[i] != key) {
            i = (i + 1) & mask;
        }
        return i;
    }
    bool Used(std::size_t slot) const { return FStamps[slot] == FNow; }
    std::int64_t Place(std::size_t slot) const { return FPlaces[slot]; }
    void Put(std::size_t slot, std::uint64_t key, std::int64_t place)
    {
        FStamps[slot] = FNow;
        FKeys[slot] = key;
        FPlaces[slot] = place;
    }

private:
    std::vector<std::uint64_t> FKeys;
    std::vector<std::int64_t> FPlaces;
    std::vector<std::uint32_t> FStamps;
    std::uint32_t FNow = 0;
};

// a and b: the bytes from the difference on; atEnd: they run to the gap's end.
std::optional<TResync> FindResync(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  bool atEnd, std::int64_t wantedShift, TResyncTable& table,
                                  TAlignPace& pace);

// Whether some kChanceRun bytes of a are found in b, at any shift; true also for an a
// longer than kShareMost, which it does not look at.
bool ShareARun(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
               TResyncTable& table, TAlignPace& pace);
