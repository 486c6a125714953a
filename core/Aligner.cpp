/*
 * Turns two inputs into an ordered list of hunks. Run strips the equal ends, tries a small middle
 * as one gap, and otherwise walks the anchors from left to right, settling the gap before each one
 * and then the gap after the last. SettleGap is the one place where hunks are added, so the order
 * of its calls is the order of the list. All gaps draw on one work budget, and once it is spent
 * the later ones are reported whole. A stop travels as an exception from the pace up to Align,
 * which turns it into an empty result.
 */
#include "Aligner.h"

#include "AlignAnchors.h"
#include "AlignChunker.h"
#include "AlignGapDiff.h"
#include "AlignWindow.h"
#include "MemoryBudget.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

// Half of this is 128 KiB, which leaves room for the 64 KiB pieces that CommonForward and
// CommonBackward request.
constexpr std::int64_t kMinWindow = std::int64_t{256} << 10;
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

TChunkParams ChunkParamsFor(const TAlignOptions& options, std::int64_t middle)
{
    int bits = options.ChunkBits;
    if (bits <= 0) {
        // Chunks grow with the square root of the size: small files get anchors close
        // together, large ones tables that stay small.
        const int width = std::bit_width(static_cast<std::uint64_t>(middle));
        // One more bit for each fourfold growth. A middle of 1 MiB has width 21, so bits is (21 -
        // 17) / 2 + 6 = 8: an average of 256 bytes and a least length of 128.
        bits = std::clamp((width - 17) / 2 + 6, 6, 12);
    }
    // Holds a figure set by the caller in range as well, before it is used as a shift.
    bits = std::clamp(bits, 1, 15);
    const std::int64_t average = std::int64_t{1} << bits;
    TChunkParams params;
    params.Bits = bits;
    params.Min = std::max<std::int64_t>(64, average / 2);
    params.Max = std::min(kMaxChunk, std::max(params.Min * 2, average * 8));
    return params;
}

std::int64_t WindowFor(const TAlignOptions& options, std::int64_t size)
{
    return std::clamp(size, kMinWindow, std::max(options.WindowBytes, kMinWindow));
}

class TAlignRun
{
public:
    TAlignRun(const TAlignInput& left, const TAlignInput& right, const TAlignProgress& progress,
              const std::atomic<bool>& stop, const TAlignOptions& options, TAlignStats& stats)
        : FOptions(options), FStats(stats), FPace(progress, stop, 2 * (left.Size() + right.Size())),
          FLeft(left, WindowFor(options, left.Size()), FPace),
          FRight(right, WindowFor(options, right.Size()), FPace), FDiff(options.EditLimit, FPace)
    {
        const std::int64_t bytes = left.Size() + right.Size();
        const std::int64_t perByte = std::max<std::int64_t>(options.BudgetPerByte, 0);
        FBudget = std::max<std::int64_t>(options.BudgetBase, 0);
        // The division tests for overflow before the product is formed; a budget that would not
        // fit becomes the largest value instead.
        FBudget = perByte > 0 && bytes > (kMax64 - FBudget) / perByte ? kMax64
                                                                      : FBudget + perByte * bytes;
    }

    std::vector<THunk> Run();

private:
    std::vector<TChunkPair> FindAnchors(std::int64_t l0, std::int64_t l1, std::int64_t r0,
                                        std::int64_t r1);
    bool SettleGap(std::int64_t l0, std::int64_t l1, std::int64_t r0, std::int64_t r1,
                   bool mayFail);

    const TAlignOptions& FOptions;
    TAlignStats& FStats;
    TAlignPace FPace;
    TAlignWindow FLeft;
    TAlignWindow FRight;
    TGapDiff FDiff;
    std::int64_t FBudget = 0;
    std::vector<std::uint8_t> FGapLeft;
    std::vector<std::uint8_t> FGapRight;
    std::vector<THunk> FHunks;
};

std::vector<THunk> TAlignRun::Run()
{
    const std::int64_t nl = FLeft.Size();
    const std::int64_t nr = FRight.Size();
    const std::int64_t shorter = std::min(nl, nr);
    const std::int64_t prefix = CommonForward(FLeft, FRight, 0, 0, shorter, FPace);
    // Limited to what the prefix left over, so the two cannot overlap. For "aaa" against "aaaaa"
    // the prefix takes 3, the suffix may take 0, and the middle is an insertion of 2 bytes.
    const std::int64_t suffix = CommonBackward(FLeft, FRight, nl, nr, shorter - prefix, FPace);
    FStats.Prefix = prefix;
    FStats.Suffix = suffix;
    // Progress counts two steps for each byte of each side: cutting it into chunks and
    // walking past it; the equal ends need neither.
    FPace.SetDone(4 * (prefix + suffix));
    const std::int64_t l1 = nl - suffix;
    const std::int64_t r1 = nr - suffix;
    const bool direct = l1 - prefix <= FOptions.DirectLimit && r1 - prefix <= FOptions.DirectLimit;
    // A failed attempt adds no hunk, so the anchors can start again from the same middle; the work
    // it did stays deducted from the budget.
    if (!direct || !SettleGap(prefix, l1, prefix, r1, true)) {
        const std::vector<TChunkPair> anchors = FindAnchors(prefix, l1, prefix, r1);
        const std::int64_t walked = FPace.Done();
        std::int64_t l = prefix;
        std::int64_t r = prefix;
        for (const TChunkPair& anchor : anchors) {
            const std::int64_t al = PackedPos(anchor.Left);
            const std::int64_t ar = PackedPos(anchor.Right);
            const std::int64_t len = PackedLen(anchor.Left);
            // A hash is not proof: an anchor counts only when its bytes agree.
            if (CommonForward(FLeft, FRight, al, ar, len, FPace) != len) {
                ++FStats.FalseAnchors;
                // l and r stay where they are, so the dropped anchor's bytes become part of the
                // next gap.
                continue;
            }
            SettleGap(l, al, r, ar, false);
            l = al + len;
            r = ar + len;
            FPace.SetDone(walked + (l - prefix) + (r - prefix));
        }
        // Without any usable anchor this gap is the whole middle.
        SettleGap(l, l1, r, r1, false);
    }
    FPace.Finish();
    return std::move(FHunks);
}

