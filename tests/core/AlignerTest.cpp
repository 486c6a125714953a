#include "Aligner.h"
#include "AlignChunker.h"
#include "AlignWindow.h"
#include "Exception.h"
#include "FileByteSource.h"
#include "FileBytes.h"
#include "NamedCase.h"
#include "PaneFill.h"
#include "PlainDiff.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <thread>

namespace {

using TBytes = std::vector<std::uint8_t>;

TBytes RandomBytes(std::mt19937_64& rng, std::int64_t n)
{
    TBytes out(static_cast<std::size_t>(n));
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(rng());
    }
    return out;
}

// Gives a number from 0 to n - 1. It needs n above 0, since a remainder by zero is undefined, so
// callers with a possibly empty range add 1 or raise n first.
std::int64_t Below(std::mt19937_64& rng, std::int64_t n)
{
    return static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(n));
}

// One change of the left side: Del bytes at Pos (left coordinates) give way to Ins.
struct TEdit
{
    std::int64_t Pos;
    std::int64_t Del;
    TBytes Ins;
};

// Applies edits sorted by position that do not overlap.
TBytes Edited(const TBytes& left, const std::vector<TEdit>& edits)
{
    TBytes out;
    // The first left byte not yet copied or deleted. With ten left bytes and the edit {3, 2, one
    // byte}, bytes 0 to 2 are copied, the new byte follows, and copying resumes at 5, which gives
    // nine bytes. An edit that began before this point would make the copied range run backwards.
    std::int64_t at = 0;
    for (const TEdit& e : edits) {
        out.insert(out.end(), left.begin() + at, left.begin() + e.Pos);
        out.insert(out.end(), e.Ins.begin(), e.Ins.end());
        at = e.Pos + e.Del;
    }
    out.insert(out.end(), left.begin() + at, left.end());
    return out;
}

// The hunks that edits far apart must give.
std::vector<THunk> HunksOf(const std::vector<TEdit>& edits)
{
    std::vector<THunk> hunks;
    // How far the right side is ahead of the left after the edits so far. Deleting 10 bytes at 0
    // makes it -10, so an insertion at left position 50 is expected at right position 40.
    std::int64_t shift = 0;
    for (const TEdit& e : edits) {
        const auto ins = static_cast<std::int64_t>(e.Ins.size());
        AppendHunk(hunks, e.Pos, e.Del, e.Pos + shift, ins);
        shift += ins - e.Del;
    }
    return hunks;
}

std::vector<THunk> AlignBytes(const TBytes& left, const TBytes& right,
                              const TAlignOptions& options = TAlignOptions(),
                              TAlignStats* stats = nullptr)
{
    const TMemoryByteSource l(left);
    const TMemoryByteSource r(right);
    const TStop stop;
    auto hunks = Align(l, r, nullptr, stop, options, stats);
    EXPECT_TRUE(hunks.has_value());
    return hunks.value_or(std::vector<THunk>());
}

// Options that skip the whole-middle diff and cut small chunks, so that small pairs
// take the anchor path.
TAlignOptions AnchorOptions()
{
    TAlignOptions o;
    o.DirectLimit = 0;
    o.WalkFirst = false;
    o.ChunkBits = 6;   // chunks of 64 to 512 bytes
    o.WindowBytes = 0; // the least window, so that it slides often
    return o;
}

// The chunk boundaries the aligner sees in bytes, with the parameters of AnchorOptions.
std::vector<std::int64_t> ChunkEdges(const TBytes& bytes)
{
    const TMemoryByteSource in(bytes);
    const TStop stop;
    const TAlignProgress none;
    TAlignPace pace(none, stop, 1);
    TAlignWindow window(in, 256 << 10, pace);
    std::vector<TChunkEntry> chunks;
    CutChunks(window, 0, window.Size(), TChunkParams{6, 64, 512}, chunks, pace);
    std::vector<std::int64_t> edges;
    for (const TChunkEntry& c : chunks) {
        edges.push_back(PackedPos(c.PosLen));
    }
    return edges;
}

