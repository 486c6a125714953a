// TGapDiff: the exact difference of two byte ranges held in memory, within bounds.
//
// The fewest inserted plus deleted bytes that turn a into b (a replaced byte counts as
// one deleted and one inserted), found with the O(ND) difference algorithm in linear
// space: the middle of an optimal path is found by searching from both ends at once,
// and each half is solved the same way. Time is about (n + m) * D at worst and D^2 on
// data without long common runs; memory is a few words per edit.
//
// Two bounds keep it from stalling on ranges that differ too much: the number of edits
// (maxEdits) and the work (`budget`, counted in diagonals searched and bytes compared,
// taken from the caller's figure so that a run's gaps share one budget). A diff that
// would pass either gives up and leaves `out` as it was.
#pragma once

#include "AlignHunk.h"
#include "AlignPace.h"

#include <cstdint>
#include <span>
#include <vector>

class TGapDiff
{
public:
    TGapDiff(std::int64_t maxEdits, TAlignPace& pace);

    // Appends hunks turning a into b, at positions offset by aBase and bBase, and
    // returns true; false when a bound is reached. The work done is taken from budget.
    bool Run(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, std::int64_t aBase,
             std::int64_t bBase, std::int64_t& budget, std::vector<THunk>& out);

private:
    enum class TSplit
    {
        Found,
        NoCommon,
        TooFar
    };

    // What Bisect searches: the two ranges, and for each search (forward from the
    // start, backward from the end) the furthest reach on each diagonal and the
    // diagonals still on the grid.
    struct TSearch
    {
        const std::uint8_t* A;
        std::int64_t N;
        const std::uint8_t* B;
        std::int64_t M;
        std::int64_t Bound; // Reach holds the diagonals -Bound to Bound
        std::int64_t* Reach[2];
        std::int64_t Start[2] = {0, 0}; // round d searches -d + Start to d - End
        std::int64_t End[2] = {0, 0};
    };

    bool Diff(const std::uint8_t* a, std::int64_t n, const std::uint8_t* b, std::int64_t m,
              std::int64_t aPos, std::int64_t bPos);
    TSplit Bisect(const std::uint8_t* a, std::int64_t n, const std::uint8_t* b, std::int64_t m,
                  std::int64_t& x, std::int64_t& y);
    bool Sweep(TSearch& s, int side, std::int64_t d, std::int64_t& ops, TSplit& split,
               std::int64_t& x, std::int64_t& y);
    static std::int64_t Slide(const TSearch& s, bool back, std::int64_t x, std::int64_t y);
    static bool Meets(const TSearch& s, std::int64_t k, std::int64_t& x, std::int64_t& y);
    bool Spend(std::int64_t ops);

    std::int64_t FHalfLimit;
    TAlignPace& FPace;
    std::int64_t* FBudget = nullptr;
    std::vector<THunk>* FOut = nullptr;
    std::vector<std::int64_t> FForward;
    std::vector<std::int64_t> FBackward;
};
