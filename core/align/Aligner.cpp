#include "Aligner.h"

#include "AlignAnchors.h"
#include "AlignChunker.h"
#include "AlignGapDiff.h"
#include "AlignOffset.h"
#include "AlignResync.h"
#include "AlignStretch.h"
#include "AlignWindow.h"
#include "MemoryBudget.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>

namespace {

constexpr std::int64_t kMinWindow = std::int64_t{256} << 10;
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

constexpr int kMinBits = 6;
// A gap cut again is cut at most this many times over, so that each byte is read a
// bounded number of times.
constexpr int kMaxDepth = 3;
// Equal stretches at a gap's shifts shorter than this are not taken: two edits this far
// apart or further are two hunks.
constexpr std::int64_t kStretchMin = 64;
// A gap cut again into chunks gets at most this many on each side (16 bytes each).
constexpr std::int64_t kFinerChunks = std::int64_t{1} << 18;
// How far the walk looks for where the sides agree again after a difference: a few
// hundred bytes, past a block of up to 4 KiB inserted, deleted or replaced, and further.
constexpr std::int64_t kNearLook = 512;
constexpr std::int64_t kBlockLook = 4096 + 2 * kResyncRun;
constexpr std::int64_t kFarReach = std::int64_t{64} << 10;

TChunkParams ChunkParamsOf(int bits)
{
    bits = std::clamp(bits, 1, 15);
    const std::int64_t average = std::int64_t{1} << bits;
    TChunkParams params;
    params.Bits = bits;
    params.Min = std::max<std::int64_t>(64, average / 2);
    params.Max = std::min(kMaxChunk, std::max(params.Min * 2, average * 8));
    return params;
}

TChunkParams ChunkParamsFor(const TAlignOptions& options, std::int64_t middle)
{
    int bits = options.ChunkBits;
    if (bits <= 0) {
        // Chunks grow with the square root of the size: small files get anchors close
        // together, large ones tables that stay small.
        const int width = std::bit_width(static_cast<std::uint64_t>(middle));
        bits = std::clamp((width - 17) / 2 + 6, kMinBits, 12);
    }
    return ChunkParamsOf(bits);
}

std::int64_t WindowFor(const TAlignOptions& options, std::int64_t size)
{
    return std::clamp(size, kMinWindow, std::max(options.WindowBytes, kMinWindow));
}

// Hunks held before they go on to be joined: the walk appends to them, and an exact diff
// that gives up takes back what it appended.
constexpr std::size_t kDrainAt = 256;

using TEmit = std::function<void(const THunk&)>;

class TAlignRun
{
public:
    TAlignRun(const TByteSource& left, const TByteSource& right, const TAlignProgress& progress,
              const TStop& stop, const TAlignOptions& options, TAlignStats& stats, TEmit emit)
        : FOptions(options), FStats(stats), FEmit(std::move(emit)),
          FPace(progress, stop, 2 * (left.Size() + right.Size())),
          FLeft(left, WindowFor(options, left.Size()), FPace),
          FRight(right, WindowFor(options, right.Size()), FPace), FDiff(options.EditLimit, FPace)
    {
        const std::int64_t bytes = left.Size() + right.Size();
        const std::int64_t perByte = std::max<std::int64_t>(options.BudgetPerByte, 0);
        FBudget = std::max<std::int64_t>(options.BudgetBase, 0);
        FBudget = perByte > 0 && bytes > (kMax64 - FBudget) / perByte ? kMax64
                                                                      : FBudget + perByte * bytes;
    }

    // Walks the pair and hands each hunk of its list, joined and trimmed, to the emit
    // function in order.
    void Run();
    // Whether the comparison by offsets says fewer bytes differ than `differing`, the
    // list's count (AlignOffset.h); then EmitOffsets hands its hunks over instead.
    bool OffsetsSayLess(std::int64_t differing);
    void EmitOffsets(const TEmit& emit);
    void Finish() { FPace.Finish(); }

private:
    // A gap, and how it came to be: the depth of cutting and the chunk size used.
    struct TGap
    {
        std::int64_t L0, L1, R0, R1;
        int Depth;
        int Bits;
    };

