// TAlignWindow: a sliding window over one side's bytes, so that the aligner reads each
// file in large blocks and never holds a whole one.
//
// At(pos, n) hands out a pointer to bytes [pos, pos + n), valid until the next call on
// this window. n may be at most Capacity() / 2 and [pos, pos + n) must lie inside the
// input. When the bytes are not loaded the window moves: for a forward walk it keeps an
// eighth of its capacity before pos, for a backward walk it ends at pos + n; bytes that
// the old and the new window share are moved, not read again.
//
// Bytes are read a megabyte at a time, each read counted as work on the pace, so that
// a stop is seen between reads. The input must not shrink while it is read: a read
// that comes back short inside Size() raises EReadError. Exceptions of the input and
// of the pace pass through. Not thread-safe.
//
// CommonForward and CommonBackward, below, measure how far two windows agree.
#pragma once

#include "AlignPace.h"
#include "ByteSource.h"

#include <cstdint>
#include <memory>

class TAlignWindow
{
public:
    TAlignWindow(const TByteSource& input, std::int64_t capacity, TAlignPace& pace);

    std::int64_t Size() const { return FSize; }
    std::int64_t Capacity() const { return FCapacity; }
    const std::uint8_t* At(std::int64_t pos, std::int64_t n, bool backward = false);
    // Copies [pos, pos + n) into dst, any length.
    void CopyOut(std::int64_t pos, std::int64_t n, std::uint8_t* dst);

private:
    void Load(std::int64_t start, std::int64_t len);
    void ReadExact(std::int64_t pos, std::uint8_t* dst, std::int64_t n);

    const TByteSource& FInput;
    TAlignPace& FPace;
    std::int64_t FSize;
    std::int64_t FCapacity;
    std::unique_ptr<std::uint8_t[]> FBuffer;
    std::int64_t FStart = 0;
    std::int64_t FLength = 0;
};

// How many bytes left[l, l + limit) and right[r, r + limit) agree on from the front.
std::int64_t CommonForward(TAlignWindow& left, TAlignWindow& right, std::int64_t l, std::int64_t r,
                           std::int64_t limit, TAlignPace& pace);
// How many bytes left[lEnd - limit, lEnd) and right[rEnd - limit, rEnd) agree on from
// the back.
std::int64_t CommonBackward(TAlignWindow& left, TAlignWindow& right, std::int64_t lEnd,
                            std::int64_t rEnd, std::int64_t limit, TAlignPace& pace);