std::vector<TChunkPair> TAlignRun::FindAnchors(std::int64_t l0, std::int64_t l1, std::int64_t r0,
                                               std::int64_t r1)
{
    std::vector<TChunkPair> pairs;
    // With an empty side there is nothing to pair, and positions above kMaxChunkPos are not put
    // into entries. The cutting step is counted as done, and Run then settles the middle as one
    // gap.
    if (l0 == l1 || r0 == r1 || l1 > kMaxChunkPos || r1 > kMaxChunkPos) {
        FPace.SetDone(FPace.Done() + (l1 - l0) + (r1 - r0));
        return pairs;
    }
    const TChunkParams params = ChunkParamsFor(FOptions, std::max(l1 - l0, r1 - r0));
    std::vector<TChunkEntry> left;
    std::vector<TChunkEntry> right;
    // The most chunks each side can have: the memory is taken from the system only as
    // the entries are written.
    const std::int64_t leftMost = (l1 - l0) / params.Min + 1;
    const std::int64_t rightMost = (r1 - r0) / params.Min + 1;
    const auto entry = static_cast<std::int64_t>(sizeof(TChunkEntry));
    // Checked for the worst case of both tables together, before either is reserved.
    CheckMemoryBudget(entry * (leftMost + rightMost));
    left.reserve(static_cast<std::size_t>(leftMost));
    right.reserve(static_cast<std::size_t>(rightMost));
    // Both sides are cut with the same parameters, since equal data has to be cut alike to give
    // matching chunks.
    CutChunks(FLeft, l0, l1, params, left, FPace);
    CutChunks(FRight, r0, r1, params, right, FPace);
    FStats.LeftChunks = static_cast<std::int64_t>(left.size());
    FStats.RightChunks = static_cast<std::int64_t>(right.size());
    const std::int64_t tables = entry * (FStats.LeftChunks + FStats.RightChunks);
    pairs = UniquePairs(left, right, FPace);
    const auto pairCount = static_cast<std::int64_t>(pairs.size());
    FStats.UniquePairs = pairCount;
    // The tables and the pairs are held together while the pairs are found; the pairs and
    // the chain's two index arrays while they are put in order.
    FStats.TableBytes = std::max(tables + entry * pairCount, (entry + 8) * pairCount);
    KeepIncreasing(pairs, FPace);
    FStats.Anchors = static_cast<std::int64_t>(pairs.size());
    return pairs;
}

// Narrows the gap from both ends, then tries the cheapest answer first: one empty side, the exact
// diff, one hunk for the whole. With mayFail false it always returns true, which is why Run
// ignores the result in the anchor walk.
bool TAlignRun::SettleGap(std::int64_t l0, std::int64_t l1, std::int64_t r0, std::int64_t r1,
                          bool mayFail)
{
    const std::int64_t head =
        CommonForward(FLeft, FRight, l0, r0, std::min(l1 - l0, r1 - r0), FPace);
    l0 += head;
    r0 += head;
    // Measured after the head is taken off, so no byte is counted twice. For "ab" against "abab"
    // the head is 2, the tail 0, and the last two bytes are an insertion.
    const std::int64_t tail =
        CommonBackward(FLeft, FRight, l1, r1, std::min(l1 - l0, r1 - r0), FPace);
    l1 -= tail;
    r1 -= tail;
    const std::int64_t n = l1 - l0;
    const std::int64_t m = r1 - r0;
    if (n == 0 || m == 0) {
        // Covers the case where nothing is left on either side too, as AppendHunk ignores an empty
        // change.
        AppendHunk(FHunks, l0, n, r0, m);
        return true;
    }
    if (n <= FOptions.GapLimit && m <= FOptions.GapLimit && FBudget > 0) {
        FGapLeft.resize(static_cast<std::size_t>(n));
        FGapRight.resize(static_cast<std::size_t>(m));
        // The diff needs each side in one piece, and a gap may be longer than a window can hand
        // out at once.
        FLeft.CopyOut(l0, n, FGapLeft.data());
        FRight.CopyOut(r0, m, FGapRight.data());
        if (FDiff.Run(FGapLeft, FGapRight, l0, r0, FBudget, FHunks)) {
            ++FStats.ExactGaps;
            return true;
        }
    }
    if (mayFail) {
        return false;
    }
    ++FStats.CoarseGaps;
    // Still correct, only coarser: the whole stretch is replaced, including any bytes inside it
    // that agree.
    AppendHunk(FHunks, l0, n, r0, m);
    return true;
}

} // namespace

std::optional<std::vector<THunk>> Align(const TAlignInput& left, const TAlignInput& right,
                                        const TAlignProgress& progress,
                                        const std::atomic<bool>& stop, const TAlignOptions& options,
                                        TAlignStats* stats)
{
    TAlignStats local;
    TAlignStats& out = stats != nullptr ? *stats : local;
    // Cleared first, so a record used again carries nothing over. The run writes into it as it
    // goes, and a stopped run leaves the figures reached so far.
    out = TAlignStats();
    try {
        TAlignRun run(left, right, progress, stop, options, out);
        return run.Run();
    } catch (const TAlignStopped&) {
        return std::nullopt;
    }
}