    std::vector<TChunkPair> FindAnchors(const TGap& gap, const TChunkParams& params);
    std::vector<TChunkPair> FinerAnchors(TGap& gap, bool copied);
    void Walk(const std::vector<TChunkPair>& anchors, const TGap& gap, bool top);
    bool SettleGap(TGap gap, bool mayFail);
    void CopyGap(const TGap& gap);
    bool WalkShift(TGap& gap);
    std::optional<TResync> Resync(const TGap& gap, std::int64_t wantedShift);
    bool DiffExactly(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                     std::int64_t aBase, std::int64_t bBase);
    void Drain(bool all);
    void Join(const THunk& hunk);
    void Group(const THunk& hunk);
    void FlushGroup();
    void Out(const THunk& hunk);
    void FinishJoin();
    bool Trim(THunk& hunk);

    const TAlignOptions& FOptions;
    TAlignStats& FStats;
    TEmit FEmit;
    TAlignPace FPace;
    TAlignWindow FLeft;
    TAlignWindow FRight;
    TGapDiff FDiff;
    std::int64_t FBudget = 0;
    std::vector<std::uint8_t> FGapLeft;
    std::vector<std::uint8_t> FGapRight;
    std::vector<std::uint8_t> FNearLeft;
    std::vector<std::uint8_t> FNearRight;
    TResyncTable FResyncTable;
    // The walk over the whole middle counts its progress: from where, and the count there.
    bool FTopWalk = false;
    std::int64_t FTopL0 = 0;
    std::int64_t FTopR0 = 0;
    std::int64_t FTopDone = 0;
    std::int64_t FCopiedL0 = -1; // where the gap in FGapLeft / FGapRight starts
    std::int64_t FCopiedR0 = -1;
    std::vector<THunk> FHunks;
    // The joins, in three steps (JoinHunks below): the hunk being joined with its near
    // ones, the group of hunks closer than kChanceRun, and the last hunk out.
    std::optional<THunk> FJoining;
    std::vector<THunk> FGroup;
    std::optional<THunk> FLastOut;
};

void TAlignRun::Run()
{
    const std::int64_t nl = FLeft.Size();
    const std::int64_t nr = FRight.Size();
    const std::int64_t shorter = std::min(nl, nr);
    const std::int64_t prefix = CommonForward(FLeft, FRight, 0, 0, shorter, FPace);
    const std::int64_t suffix = CommonBackward(FLeft, FRight, nl, nr, shorter - prefix, FPace);
    FStats.Prefix = prefix;
    FStats.Suffix = suffix;
    // Progress counts two steps for each byte of each side: cutting it into chunks and
    // walking past it; the equal ends need neither.
    FPace.SetDone(4 * (prefix + suffix));
    const std::int64_t l1 = nl - suffix;
    const std::int64_t r1 = nr - suffix;
    const TChunkParams params = ChunkParamsFor(FOptions, std::max(l1, r1) - prefix);
    const TGap middle{prefix, l1, prefix, r1, 0, params.Bits};
    const bool direct = l1 - prefix <= FOptions.DirectLimit && r1 - prefix <= FOptions.DirectLimit;
    if (!FOptions.WalkFirst) {
        if (!direct || !SettleGap(middle, true)) {
            Walk(FindAnchors(middle, params), middle, true);
        }
    } else if (!direct || !SettleGap(middle, true)) {
        // Most pairs are one file and the same file edited in places: walked at their
        // shift, each edit is passed where it is, reading each byte once. Where the walk
        // cannot pass (data moved, or unrelated), anchors line up the rest.
        TGap rest = middle;
        FTopWalk = true;
        FTopL0 = rest.L0;
        FTopR0 = rest.R0;
        FTopDone = FPace.Done();
        const bool walked = WalkShift(rest);
        FTopWalk = false;
        if (!walked) {
            Walk(FindAnchors(rest, ChunkParamsFor(FOptions,
                                                  std::max(rest.L1 - rest.L0, rest.R1 - rest.R0))),
                 rest, true);
        }
    }
    Drain(true);
    FinishJoin();
}

// Chunks found once on each side, in order (AlignAnchors.h).
std::vector<TChunkPair> TAlignRun::FindAnchors(const TGap& gap, const TChunkParams& params)
{
    std::vector<TChunkPair> pairs;
    const auto [l0, l1, r0, r1, depth, bits] = gap;
    if (l0 == l1 || r0 == r1 || l1 > kMaxChunkPos || r1 > kMaxChunkPos) {
        FPace.SetDone(FPace.Done() + (l1 - l0) + (r1 - r0));
        return pairs;
    }
    std::vector<TChunkEntry> left;
    std::vector<TChunkEntry> right;
    // The most chunks each side can have: the memory is taken from the system only as
    // the entries are written.
    const std::int64_t leftMost = (l1 - l0) / params.Min + 1;
    const std::int64_t rightMost = (r1 - r0) / params.Min + 1;
    const auto entry = static_cast<std::int64_t>(sizeof(TChunkEntry));
    CheckMemoryBudget(entry * (leftMost + rightMost));
    left.reserve(static_cast<std::size_t>(leftMost));
    right.reserve(static_cast<std::size_t>(rightMost));
    CutChunks(FLeft, l0, l1, params, left, FPace);
    CutChunks(FRight, r0, r1, params, right, FPace);
    const auto leftCount = static_cast<std::int64_t>(left.size());
    const auto rightCount = static_cast<std::int64_t>(right.size());
    FStats.LeftChunks += leftCount;
    FStats.RightChunks += rightCount;
    const std::int64_t tables = entry * (leftCount + rightCount);
    pairs = UniquePairs(left, right, FPace);
    const auto pairCount = static_cast<std::int64_t>(pairs.size());
    FStats.UniquePairs += pairCount;
    // The tables and the pairs are held together while the pairs are found; the pairs and
    // the chain's two index arrays while they are put in order.
    FStats.TableBytes =
        std::max({FStats.TableBytes, tables + entry * pairCount, (entry + 8) * pairCount});
    KeepIncreasing(pairs, FPace);
    FStats.Anchors += static_cast<std::int64_t>(pairs.size());
    return pairs;
}

// Anchors inside a gap that the exact diff could not settle: where the sides agree at
// the shift the gap starts with and at the one it ends with (runs and repeated patterns
// included, whatever their content), and where they agree at any shift: from samples
// when the gap is held in memory, from smaller chunks when it is larger than that.
std::vector<TChunkPair> TAlignRun::FinerAnchors(TGap& gap, bool copied)
{
    std::vector<TChunkPair> pairs;
    const auto [l0, l1, r0, r1, depth, bits] = gap;
    if (l1 >= kMaxChunkPos || r1 >= kMaxChunkPos) {
        return pairs;
    }
    const std::int64_t headShift = r0 - l0;
    const std::int64_t tailShift = r1 - l1;
    for (const std::int64_t shift : {headShift, tailShift}) {
        const std::int64_t from = std::max(l0, r0 - shift);
        const std::int64_t to = std::min(l1, r1 - shift);
        if (from < to && (shift == headShift || tailShift != headShift)) {
            ShiftStretches(FLeft, FRight, from, to, shift, kStretchMin, FPace, pairs);
        }
    }
    const std::int64_t n = l1 - l0;
    const std::int64_t m = r1 - r0;
    if (n <= FOptions.GapLimit && m <= FOptions.GapLimit) {
        if (!copied) {
            CopyGap(gap);
        }
        SeedStretches(FGapLeft.data(), n, l0, FGapRight.data(), m, r0, FPace, pairs);
    } else {
        const auto most = static_cast<std::uint64_t>(std::max(n, m) / kFinerChunks);
        const int finer = std::max(kMinBits, static_cast<int>(std::bit_width(most)) + 1);
        if (finer < bits) {
            const std::vector<TChunkPair> chunks = FindAnchors(gap, ChunkParamsOf(finer));
            pairs.insert(pairs.end(), chunks.begin(), chunks.end());
            gap.Bits = finer; // the gaps between them may only be cut more finely still
        }
    }
    KeepIncreasing(pairs, FPace);
    return pairs;
}

// Settles the gaps between anchors in order. Anchors of different stretches may overlap:
// each is clipped to start past the last one taken.
void TAlignRun::Walk(const std::vector<TChunkPair>& anchors, const TGap& gap, bool top)
{
    const std::int64_t walked = FPace.Done();
    std::int64_t l = gap.L0;
    std::int64_t r = gap.R0;
    for (const TChunkPair& anchor : anchors) {
        std::int64_t al = PackedPos(anchor.Left);
        std::int64_t ar = PackedPos(anchor.Right);
        std::int64_t len = PackedLen(anchor.Left);
        const std::int64_t skip = std::max<std::int64_t>({l - al, r - ar, 0});
        if (skip >= len) {
            continue;
        }
        al += skip;
        ar += skip;
        len -= skip;
        // A hash is not proof: an anchor counts only when its bytes agree.
        if (CommonForward(FLeft, FRight, al, ar, len, FPace) != len) {
            ++FStats.FalseAnchors;
            continue;
        }
        SettleGap({l, al, r, ar, gap.Depth, gap.Bits}, false);
        Drain(false);
        l = al + len;
        r = ar + len;
        if (top) {
            FPace.SetDone(walked + (l - gap.L0) + (r - gap.R0));
        }
    }
    SettleGap({l, gap.L1, r, gap.R1, gap.Depth, gap.Bits}, false);
}

void TAlignRun::CopyGap(const TGap& gap)
{
    FCopiedL0 = gap.L0;
    FCopiedR0 = gap.R0;
    FGapLeft.resize(static_cast<std::size_t>(gap.L1 - gap.L0));
    FGapRight.resize(static_cast<std::size_t>(gap.R1 - gap.R0));
    FLeft.CopyOut(gap.L0, gap.L1 - gap.L0, FGapLeft.data());
    FRight.CopyOut(gap.R0, gap.R1 - gap.R0, FGapRight.data());
}

// Follows the gap at its current shift: equal bytes are matches, and at each difference
// the searches of AlignResync.h find where the sides agree again; what lies before that
// is diffed exactly. True when the walk reached the gap's end; false, with the gap's
// start moved past what it settled, when a difference was too large for the searches.
bool TAlignRun::WalkShift(TGap& gap)
{
    const std::int64_t endShift = gap.R1 - gap.L1;
    for (;;) {
        const std::int64_t same = CommonForward(FLeft, FRight, gap.L0, gap.R0,
                                                std::min(gap.L1 - gap.L0, gap.R1 - gap.R0), FPace);
        gap.L0 += same;
        gap.R0 += same;
        if (FTopWalk) {
            FPace.SetDone(FTopDone + 2 * ((gap.L0 - FTopL0) + (gap.R0 - FTopR0)));
        }
        if (gap.L0 == gap.L1 || gap.R0 == gap.R1) {
            AppendHunk(FHunks, gap.L0, gap.L1 - gap.L0, gap.R0, gap.R1 - gap.R0);
            return true;
        }
        const std::optional<TResync> at = Resync(gap, endShift - (gap.R0 - gap.L0));
        if (!at) {
            return false;
        }
        const std::span<const std::uint8_t> a(FNearLeft.data(), static_cast<std::size_t>(at->X));
        const std::span<const std::uint8_t> b(FNearRight.data(), static_cast<std::size_t>(at->Y));
        if (!DiffExactly(a, b, gap.L0, gap.R0)) {
            AppendHunk(FHunks, gap.L0, at->X, gap.R0, at->Y);
        }
        gap.L0 += at->X;
        gap.R0 += at->Y;
        Drain(false);
    }
}

// Where the sides agree again after a difference (AlignResync.h): looked for close by
// first, as most differences end within a few bytes and the look costs what it reads,
// then past a block of 4 KiB, then up to kFarReach. The bytes before the place found are
// left in FNearLeft and FNearRight.
std::optional<TResync> TAlignRun::Resync(const TGap& gap, std::int64_t wantedShift)
{
    for (const std::int64_t look : {kNearLook, kBlockLook, kFarReach}) {
        const std::int64_t n = std::min(gap.L1 - gap.L0, look);
        const std::int64_t m = std::min(gap.R1 - gap.R0, look);
        const bool atEnd = n == gap.L1 - gap.L0 && m == gap.R1 - gap.R0;
        const std::span<const std::uint8_t> a(FLeft.At(gap.L0, n), static_cast<std::size_t>(n));
        const std::span<const std::uint8_t> b(FRight.At(gap.R0, m), static_cast<std::size_t>(m));
        const std::optional<TResync> at = FindResync(a, b, atEnd, wantedShift, FResyncTable, FPace);
        if (at) {
            FNearLeft.assign(a.begin(), a.begin() + at->X);
            FNearRight.assign(b.begin(), b.begin() + at->Y);
            return at;
        }
        if (atEnd) {
            break;
        }
    }
    return std::nullopt;
}

// The exact diff of two ranges held in memory, within the run's budget; false when it
// gave up. Sides with no kChanceRun bytes in common are one hunk once near hunks are
// joined, whatever the diff would find: that hunk is made without it.
bool TAlignRun::DiffExactly(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                            std::int64_t aBase, std::int64_t bBase)
{
    if (FOptions.JoinBelow >= kChanceRun && !ShareARun(a, b, FResyncTable, FPace)) {
        AppendHunk(FHunks, aBase, static_cast<std::int64_t>(a.size()), bBase,
                   static_cast<std::int64_t>(b.size()));
        return true;
    }
    return FBudget > 0 && FDiff.Run(a, b, aBase, bBase, FBudget, FHunks);
}

bool TAlignRun::SettleGap(TGap gap, bool mayFail)
{
    const std::int64_t head = CommonForward(FLeft, FRight, gap.L0, gap.R0,
                                            std::min(gap.L1 - gap.L0, gap.R1 - gap.R0), FPace);
    gap.L0 += head;
    gap.R0 += head;
    const std::int64_t tail = CommonBackward(FLeft, FRight, gap.L1, gap.R1,
                                             std::min(gap.L1 - gap.L0, gap.R1 - gap.R0), FPace);
    gap.L1 -= tail;
    gap.R1 -= tail;
    const std::int64_t n = gap.L1 - gap.L0;
    const std::int64_t m = gap.R1 - gap.R0;
    if (n == 0 || m == 0) {
        AppendHunk(FHunks, gap.L0, n, gap.R0, m);
        return true;
    }
    const bool fits = n <= FOptions.GapLimit && m <= FOptions.GapLimit;
    if (fits && FBudget > 0) {
        CopyGap(gap);
        if (DiffExactly(FGapLeft, FGapRight, gap.L0, gap.R0)) {
            ++FStats.ExactGaps;
            return true;
        }
    }
    if (mayFail) {
        return false;
    }
    // Too large or too different for the exact diff: walk it at its shift, then cut what
    // the walk could not settle again, more finely, so that separate edits stay separate
    // hunks; only what is left after that is one hunk.
    if (gap.Depth < kMaxDepth) {
        if (WalkShift(gap)) {
            return true;
        }
        const bool copied = fits && FBudget > 0 && gap.L0 == FCopiedL0 && gap.R0 == FCopiedR0;
        const std::vector<TChunkPair> anchors = FinerAnchors(gap, copied);
        if (!anchors.empty()) {
            ++gap.Depth;
            Walk(anchors, gap, false);
            return true;
        }
    }
    ++FStats.CoarseGaps;
    AppendHunk(FHunks, gap.L0, gap.L1 - gap.L0, gap.R0, gap.R1 - gap.R0);
    return true;
}

// Takes the equal bytes at either end out of a hunk; false when nothing is left.
bool TAlignRun::Trim(THunk& hunk)
{
    const std::int64_t head = CommonForward(FLeft, FRight, hunk.LeftPos, hunk.RightPos,
                                            std::min(hunk.LeftLen, hunk.RightLen), FPace);
    hunk.LeftPos += head;
    hunk.RightPos += head;
    hunk.LeftLen -= head;
    hunk.RightLen -= head;
    const std::int64_t tail =
        CommonBackward(FLeft, FRight, hunk.LeftPos + hunk.LeftLen, hunk.RightPos + hunk.RightLen,
                       std::min(hunk.LeftLen, hunk.RightLen), FPace);
    hunk.LeftLen -= tail;
    hunk.RightLen -= tail;
    return hunk.LeftLen + hunk.RightLen > 0;
}

// Hunks a few equal bytes apart are joined (JoinHunks), as the walk makes them: the hunks
// held go on to the joins once there are kDrainAt of them, all but the last, which the
// next may still touch or an exact diff that gives up may take back.
void TAlignRun::Drain(bool all)
{
    if (!all && FHunks.size() < kDrainAt) {
        return;
    }
    const std::size_t n = all ? FHunks.size() : FHunks.size() - 1;
    for (std::size_t k = 0; k < n; ++k) {
        Join(FHunks[k]);
    }
    FHunks.erase(FHunks.begin(), FHunks.begin() + static_cast<std::ptrdiff_t>(n));
}

// JoinHunks, a hunk at a time. First, hunks closer than JoinBelow are joined whatever it
// costs (JoinNearHunks).
void TAlignRun::Join(const THunk& h)
{
    if (FOptions.JoinBelow <= 1) {
        Group(h);
        return;
    }
    if (FJoining && h.LeftPos - (FJoining->LeftPos + FJoining->LeftLen) < FOptions.JoinBelow) {
        *FJoining = MakeHunk(FJoining->LeftPos, h.LeftPos + h.LeftLen - FJoining->LeftPos,
                             FJoining->RightPos, h.RightPos + h.RightLen - FJoining->RightPos);
        return;
    }
    if (FJoining) {
        Group(*FJoining);
    }
    FJoining = h;
}

// Then, of equally short edit scripts the exact diff may take one that matches a byte or
// two by chance inside an inserted, deleted or replaced block, splitting it: a group of
// hunks closer than kChanceRun, joined and trimmed of the equal bytes at its ends, is one
// hunk again where that costs no more edits, and stays as it was otherwise.
void TAlignRun::Group(const THunk& h)
{
    if (!FGroup.empty() &&
        h.LeftPos - (FGroup.back().LeftPos + FGroup.back().LeftLen) >= kChanceRun) {
        FlushGroup();
    }
    FGroup.push_back(h);
}

void TAlignRun::FlushGroup()
{
    if (FGroup.empty()) {
        return;
    }
    std::int64_t cost = 0;
    for (const THunk& h : FGroup) {
        cost += h.LeftLen + h.RightLen;
    }
    THunk joined = FGroup.front();
    if (FGroup.size() > 1) {
        std::vector<THunk> all = FGroup;
        JoinNearHunks(all, kChanceRun);
        joined = all.front();
    }
    // A hunk made of others can have equal bytes at its ends, and so can one that the
    // first join made.
    const bool whole = (FGroup.size() == 1 && FOptions.JoinBelow <= 1) || Trim(joined);
    if (FGroup.size() == 1 || joined.LeftLen + joined.RightLen <= cost) {
        if (whole) {
            Out(joined);
        }
    } else {
        for (const THunk& h : FGroup) {
            Out(h);
        }
    }
    FGroup.clear();
}

// Last, a hunk that touches the one before on both sides is one with it.
void TAlignRun::Out(const THunk& h)
{
    if (FLastOut && FLastOut->LeftPos + FLastOut->LeftLen == h.LeftPos &&
        FLastOut->RightPos + FLastOut->RightLen == h.RightPos) {
        *FLastOut = MakeHunk(FLastOut->LeftPos, FLastOut->LeftLen + h.LeftLen, FLastOut->RightPos,
                             FLastOut->RightLen + h.RightLen);
        return;
    }
    if (FLastOut) {
        FEmit(*FLastOut);
    }
    // Its kind follows its lengths, which a trim may have changed.
    FLastOut = MakeHunk(h.LeftPos, h.LeftLen, h.RightPos, h.RightLen);
}

void TAlignRun::FinishJoin()
{
    if (FJoining) {
        Group(*FJoining);
        FJoining.reset();
    }
    FlushGroup();
    if (FLastOut) {
        FEmit(*FLastOut);
        FLastOut.reset();
    }
}

// The list may not say that more bytes differ than the comparison by offsets does, plus
// the difference in size, counted as the list's hunks are joined (AlignOffset.h); when it
// would, that comparison is the list. Whatever the exact diff found: an edit script with
// the fewest edits may count a byte as deleted and inserted where the comparison by
// offsets sees it replaced in place, and the user reads the bytes that differ, not edits.
bool TAlignRun::OffsetsSayLess(std::int64_t differing)
{
    const std::int64_t nl = FLeft.Size();
    const std::int64_t nr = FRight.Size();
    if (differing <= std::max(nl, nr) - std::min(nl, nr)) {
        return false;
    }
    const bool less =
        OffsetDifferingBytes(FLeft, FRight, FStats.Prefix, differing, FPace) < differing;
    FStats.OffsetLists += less ? 1 : 0;
    return less;
}

void TAlignRun::EmitOffsets(const TEmit& emit)
{
    OffsetHunks(FLeft, FRight, FStats.Prefix, FPace, emit);
}

} // namespace

