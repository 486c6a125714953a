// The comparison by offsets, as the aligner's floor.
//
// Whatever the data, the aligner's list may never say that more bytes differ than a
// comparison of the two files at the same offsets does, plus the difference in size:
// that comparison is always a valid hunk list (each run of bytes that differ at the same
// offset replaced, and the longer file's tail inserted or deleted), so a list that
// costs more has missed what the plain comparison already knew.
//
// Runs of differing bytes closer than kChanceRun equal bytes are one run here, the equal
// bytes between them counted as differing, as the aligner's list joins its hunks: in
// binary data equal bytes that short are chance (two unrelated random blocks agree at one
// byte in 256), and a list that splits a replaced block at each of them helps nobody. The
// longer file's bytes past the shorter one's end count as differing bytes at those
// offsets, so a run that ends fewer than kChanceRun bytes before the shorter file's end
// takes in the rest of both files.
//
// Both functions read the two windows forward over [from, to) at the same offsets; a
// stretch of equal bytes is skipped a block at a time, a differing one 8 bytes at a
// time. Work is counted on the pace, so a stop is seen within a fraction of a
// millisecond.
#pragma once

#include "AlignHunk.h"
#include "AlignPace.h"
#include "AlignWindow.h"

#include <cstdint>
#include <functional>
#include <vector>

inline constexpr std::int64_t kChanceRun = 8;

// The bytes that differ at the same offsets from `from` to the end of the longer input,
// the bytes before `from` being known equal, counted as above; the count stops once it
// reaches `enough` (and is then at least that).
std::int64_t OffsetDifferingBytes(TAlignWindow& left, TAlignWindow& right, std::int64_t from,
                                  std::int64_t enough, TAlignPace& pace);

// The comparison by offsets as a hunk list over the two whole inputs, the bytes before
// `from` being known equal: each hunk handed to `found` in order.
void OffsetHunks(TAlignWindow& left, TAlignWindow& right, std::int64_t from, TAlignPace& pace,
                 const std::function<void(const THunk&)>& found);