// Makes an insertion, a deletion or a replacement at pos, with at most 40 bytes on either side.
// The room is the distance to the next edit or to the end, and the deletion must not pass it.
TEdit RandomEdit(std::mt19937_64& rng, std::int64_t pos, std::int64_t room)
{
    TEdit e{pos, 0, {}};
    // At least 1 even when there is no room, because Below cannot take 0. The last cap then brings
    // the deletion back to 0: with pos at the very end, a deletion becomes an edit that changes
    // nothing and a replacement becomes an insertion.
    const std::int64_t most = std::max<std::int64_t>(1, std::min<std::int64_t>(room, 40));
    switch (Below(rng, 3)) {
    case 0:
        e.Ins = RandomBytes(rng, 1 + Below(rng, 40));
        break;
    case 1:
        e.Del = 1 + Below(rng, most);
        break;
    default:
        e.Del = 1 + Below(rng, most);
        e.Ins = RandomBytes(rng, 1 + Below(rng, 40));
    }
    e.Del = std::min(e.Del, room);
    return e;
}

// Edits at the given positions (sorted), each kept short of the next.
std::vector<TEdit> EditsAt(std::mt19937_64& rng, std::vector<std::int64_t> at, std::int64_t size)
{
    std::sort(at.begin(), at.end());
    // Once equal positions are dropped, each edit but the last has at least one byte of room.
    // Since no deletion goes beyond the next position, the list meets what Edited needs.
    at.erase(std::unique(at.begin(), at.end()), at.end());
    std::vector<TEdit> edits;
    for (std::size_t i = 0; i < at.size(); ++i) {
        const std::int64_t next = i + 1 < at.size() ? at[i + 1] : size;
        edits.push_back(RandomEdit(rng, at[i], next - at[i]));
    }
    return edits;
}

struct TPair
{
    TBytes Left;
    TBytes Right;
};

struct TDiffCase : TNamedCase
{
    // Called once for each seed. It should draw all its randomness from the generator it is given,
    // or the seed in a failure message would not bring the same pair back.
    std::function<TPair(std::mt19937_64&)> Make;
    TAlignOptions Options;
    // The aligner's edits must be as few as the plain diff's, hunks a few equal bytes
    // apart being joined: every case whose middle fits the exact diff, and anchors that
    // only edits separate (a chunk that repeats is no anchor). Moved blocks may cost more:
    // anchors keep one order.
    bool Optimal;
};

TPair EditsNear(std::mt19937_64& rng, bool atStart)
{
    const TBytes left = RandomBytes(rng, 200 + Below(rng, 3000));
    const auto size = static_cast<std::int64_t>(left.size());
    std::vector<std::int64_t> at;
    for (std::int64_t k = 1 + Below(rng, 3); k > 0; --k) {
        // Gives positions 0 to 15 at the start, or size - 15 to size at the end. Position size has
        // no bytes left to delete, so only an insertion changes anything there.
        at.push_back(atStart ? Below(rng, 16) : size - Below(rng, 16));
    }
    return {left, Edited(left, EditsAt(rng, at, size))};
}

TPair ScatteredEdits(std::mt19937_64& rng, std::int64_t size, int most)
{
    const TBytes left = RandomBytes(rng, size);
    std::vector<std::int64_t> at;
    for (std::int64_t k = 1 + Below(rng, most); k > 0; --k) {
        // The bound is size + 1 so that an edit may also fall after the last byte.
        at.push_back(Below(rng, size + 1));
    }
    return {left, Edited(left, EditsAt(rng, at, size))};
}

