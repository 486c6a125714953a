#include "AlignOffset.h"

#include "AlignLoad.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::int64_t kPiece = std::int64_t{64} << 10;
// Equal bytes past this many after a differing one are skipped a block at a time.
constexpr std::int64_t kLongEqual = 64;

// Whether some byte of x is zero.
bool HasZeroByte(std::uint64_t x)
{
    constexpr std::uint64_t kLow = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    return ((x - kLow) & ~x & kHigh) != 0;
}

// Walks [from, to) and hands each run of differing bytes (runs closer than kChanceRun
// joined) to `found`, until the bytes handed out and the open run reach `enough`; `tail`
// bytes past `to` (the longer input's rest) differ.
template <class TFound>
void ScanRuns(TAlignWindow& left, TAlignWindow& right, std::int64_t from, std::int64_t to,
              std::int64_t tail, std::int64_t enough, TAlignPace& pace, TFound found)
{
    std::int64_t runStart = -1; // the open run, if any
    std::int64_t runEnd = 0;    // one past its last differing byte
    std::int64_t handed = 0;
    const auto differs = [&](std::int64_t p, std::int64_t len) {
        if (runStart >= 0 && p - runEnd < kChanceRun) {
            runEnd = p + len;
            return;
        }
        if (runStart >= 0) {
            handed += runEnd - runStart;
            found(runStart, runEnd);
        }
        runStart = p;
        runEnd = p + len;
    };
    std::int64_t p = from;
    while (p < to && handed + (runStart >= 0 ? runEnd - runStart : 0) < enough) {
        p += CommonForward(left, right, p, p, to - p, pace);
        // Through the differing stretch until a long equal one begins.
        while (p < to) {
            const std::int64_t piece = std::min(to - p, kPiece);
            const std::uint8_t* a = left.At(p, piece);
            const std::uint8_t* b = right.At(p, piece);
            std::int64_t k = 0;
            bool longEqual = false;
            while (k < piece && !longEqual) {
                const std::uint64_t x = k + 8 <= piece ? Load64(a + k) ^ Load64(b + k) : 1;
                if (k + 8 <= piece && !HasZeroByte(x)) {
                    differs(p + k, 8);
                    k += 8;
                    continue;
                }
                const std::int64_t stop = std::min(k + 8, piece);
                for (; k < stop; ++k) {
                    if (a[k] != b[k]) {
                        differs(p + k, 1);
                    }
                }
                longEqual = x == 0 && p + k - runEnd >= kLongEqual;
            }
            pace.Work(k / 4 + 64);
            p += k;
            if (longEqual || handed + (runStart >= 0 ? runEnd - runStart : 0) >= enough) {
                break;
            }
        }
    }
    if (tail > 0 && p >= to) {
        differs(to, tail);
    }
    if (runStart >= 0) {
        found(runStart, runEnd);
    }
}

} // namespace

std::int64_t OffsetDifferingBytes(TAlignWindow& left, TAlignWindow& right, std::int64_t from,
                                  std::int64_t enough, TAlignPace& pace)
{
    const std::int64_t common = std::min(left.Size(), right.Size());
    const std::int64_t tail = std::max(left.Size(), right.Size()) - common;
    std::int64_t count = 0;
    ScanRuns(left, right, from, common, tail, enough, pace,
             [&](std::int64_t start, std::int64_t end) { count += end - start; });
    return count;
}

void OffsetHunks(TAlignWindow& left, TAlignWindow& right, std::int64_t from, TAlignPace& pace,
                 const std::function<void(const THunk&)>& found)
{
    const std::int64_t nl = left.Size();
    const std::int64_t nr = right.Size();
    const std::int64_t common = std::min(nl, nr);
    // Runs are kChanceRun or more bytes apart, so no two touch. A run that reaches past
    // the shorter input's end takes in the longer one's rest.
    ScanRuns(
        left, right, from, common, std::max(nl, nr) - common,
        std::numeric_limits<std::int64_t>::max(), pace, [&](std::int64_t start, std::int64_t end) {
            found(MakeHunk(start, std::min(end, nl) - start, start, std::min(end, nr) - start));
        });
}
