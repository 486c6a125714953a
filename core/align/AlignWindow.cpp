/*
 * Slides one buffer over a large input and counts how far two such buffers agree, from the front
 * or from the back. A request outside the loaded range moves the buffer, keeping the bytes both
 * ranges share and reading the rest through the pace. The comparisons take pieces from both
 * windows, stop at the first piece that differs, and use block compares before words and single
 * bytes.
 */
#include "AlignWindow.h"

#include "Exception.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

const QString kShrunk = QStringLiteral("比較中にファイルが短くなりました");

// Read a megabyte at a time, so that a stop is seen between reads.
constexpr std::int64_t kRead = std::int64_t{1} << 20;
// Compared a piece at a time so that a stop is seen between pieces.
constexpr std::int64_t kPiece = std::int64_t{64} << 10;
// memcmp runs ahead over equal stretches; words find the byte within a differing one.
constexpr std::size_t kStride = 256;

// Copied rather than cast, since p can be at any alignment.
std::uint64_t Load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The index of the first byte where a and b differ, or n.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::size_t i = 0;
    while (i + kStride <= n && std::memcmp(a + i, b + i, kStride) == 0) {
        i += kStride;
    }
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t x = Load64(a + i) ^ Load64(b + i);
            if (x != 0) {
                // On little endian the first byte in memory is the lowest of the word, so a lowest
                // set bit of 35 means 35 / 8 = 4 equal bytes before the difference.
                return i + static_cast<std::size_t>(std::countr_zero(x) / 8);
            }
        }
    }
    while (i < n && a[i] == b[i]) {
        ++i;
    }
    return i;
}

// How many bytes at the end of a[0, n) and b[0, n) agree.
std::size_t CommonTail(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::size_t k = 0; // bytes agreed from the end
    while (k + kStride <= n &&
           std::memcmp(a + n - k - kStride, b + n - k - kStride, kStride) == 0) {
        k += kStride;
    }
    if constexpr (std::endian::native == std::endian::little) {
        for (; k + 8 <= n; k += 8) {
            const std::uint64_t x = Load64(a + n - k - 8) ^ Load64(b + n - k - 8);
            if (x != 0) {
                // Seen from the end, the byte nearest the end is the word's highest, so leading
                // zeros count the agreeing bytes.
                return k + static_cast<std::size_t>(std::countl_zero(x) / 8);
            }
        }
    }
    while (k < n && a[n - k - 1] == b[n - k - 1]) {
        ++k;
    }
    return k;
}

} // namespace

// A capacity of at least 2 keeps CopyOut's half-capacity piece above zero; with a piece of zero
// its loop would not end.
TAlignWindow::TAlignWindow(const TByteSource& input, std::int64_t capacity, TAlignPace& pace)
    : FInput(input), FPace(pace), FSize(input.Size()),
      FCapacity(std::max<std::int64_t>(capacity, 2)),
      FBuffer(new std::uint8_t[static_cast<std::size_t>(FCapacity)])
{}

void TAlignWindow::ReadExact(std::int64_t pos, std::uint8_t* dst, std::int64_t n)
{
    while (n > 0) {
        const std::int64_t got = FInput.ReadAt(pos, dst, std::min(n, kRead));
        if (got <= 0) {
            throw EReadError(kShrunk);
        }
        pos += got;
        dst += got;
        n -= got;
        FPace.Work(got);
    }
}

void TAlignWindow::Load(std::int64_t start, std::int64_t len)
{
    const std::int64_t end = start + len;
    const std::int64_t keepFrom = std::max(start, FStart);
    const std::int64_t keepTo = std::min(end, FStart + FLength);
    std::uint8_t* buf = FBuffer.get();
    // With [0, 800) loaded, Load(700, 800) moves bytes 700 to 799 to the front and reads [800,
    // 1500) behind them. The ranges can overlap in the buffer, hence memmove.
    if (keepFrom < keepTo) {
        std::memmove(buf + (keepFrom - start), buf + (keepFrom - FStart),
                     static_cast<std::size_t>(keepTo - keepFrom));
        FStart = start;
        FLength = 0; // until the rest is read, in case a read throws
        ReadExact(start, buf, keepFrom - start);
        ReadExact(keepTo, buf + (keepTo - start), end - keepTo);
    } else {
        FStart = start;
        FLength = 0;
        ReadExact(start, buf, len);
    }
    FLength = len;
}

const std::uint8_t* TAlignWindow::At(std::int64_t pos, std::int64_t n, bool backward)
{
    if (pos < FStart || pos + n > FStart + FLength) {
        std::int64_t start = backward ? pos + n - FCapacity : pos - FCapacity / 8;
        // Near the input's end the start is pulled back so that the window stays full; an input
        // smaller than the capacity is loaded whole from 0.
        start = std::clamp<std::int64_t>(start, 0, std::max<std::int64_t>(FSize - FCapacity, 0));
        Load(start, std::min(FCapacity, FSize - start));
    }
    return FBuffer.get() + (pos - FStart);
}

void TAlignWindow::CopyOut(std::int64_t pos, std::int64_t n, std::uint8_t* dst)
{
    while (n > 0) {
        const std::int64_t piece = std::min(n, FCapacity / 2);
        std::memcpy(dst, At(pos, piece), static_cast<std::size_t>(piece));
        pos += piece;
        dst += piece;
        n -= piece;
    }
}

std::int64_t CommonForward(TAlignWindow& left, TAlignWindow& right, std::int64_t l, std::int64_t r,
                           std::int64_t limit, TAlignPace& pace)
{
    std::int64_t done = 0;
    while (done < limit) {
        const std::int64_t piece = std::min(limit - done, kPiece);
        // The two windows must be separate objects, since the second At could move the bytes a
        // points to, and each needs a capacity of at least 2 * kPiece.
        const std::uint8_t* a = left.At(l + done, piece);
        const std::uint8_t* b = right.At(r + done, piece);
        const auto same =
            static_cast<std::int64_t>(FirstDifference(a, b, static_cast<std::size_t>(piece)));
        done += same;
        // The extra 64 makes a call that finds no equal byte count as work too.
        pace.Work(same + 64);
        if (same < piece) {
            break;
        }
    }
    return done;
}

std::int64_t CommonBackward(TAlignWindow& left, TAlignWindow& right, std::int64_t lEnd,
                            std::int64_t rEnd, std::int64_t limit, TAlignPace& pace)
{
    std::int64_t done = 0;
    while (done < limit) {
        const std::int64_t piece = std::min(limit - done, kPiece);
        // Loading backward ends the window at this piece, so the pieces before it are mostly in
        // memory already.
        const std::uint8_t* a = left.At(lEnd - done - piece, piece, true);
        const std::uint8_t* b = right.At(rEnd - done - piece, piece, true);
        const auto same =
            static_cast<std::int64_t>(CommonTail(a, b, static_cast<std::size_t>(piece)));
        done += same;
        pace.Work(same + 64);
        if (same < piece) {
            break;
        }
    }
    return done;
}