// Blocks of a random left side put in another order.
TPair MovedBlocks(std::mt19937_64& rng)
{
    const TBytes left = RandomBytes(rng, 4000 + Below(rng, 20000));
    // The two ends plus 2 to 5 random cuts bound 3 to 6 blocks. Equal cuts only give an empty
    // block. With cuts 0, 1000, 3000, 4000 and the order 2, 0, 1, the right side is bytes 3000 to
    // 3999, then 0 to 999, then 1000 to 2999.
    std::vector<std::int64_t> cuts{0, std::ssize(left)};
    for (std::int64_t k = 2 + Below(rng, 4); k > 0; --k) {
        cuts.push_back(Below(rng, std::ssize(left)));
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::size_t> order(cuts.size() - 1);
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // The standard does not fix how std::shuffle uses the generator, so the order for a given seed
    // may differ between standard libraries. It may also come out unchanged, which leaves the two
    // sides equal.
    std::shuffle(order.begin(), order.end(), rng);
    TBytes right;
    for (const std::size_t i : order) {
        right.insert(right.end(), left.begin() + cuts[i], left.begin() + cuts[i + 1]);
    }
    return {left, right};
}

TPair ChunkEdgeEdits(std::mt19937_64& rng)
{
    const TBytes left = RandomBytes(rng, 8000 + Below(rng, 24000));
    const std::vector<std::int64_t> edges = ChunkEdges(left);
    std::vector<std::int64_t> at;
    for (std::int64_t k = 1 + Below(rng, 6); k > 0; --k) {
        const std::int64_t edge = edges[static_cast<std::size_t>(Below(rng, std::ssize(edges)))];
        // Falls one byte before the boundary, on it or one byte after it. The first edge is 0, so
        // the byte before it has to be raised back to 0.
        at.push_back(std::max<std::int64_t>(0, edge + Below(rng, 3) - 1));
    }
    return {left, Edited(left, EditsAt(rng, at, std::ssize(left)))};
}

// Random data around a long run of one byte value, edited inside the run: with bytes of
// the run's value (a longer or shorter run) or with others.
TPair RunEdits(std::mt19937_64& rng)
{
    const auto value = static_cast<std::uint8_t>(rng());
    TBytes left = RandomBytes(rng, 300 + Below(rng, 700));
    const std::int64_t runFrom = std::ssize(left);
    const std::int64_t runLen = 2000 + Below(rng, 6000);
    left.insert(left.end(), static_cast<std::size_t>(runLen), value);
    const TBytes after = RandomBytes(rng, 300 + Below(rng, 700));
    left.insert(left.end(), after.begin(), after.end());
    std::vector<std::int64_t> at;
    for (std::int64_t k = 1 + Below(rng, 3); k > 0; --k) {
        at.push_back(runFrom + Below(rng, runLen));
    }
    // The end of the run is passed as the size, so no deletion reaches the random bytes behind it.
    std::vector<TEdit> edits = EditsAt(rng, at, runFrom + runLen);
    for (TEdit& e : edits) {
        // About half of the edits insert the run's own value, which has many equally good places
        // inside the run. That is why the test compares costs and not positions. A pure deletion
        // has nothing to fill.
        if (Below(rng, 2) == 0) {
            std::fill(e.Ins.begin(), e.Ins.end(), value);
        }
    }
    // One more edit on each side of the run, so that the run lies between anchors.
    edits.insert(edits.begin(), TEdit{Below(rng, runFrom - 40), 1, {}});
    // Lies 50 to 249 bytes past the run, within the trailing data of at least 300 bytes. The edit
    // put in front ends at least 40 bytes before the run, so the list stays sorted and free of
    // overlaps.
    edits.push_back(TEdit{runFrom + runLen + 50 + Below(rng, 200), 0, {value}});
    return {left, Edited(left, edits)};
}

// One byte value throughout, which has no cut point: every chunk is cut at its longest.
TPair NoCutPoints(std::mt19937_64& rng)
{
    const TBytes left(static_cast<std::size_t>(3000 + Below(rng, 9000)), 0x5A);
    std::vector<std::int64_t> at;
    for (std::int64_t k = 1 + Below(rng, 4); k > 0; --k) {
        at.push_back(Below(rng, std::ssize(left) + 1));
    }
    return {left, Edited(left, EditsAt(rng, at, std::ssize(left)))};
}

class AlignerDiffTest : public testing::TestWithParam<TDiffCase>
{
};

// Every list rebuilds the right side and says no more bytes differ than the comparison by
// offsets. Where it is the aligner's own list (not that comparison's), it is a shortest
// edit script with near hunks joined: each hunk diffed on its own, it costs what the
// plain diff costs. (A list with the fewest edits that says more bytes differ than the
// comparison by offsets gives way to that comparison: the user reads bytes, not edits.)
TEST_P(AlignerDiffTest, RebuildsTheRightSideAndCostsNoMoreThanAPlainDiff)
{
    const TDiffCase& c = GetParam();
    std::int64_t chunks = 0;
    int ownLists = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        std::mt19937_64 rng(seed);
        const TPair pair = c.Make(rng);
        TAlignStats stats;
        const std::vector<THunk> hunks = AlignBytes(pair.Left, pair.Right, c.Options, &stats);
        chunks += stats.LeftChunks;
        const auto rebuilt = ApplyHunks(pair.Left, pair.Right, hunks);
        ASSERT_TRUE(rebuilt.has_value()) << "seed " << seed << ": the hunk list is malformed";
        ASSERT_TRUE(*rebuilt == pair.Right) << "seed " << seed;
        ASSERT_TRUE(NoWorseThanOffsets(pair.Left, pair.Right, hunks)) << "seed " << seed;
        if (c.Optimal && stats.OffsetLists == 0) {
            ++ownLists;
            ASSERT_EQ(InnerEditCost(pair.Left, pair.Right, hunks), EditCost(pair.Left, pair.Right))
                << "seed " << seed;
        }
    }
    // The anchor cases really took the anchor path, and the cost was checked.
    EXPECT_EQ(chunks > 0, c.Options.DirectLimit == 0);
    EXPECT_TRUE(!c.Optimal || ownLists > 0);
}