std::optional<std::vector<THunk>> Align(const TByteSource& left, const TByteSource& right,
                                        const TAlignProgress& progress, const TStop& stop,
                                        const TAlignOptions& options, TAlignStats* stats)
{
    TAlignStats local;
    TAlignStats& out = stats != nullptr ? *stats : local;
    out = TAlignStats();
    try {
        std::vector<THunk> hunks;
        std::int64_t differing = 0;
        TAlignRun run(left, right, progress, stop, options, out, [&](const THunk& h) {
            hunks.push_back(h);
            differing += std::max(h.LeftLen, h.RightLen);
        });
        run.Run();
        if (run.OffsetsSayLess(differing)) {
            hunks.clear();
            run.EmitOffsets([&](const THunk& h) { hunks.push_back(h); });
        }
        run.Finish();
        return hunks;
    } catch (const TAlignStopped&) {
        return std::nullopt;
    }
}

std::optional<TAlignTotals> AlignInto(const TByteSource& left, const TByteSource& right,
                                      const TAlignSink& sink, const TAlignProgress& progress,
                                      const TStop& stop, std::int64_t keepMost,
                                      const TAlignOptions& options, TAlignStats* stats)
{
    TAlignStats local;
    TAlignStats& out = stats != nullptr ? *stats : local;
    out = TAlignStats();
    const auto finished = [&](TAlignTotals totals) {
        FinishTotals(totals, left.Size(), right.Size());
        return totals;
    };
    try {
        TAlignTotals totals;
        std::vector<THunk> kept;
        bool over = false;
        {
            TAlignRun run(left, right, progress, stop, options, out, [&](const THunk& h) {
                AddToTotals(totals, h);
                if (!over && std::ssize(kept) < keepMost) {
                    kept.push_back(h);
                } else if (!over) {
                    over = true;
                    std::vector<THunk>().swap(kept);
                }
            });
            run.Run();
            if (run.OffsetsSayLess(totals.DifferingBytes)) {
                TAlignTotals offsets;
                run.EmitOffsets([&](const THunk& h) {
                    AddToTotals(offsets, h);
                    sink(h);
                });
                run.Finish();
                return finished(offsets);
            }
            if (!over) {
                for (const THunk& h : kept) {
                    sink(h);
                }
                run.Finish();
                return finished(totals);
            }
        }
        // More hunks than could be held: the same run again, each hunk handed over as it
        // comes. The list is the same, since a run depends on nothing but the bytes.
        std::vector<THunk>().swap(kept);
        TAlignStats again;
        const TAlignProgress none; // the run keeps a reference to it
        TAlignRun run(left, right, none, stop, options, again, sink);
        run.Run();
        run.Finish();
        return finished(totals);
    } catch (const TAlignStopped&) {
        return std::nullopt;
    }
}
