// Anchors: chunks found once on each side, kept where they agree in order.
//
// UniquePairs sorts both chunk tables by hash and pairs each hash that occurs exactly
// once on each side (with the same length): a chunk that repeats (a run of one byte
// value, a repeated record) says nothing about where it belongs. KeepIncreasing then
// keeps the longest chain of pairs whose positions grow on both sides (a longest
// increasing subsequence, O(n log n)), which drops pairs of moved or coincidental
// chunks. Pairs are 16 bytes; the chain's bookkeeping adds 8 bytes a pair.
//
// Sorting is an in-place radix sort that reports its work to the pace every few tens of
// thousands of entries moved, so a stop is seen within a fraction of a millisecond.
#pragma once

#include "AlignChunker.h"
#include "AlignPace.h"

#include <cstdint>
#include <vector>

struct TChunkPair
{
    std::uint64_t Left;  // PackPosLen of the left chunk
    std::uint64_t Right; // of the right one (same length)
};
static_assert(sizeof(TChunkPair) == 16);

// Empties both tables (their memory is released) and returns the pairs, in no order.
std::vector<TChunkPair> UniquePairs(std::vector<TChunkEntry>& left, std::vector<TChunkEntry>& right,
                                    TAlignPace& pace);

// Keeps the longest chain of pairs increasing on both sides, sorted by position.
void KeepIncreasing(std::vector<TChunkPair>& pairs, TAlignPace& pace);