// Several makers appear twice, with default options and with AnchorOptions, to take both paths
// over the same kind of data. Pairs for the default options must stay small enough to be diffed
// whole, as the test expects no chunks from them.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignerDiffTest,
    testing::Values(
        TDiffCase{"EditsAtTheStart", [](auto& rng) { return EditsNear(rng, true); }, {}, true},
        TDiffCase{"EditsAtTheEnd", [](auto& rng) { return EditsNear(rng, false); }, {}, true},
        TDiffCase{
            "ScatteredEdits", [](auto& rng) { return ScatteredEdits(rng, 2000, 12); }, {}, true},
        TDiffCase{"ScatteredEditsThroughAnchors",
                  [](auto& rng) { return ScatteredEdits(rng, 20000, 12); }, AnchorOptions(), true},
        TDiffCase{"EditsAtChunkEdges", ChunkEdgeEdits, AnchorOptions(), true},
        TDiffCase{"EditsInARun", RunEdits, {}, true},
        TDiffCase{"EditsInARunThroughAnchors", RunEdits, AnchorOptions(), true},
        TDiffCase{"MovedBlocksThroughAnchors", MovedBlocks, AnchorOptions(), false},
        TDiffCase{"NoCutPoints", NoCutPoints, {}, true},
        TDiffCase{"NoCutPointsThroughAnchors", NoCutPoints, AnchorOptions(), true},
        TDiffCase{"UnrelatedSides",
                  [](auto& rng) {
                      // Either length can be 0, so empty sides turn up here as well.
                      return TPair{RandomBytes(rng, Below(rng, 1000)),
                                   RandomBytes(rng, Below(rng, 1000))};
                  },
                  {},
                  true}),
    TParamName());

// A list handed over a hunk at a time is the list: held until the walk ends, found again
// when it is longer than may be held, or the comparison by offsets when that says fewer
// bytes differ; the totals are the list's.
TEST(AlignerTest, AListHandedOverIsTheList)
{
    std::mt19937_64 rng(13);
    std::vector<TPair> pairs{ScatteredEdits(rng, 200000, 400), MovedBlocks(rng)};
    // Small pairs of two byte values until one whose list gives way to the comparison by
    // offsets.
    for (;;) {
        TPair p{TBytes(static_cast<std::size_t>(8 + Below(rng, 24))), {}};
        for (auto& b : p.Left) {
            b = static_cast<std::uint8_t>(Below(rng, 2));
        }
        p.Right = p.Left;
        for (std::int64_t k = Below(rng, 4); k >= 0; --k) {
            p.Right[static_cast<std::size_t>(Below(rng, std::ssize(p.Right)))] ^= 1;
        }
        p.Right.erase(p.Right.begin() + Below(rng, std::ssize(p.Right)));
        TAlignStats stats;
        AlignBytes(p.Left, p.Right, {}, &stats);
        if (stats.OffsetLists == 1) {
            pairs.push_back(p);
            break;
        }
    }
    for (const TPair& p : pairs) {
        const std::vector<THunk> list = AlignBytes(p.Left, p.Right);
        ASSERT_GT(list.size(), 1u);
        const TMemoryByteSource l(p.Left);
        const TMemoryByteSource r(p.Right);
        const TStop stop;
        for (const std::int64_t keepMost : {std::int64_t{0}, std::int64_t{1}, std::ssize(list)}) {
            std::vector<THunk> handed;
            const auto totals = AlignInto(
                l, r, [&](const THunk& h) { handed.push_back(h); }, nullptr, stop, keepMost);
            ASSERT_TRUE(totals.has_value());
            EXPECT_EQ(handed, list) << keepMost;
            const TAlignTotals expected = AlignTotals(list, l.Size(), r.Size());
            EXPECT_EQ(totals->Hunks, expected.Hunks);
            EXPECT_EQ(totals->DifferingBytes, expected.DifferingBytes);
            EXPECT_EQ(totals->AgreeingBytes, expected.AgreeingBytes);
            EXPECT_EQ(totals->Shifted, expected.Shifted);
        }
    }
}

TEST(AlignerTest, ConstantDataHasNoCutPoints)
{
    // NoCutPoints above relies on it.
    const std::vector<std::int64_t> edges = ChunkEdges(TBytes(5000, 0x5A));
    // Nine chunks of 512 bytes cover 4608 of the 5000, and the last holds the other 392. The count
    // is asserted first because the loop checks only the edges that exist.
    ASSERT_EQ(edges.size(), 10u);
    for (std::size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i], static_cast<std::int64_t>(512 * i));
    }
}

TEST(AlignerTest, OneInsertedByteIsOneInsertAtItsPlace)
{
    std::mt19937_64 rng(7);
    const TBytes left = RandomBytes(rng, 64 << 10);
    const std::int64_t at = 40000;
    // A byte unlike both neighbours, so that the place is the only one.
    std::uint8_t extra = 0;
    // Inserting a 5 next to a 5 gives the same bytes whether it goes before or after it, so the
    // expected position would be ambiguous. With two neighbours to avoid, the loop ends after at
    // most two steps.
    while (extra == left[at] || extra == left[at - 1]) {
        ++extra;
    }
    const TBytes right = Edited(left, {{at, 0, {extra}}});
    EXPECT_EQ(AlignBytes(left, right), (std::vector<THunk>{{THunk::TKind::Insert, at, 0, at, 1}}));
    EXPECT_EQ(HunkKindText(THunk::TKind::Insert), QStringLiteral("挿入"));
}

// Blocks of 1 to 4,096 bytes inserted, deleted and replaced far apart in a large pair,
// each with one possible place: the walk, and the anchors on their own, must find each
// exactly, as one hunk, while the read windows slide forwards and back.
TEST(AlignerTest, SparseEditsAreFoundAtTheirPlaces)
{
    std::mt19937_64 rng(11);
    const TBytes left = RandomBytes(rng, 3 << 20);
    const auto size = static_cast<std::int64_t>(left.size());
    std::vector<TEdit> edits;
    for (std::int64_t pos = 5000; pos < size - 20000; pos += 20000 + Below(rng, 60000)) {
        TEdit e{pos, 0, {}};
        switch (Below(rng, 3)) {
        case 0:
            e.Ins = RandomBytes(rng, 1 + Below(rng, 4096));
            break;
        case 1:
            e.Del = 1 + Below(rng, 4096);
            break;
        default:
            e.Ins = RandomBytes(rng, 1 + Below(rng, 4096));
            e.Del = std::ssize(e.Ins);
        }
        const std::int64_t end = e.Pos + e.Del;
        // One place for each edit: a block whose ends are unlike what they meet.
        const bool clear = e.Ins.empty() ? left[pos] != left[end] && left[pos - 1] != left[end - 1]
                           : e.Del == 0
                               ? e.Ins.front() != left[pos] && e.Ins.back() != left[pos - 1]
                               : e.Ins.front() != left[pos] && e.Ins.back() != left[end - 1];
        if (clear) {
            edits.push_back(std::move(e));
        }
    }
    const TBytes right = Edited(left, edits);
    for (const bool walkFirst : {true, false}) {
        TAlignOptions options;
        options.WindowBytes = 0;
        options.WalkFirst = walkFirst;
        TAlignStats stats;
        EXPECT_EQ(AlignBytes(left, right, options, &stats), HunksOf(edits)) << walkFirst;
        EXPECT_EQ(stats.Anchors > 100, !walkFirst);
        EXPECT_EQ(stats.FalseAnchors, 0);
    }
}

TEST(AlignerTest, ABlockMovedToTheEndIsADeletionAndAnInsertion)
{
    std::mt19937_64 rng(5);
    const TBytes left = RandomBytes(rng, 1 << 20);
    const std::int64_t moved = 64 << 10;
    TBytes right(left.begin() + moved, left.end());
    right.insert(right.end(), left.begin(), left.begin() + moved);
    const std::vector<THunk> hunks = AlignBytes(left, right);
    // The longer part is expected to keep its place in the order: 1048576 - 65536 = 983040 bytes
    // agree. The moved block is then a deletion at 0 and an insertion at the left side's end,
    // which is position 983040 on the right.
    const std::int64_t rest = std::ssize(left) - moved;
    EXPECT_EQ(hunks,
              (std::vector<THunk>{{THunk::TKind::Delete, 0, moved, 0, 0},
                                  {THunk::TKind::Insert, std::ssize(left), 0, rest, moved}}));
    const TAlignTotals totals = AlignTotals(hunks, std::ssize(left), std::ssize(right));
    EXPECT_TRUE(totals.Shifted);
    EXPECT_EQ(totals.AgreeingBytes, rest);
}

// Two unrelated sides larger than the exact diff's bounds: one replacement, found
// without searching for long.
TEST(AlignerTest, UnrelatedLargeSidesAreOneReplacement)
{
    std::mt19937_64 rng(3);
    const TBytes left = RandomBytes(rng, 2 << 20);
    // Five bytes longer, so the single replacement must also carry different lengths for its two
    // sides.
    const TBytes right = RandomBytes(rng, (2 << 20) + 5);
    TAlignStats stats;
    EXPECT_EQ(
        AlignBytes(left, right, TAlignOptions(), &stats),
        (std::vector<THunk>{{THunk::TKind::Replace, 0, std::ssize(left), 0, std::ssize(right)}}));
    EXPECT_EQ(stats.Anchors, 0);
}

TEST(AlignerTest, EqualAndEmptySides)
{
    const TBytes some(1000, 7);
    // Equal sides give an empty list, not a hunk that says they agree. Against an empty side, the
    // whole other side is one insertion or one deletion at 0.
    EXPECT_TRUE(AlignBytes({}, {}).empty());
    EXPECT_TRUE(AlignBytes(some, some).empty());
    EXPECT_EQ(AlignBytes({}, some), (std::vector<THunk>{{THunk::TKind::Insert, 0, 0, 0, 1000}}));
    EXPECT_EQ(AlignBytes(some, {}), (std::vector<THunk>{{THunk::TKind::Delete, 0, 1000, 0, 0}}));
}

TEST(AlignerTest, ProgressClimbsToTheTotal)
{
    std::mt19937_64 rng(9);
    const TBytes left = RandomBytes(rng, 8 << 20);
    TBytes right = left;
    right.insert(right.begin() + 100, 3, 0);
    const TMemoryByteSource l(left);
    const TMemoryByteSource r(right);
    const TStop stop;
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    const auto hunks = Align(
        l, r, [&](std::int64_t done, std::int64_t total) { calls.emplace_back(done, total); },
        stop);
    ASSERT_TRUE(hunks.has_value());
    ASSERT_FALSE(calls.empty());
    const std::int64_t total = 2 * (std::ssize(left) + std::ssize(right));
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, total);
        EXPECT_LE(calls[i].first, total);
        if (i > 0) {
            EXPECT_GE(calls[i].first, calls[i - 1].first);
        }
    }
    EXPECT_EQ(calls.back().first, total);
}

struct TStopCase : TNamedCase
{
    std::function<TPair()> Make;
    TAlignOptions Options;
};

class AlignerStopTest : public testing::TestWithParam<TStopCase>
{
};

// Another thread sets the flag once the run has reported progress; the run waits in its
// callback until it has, so the flag is surely set part-way.
TEST_P(AlignerStopTest, ASetFlagEndsTheRunStopped)
{
    const TPair pair = GetParam().Make();
    const TMemoryByteSource l(pair.Left);
    const TMemoryByteSource r(pair.Right);
    TStop stop;
    std::atomic<bool> reported{false};
    std::thread stopper([&] {
        while (!reported.load()) {
            std::this_thread::yield();
        }
        stop.Request();
    });
    const auto hunks = Align(
        l, r,
        [&](std::int64_t done, std::int64_t total) {
            if (done == total) {
                return; // the end: too late to stop part-way
            }
            reported.store(true);
            while (!stop.Requested()) {
                std::this_thread::yield();
            }
        },
        stop, GetParam().Options);
    reported.store(true); // in case the run ended before it reported
    stopper.join();
    EXPECT_FALSE(hunks.has_value());
}

TPair LargeEdited()
{
    std::mt19937_64 rng(21);
    TPair p;
    p.Left = RandomBytes(rng, 64 << 20);
    p.Right = p.Left;
    // Seven bytes go in at 1000 and one is taken out at 40 MiB. The sides agree before the first
    // edit and after the second, so some 40 MiB between them are left to be aligned.
    p.Right.insert(p.Right.begin() + 1000, 7, 1);
    p.Right.erase(p.Right.begin() + (40 << 20));
    return p;
}

TPair DenseEdits()
{
    std::mt19937_64 rng(23);
    return ScatteredEdits(rng, 1 << 20, 5000);
}

TAlignOptions Unbounded()
{
    TAlignOptions o;
    // Twice the length of the left side that DenseEdits makes. The limits here are raised so that
    // the exact diff is still at work when the flag is set.
    o.DirectLimit = o.GapLimit = 2 << 20;
    o.EditLimit = 1 << 30;
    // The shift needs a 64-bit operand, as 50 places are more than an int holds.
    o.BudgetBase = std::int64_t{1} << 50;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignerStopTest,
    testing::Values(TStopCase{"WhileSkippingEqualBytes",
                              [] {
                                  return TPair{TBytes(64 << 20, 1), TBytes(64 << 20, 1)};
                              },
                              {}},
                    TStopCase{"WhileFindingAnchors", LargeEdited, {}},
                    TStopCase{"InAnExactDiff", DenseEdits, Unbounded()}),
    TParamName());

TEST(AlignerTest, TotalsSayWhatTheHunksMean)
{
    using K = THunk::TKind;
    // The right length is 100 - 10 + 4 = 94. The differing bytes are 10 + 4 = 14, and the 90 that
    // agree are 0.9 of the longer side's 100.
    const std::vector<THunk> shifts{{K::Delete, 0, 10, 0, 0}, {K::Insert, 50, 0, 40, 4}};
    const TAlignTotals s = AlignTotals(shifts, 100, 94);
    EXPECT_EQ(s.Hunks, 2);
    EXPECT_EQ(s.Inserts, 1);
    EXPECT_EQ(s.Deletes, 1);
    EXPECT_EQ(s.DifferingBytes, 14);
    EXPECT_EQ(s.AgreeingBytes, 90);
    EXPECT_DOUBLE_EQ(s.AgreeShare, 0.9);
    EXPECT_TRUE(s.Shifted);

    // A replacement counts by its longer side, so 2 bytes against 5 are 5 differing ones. The
    // other 8 left bytes agree, out of 13 on the longer side. It is not reported as shifted,
    // although the lengths differ.
    const TAlignTotals r = AlignTotals({{K::Replace, 3, 2, 3, 5}}, 10, 13);
    EXPECT_EQ(r.DifferingBytes, 5);
    EXPECT_EQ(r.LeftBytes, 2);
    EXPECT_EQ(r.RightBytes, 5);
    EXPECT_DOUBLE_EQ(r.AgreeShare, 8.0 / 13.0);
    EXPECT_FALSE(r.Shifted);

    // Two empty sides count as agreeing in full, where dividing by the length would be zero by
    // zero.
    const TAlignTotals same = AlignTotals({}, 0, 0);
    EXPECT_DOUBLE_EQ(same.AgreeShare, 1.0);
    EXPECT_FALSE(same.Shifted);

    EXPECT_EQ(HunkKindText(K::Replace), QStringLiteral("置換"));
    EXPECT_EQ(HunkKindText(K::Delete), QStringLiteral("削除"));
}

TEST(AlignerTest, FilesAlignAsTheirBytesDo)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.bin"));
    const QString b = dir.filePath(QStringLiteral("b.bin"));
    const QByteArray bytes = PatternBytes(300000, 4);
    WriteFile(a, bytes);
    WriteFile(b, bytes.left(1234) + QByteArray("xyz") + bytes.mid(1234));
    const TFileByteSource left(a);
    const TFileByteSource right(b);
    EXPECT_EQ(left.Size(), 300000);
    std::uint8_t buf[4];
    EXPECT_EQ(left.ReadAt(299998, buf, 4), 2);
    const TStop stop;
    const auto hunks = Align(left, right, nullptr, stop);
    ASSERT_TRUE(hunks.has_value());
    ASSERT_EQ(hunks->size(), 1u);
    EXPECT_EQ((*hunks)[0].Kind, THunk::TKind::Insert);
    EXPECT_EQ((*hunks)[0].RightLen, 3);

    EXPECT_THROW(TFileByteSource(dir.filePath(QStringLiteral("missing"))), EFOpenError);
    EXPECT_THROW(TFileByteSource(dir.path()), EFOpenError);
}

// On Windows the file is held with no sharing while its pane shows it: nobody can change it.
#ifndef _WIN32
// A file read again for the list gives the bytes its pane loaded or none: each block is
// checked against the load's sum of it, whatever the file's size and time say.
TEST(AlignerTest, AFileReadAgainGivesTheBytesLoadedOrNone)
{
    constexpr std::int64_t kBlock = TFileBytes::kBlockBytes;
    // Pieces that cross the blocks' ends.
    constexpr std::int64_t kPiece = 96 << 10;
    const QByteArray loaded = PatternBytes(2 * kBlock + 1000, 5);
    const auto changeAt = [](std::int64_t at) {
        return [at](QFile& f) {
            f.seek(at);
            char c = 0;
            f.getChar(&c);
            f.seek(at);
            f.putChar(static_cast<char>(c ^ 1));
        };
    };
    const struct
    {
        const char* Name;
        std::function<void(QFile&)> Change;
        std::int64_t FailsAt; // the first changed block's start, -1 for none
    } cases[] = {
        {"unchanged", [](QFile&) {}, -1},
        {"grown",
         [](QFile& f) {
             f.seek(f.size());
             f.write("more");
         },
         -1},
        {"a byte of the first block", changeAt(7), 0},
        {"a byte of the last block, loaded in part", changeAt(2 * kBlock + 999), 2 * kBlock},
        {"cut to whole blocks", [](QFile& f) { f.resize(2 * kBlock); }, 0},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f.bin"));
        WriteFile(path, loaded);
        TPaneStore pane;
        LoadInto(pane, path, std::int64_t{1} << 16);
        const std::shared_ptr<TFileBytes> file = pane.File();
        ASSERT_TRUE(file != nullptr) << c.Name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite)) << c.Name;
        c.Change(f);
        f.close();

        // Where the first read that finds the file changed begins.
        std::int64_t failed = 0;
        try {
            TFileByteSource input(path, &file->Stream());
            input.ExpectLoaded(file->Size(), file->BlockSums());
            ASSERT_EQ(input.Size(), std::ssize(loaded)) << c.Name;
            std::vector<std::uint8_t> piece(kPiece);
            for (std::int64_t at = 0; at < input.Size(); at += kPiece) {
                failed = at;
                const std::int64_t got = input.ReadAt(at, piece.data(), kPiece);
                ASSERT_TRUE(QByteArray(reinterpret_cast<const char*>(piece.data()), got) ==
                            loaded.mid(at, kPiece))
                    << c.Name << ": other bytes at " << at;
            }
            failed = std::ssize(loaded);
        } catch (const EFileChanged& e) {
            EXPECT_EQ(e.FileName(), path) << c.Name;
        }
        EXPECT_EQ(failed, c.FailsAt < 0 ? std::ssize(loaded) : c.FailsAt / kPiece * kPiece)
            << c.Name;
    }
}
#endif

} // namespace
