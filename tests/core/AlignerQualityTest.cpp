// The aligner on the data its users compare most: disk images, firmware and memory dumps,
// long runs of one value or of one short pattern with a few edits, and random data with
// many edited blocks. The list must never say that more bytes differ than a comparison
// by offsets does, must keep separate edits separate, and must rebuild the right side.
#include "Aligner.h"
#include "NamedCase.h"
#include "PlainDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

using TBytes = std::vector<std::uint8_t>;
using K = THunk::TKind;
constexpr std::int64_t kMiB = std::int64_t{1} << 20;

std::vector<THunk> AlignBytes(const TBytes& left, const TBytes& right,
                              const TAlignOptions& options = TAlignOptions())
{
    const TMemoryByteSource l(left);
    const TMemoryByteSource r(right);
    const TStop stop;
    auto hunks = Align(l, r, nullptr, stop, options);
    EXPECT_TRUE(hunks.has_value());
    return hunks.value_or(std::vector<THunk>());
}

std::int64_t Below(std::mt19937_64& rng, std::int64_t n)
{
    return static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(n));
}

TBytes RandomBytes(std::mt19937_64& rng, std::int64_t n)
{
    TBytes out(static_cast<std::size_t>(n));
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(rng());
    }
    return out;
}

// Where an edit took place on the left: [Pos, Pos + Len), empty for an insertion.
struct TPlace
{
    std::int64_t Pos;
    std::int64_t Len;
};

// Edits at `count` random places at least `apart` bytes from each other: a replaced
// block, an inserted one or a deleted one of 1 to `most` bytes, new bytes from `fresh`.
// Their places go to `places`.
TBytes Edited(std::mt19937_64& rng, const TBytes& left, int count, std::int64_t apart,
              std::int64_t most, const std::function<std::uint8_t()>& fresh,
              std::vector<TPlace>& places)
{
    std::vector<std::int64_t> at;
    const std::int64_t slot = std::ssize(left) / count;
    for (int i = 0; i < count; ++i) {
        at.push_back(i * slot + Below(rng, std::max<std::int64_t>(slot - apart, 1)));
    }
    TBytes out;
    std::int64_t from = 0;
    for (const std::int64_t pos : at) {
        out.insert(out.end(), left.begin() + from, left.begin() + pos);
        const std::int64_t len = 1 + Below(rng, most);
        const std::int64_t kind = Below(rng, 3);
        for (std::int64_t i = 0; kind != 2 && i < len; ++i) {
            out.push_back(fresh());
        }
        from = kind == 1 ? pos : pos + std::min(len, slot / 2);
        places.push_back({pos, from - pos});
    }
    out.insert(out.end(), left.begin() + from, left.end());
    return out;
}

struct TPair
{
    TBytes Left;
    TBytes Right;
    std::vector<TPlace> Places; // the edits, each at least 64 equal bytes from the next
};

struct TKindCase : TNamedCase
{
    std::function<TPair(std::mt19937_64&)> Make;
};

TPair Zeros(std::mt19937_64& rng)
{
    TPair p;
    p.Left.assign(static_cast<std::size_t>(2 * kMiB + Below(rng, 2 * kMiB)), 0);
    p.Right = Edited(
        rng, p.Left, 2 + static_cast<int>(Below(rng, 3)), 64 << 10, 16,
        [&] { return static_cast<std::uint8_t>(1 + Below(rng, 255)); }, p.Places);
    return p;
}

TPair Pattern(std::mt19937_64& rng)
{
    const TBytes unit = RandomBytes(rng, 4);
    TPair p;
    for (std::int64_t i = 0; i < 2 * kMiB + Below(rng, kMiB); ++i) {
        p.Left.push_back(unit[static_cast<std::size_t>(i % 4)]);
    }
    p.Right = Edited(
        rng, p.Left, 1 + static_cast<int>(Below(rng, 4)), 4096, 64,
        [&] { return static_cast<std::uint8_t>(rng()); }, p.Places);
    return p;
}

TPair AlternatingRuns(std::mt19937_64& rng)
{
    const std::uint8_t values[2] = {static_cast<std::uint8_t>(rng()), 0xFF};
    TPair p;
    for (int v = 0; std::ssize(p.Left) < 2 * kMiB; v ^= 1) {
        p.Left.insert(p.Left.end(), static_cast<std::size_t>(1 + Below(rng, 4096)), values[v]);
    }
    p.Right = Edited(
        rng, p.Left, 1 + static_cast<int>(Below(rng, 6)), 4096, 256,
        [&] { return values[Below(rng, 2)]; }, p.Places);
    return p;
}

TPair OneValueOneInsertion(std::mt19937_64& rng)
{
    const auto value = static_cast<std::uint8_t>(rng());
    const TBytes left(static_cast<std::size_t>(2 * kMiB + Below(rng, kMiB)), value);
    TBytes right = left;
    const TBytes extra(static_cast<std::size_t>(1 + Below(rng, 8)),
                       static_cast<std::uint8_t>(value ^ (1 + Below(rng, 255))));
    const std::int64_t at = Below(rng, std::ssize(left));
    right.insert(right.begin() + at, extra.begin(), extra.end());
    return {left, right, {{at, 0}}};
}

TPair RandomBlocks(std::mt19937_64& rng)
{
    TPair p;
    p.Left = RandomBytes(rng, 2 * kMiB);
    p.Right = Edited(
        rng, p.Left, 40, 8192, 4096, [&] { return static_cast<std::uint8_t>(rng()); }, p.Places);
    return p;
}

class AlignerQualityTest : public testing::TestWithParam<TKindCase>
{
};

// Each list rebuilds the right side, says no more bytes differ than the comparison by
// offsets, and keeps edits apart: no hunk takes in two of them, as the equal bytes
// between them (64 or more) would be inside it.
TEST_P(AlignerQualityTest, NeverWorseThanOffsetsKeepsEditsApartAndRebuildsTheRightSide)
{
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        std::mt19937_64 rng(seed);
        const TPair pair = GetParam().Make(rng);
        const std::vector<THunk> hunks = AlignBytes(pair.Left, pair.Right);
        const auto rebuilt = ApplyHunks(pair.Left, pair.Right, hunks);
        ASSERT_TRUE(rebuilt.has_value()) << "seed " << seed << ": the hunk list is malformed";
        ASSERT_TRUE(*rebuilt == pair.Right) << "seed " << seed;
        EXPECT_TRUE(NoWorseThanOffsets(pair.Left, pair.Right, hunks)) << "seed " << seed;
        for (const THunk& h : hunks) {
            const auto touched =
                std::count_if(pair.Places.begin(), pair.Places.end(), [&](const TPlace& e) {
                    return e.Pos <= h.LeftPos + h.LeftLen && h.LeftPos <= e.Pos + e.Len;
                });
            EXPECT_LE(touched, 1) << "seed " << seed << ": the hunk at " << h.LeftPos
                                  << " takes in " << touched << " edits";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AlignerQualityTest,
                         testing::Values(TKindCase{"ZerosWithEditsFarApart", Zeros},
                                         TKindCase{"RepeatingFourBytePattern", Pattern},
                                         TKindCase{"AlternatingRuns", AlternatingRuns},
                                         TKindCase{"OneValueWithOneInsertion",
                                                   OneValueOneInsertion},
                                         TKindCase{"RandomWithEditedBlocks", RandomBlocks}),
                         TParamName());

// Zeros, and the same zeros with bytes changed or inserted at places far apart: each
// change is its own hunk of its own bytes.
struct TZerosCase : TNamedCase
{
    std::int64_t Size;
    std::vector<std::int64_t> At; // left positions, in order
    bool Insert;                  // 0xFF inserted there, or the byte there set to 0xFF
};

class AlignerZerosTest : public testing::TestWithParam<TZerosCase>
{
};

TEST_P(AlignerZerosTest, EachChangeIsOneHunkOfOneByte)
{
    const TZerosCase& c = GetParam();
    const TBytes left(static_cast<std::size_t>(c.Size), 0);
    TBytes right = left;
    std::vector<THunk> expected;
    std::int64_t shift = 0;
    for (const std::int64_t at : c.At) {
        if (c.Insert) {
            right.insert(right.begin() + at + shift, 0xFF);
            expected.push_back({K::Insert, at, 0, at + shift, 1});
            ++shift;
        } else {
            right[static_cast<std::size_t>(at)] = 0xFF;
            expected.push_back({K::Replace, at, 1, at, 1});
        }
    }
    EXPECT_EQ(AlignBytes(left, right), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignerZerosTest,
    testing::Values(
        TZerosCase{"TwoChangedIn3MiB", 3 * kMiB, {kMiB, 2 * kMiB}, false},
        TZerosCase{"ThreeChangedIn12MiB", 12 * kMiB, {kMiB + 5, 6 * kMiB, 11 * kMiB}, false},
        TZerosCase{"ThreeInsertedIn3MiB", 3 * kMiB, {kMiB / 2, 3 * kMiB / 2, 5 * kMiB / 2}, true}),
    TParamName());

// Hunk lists before and after joining those fewer than 8 equal bytes apart. The bytes
// are made from the list: the left side counts up, the right side takes fresh values in
// the hunks, so the list before rebuilds it; the joined one must rebuild it too.
struct TJoinCase : TNamedCase
{
    std::vector<THunk> Before;
    std::vector<THunk> After;
};

class AlignerJoinTest : public testing::TestWithParam<TJoinCase>
{
};

TEST_P(AlignerJoinTest, JoinsChanceSplitsAndStillRebuilds)
{
    const TJoinCase& c = GetParam();
    TBytes left(200);
    for (std::size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<std::uint8_t>(i);
    }
    TBytes right;
    std::int64_t l = 0;
    for (const THunk& h : c.Before) {
        right.insert(right.end(), left.begin() + l, left.begin() + h.LeftPos);
        right.insert(right.end(), static_cast<std::size_t>(h.RightLen), 0xEE);
        l = h.LeftPos + h.LeftLen;
    }
    right.insert(right.end(), left.begin() + l, left.end());
    ASSERT_TRUE(ApplyHunks(left, right, c.Before) == right);

    std::vector<THunk> joined = c.Before;
    JoinNearHunks(joined, 8);
    EXPECT_EQ(joined, c.After);
    EXPECT_TRUE(ApplyHunks(left, right, joined) == right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlignerJoinTest,
    testing::Values(TJoinCase{"ReplacesThreeApart",
                              {{K::Replace, 10, 2, 10, 2}, {K::Replace, 15, 4, 15, 4}},
                              {{K::Replace, 10, 9, 10, 9}}},
                    TJoinCase{"InsertAndDeleteSevenApartBecomeAReplace",
                              {{K::Insert, 20, 0, 20, 5}, {K::Delete, 27, 3, 32, 0}},
                              {{K::Replace, 20, 10, 20, 12}}},
                    TJoinCase{"EightApartStaySeparate",
                              {{K::Replace, 10, 1, 10, 1}, {K::Delete, 19, 2, 19, 0}},
                              {{K::Replace, 10, 1, 10, 1}, {K::Delete, 19, 2, 19, 0}}},
                    TJoinCase{"AChainJoinsWhole",
                              {{K::Delete, 50, 1, 50, 0},
                               {K::Insert, 52, 0, 51, 3},
                               {K::Replace, 54, 1, 56, 2},
                               {K::Replace, 100, 1, 103, 1}},
                              {{K::Replace, 50, 5, 50, 8}, {K::Replace, 100, 1, 103, 1}}}),
    TParamName());

// A replaced block of random bytes agrees with the old one at a byte here and there by
// chance; joined, it is one replacement. Two edits 64 equal bytes apart stay two.
TEST(AlignerQualityTest, AReplacedRandomBlockIsOneHunkAndCloseEditsStayTwo)
{
    std::mt19937_64 rng(31);
    const TBytes left = RandomBytes(rng, 3 * kMiB);
    TBytes right = left;
    // Ends unlike the bytes they meet, so that each edit has one place.
    const auto unlike = [&](TBytes bytes, std::int64_t frontNot, std::int64_t backNot) {
        bytes.front() = static_cast<std::uint8_t>(left[static_cast<std::size_t>(frontNot)] ^ 1);
        bytes.back() = static_cast<std::uint8_t>(left[static_cast<std::size_t>(backNot)] ^ 1);
        return bytes;
    };
    const TBytes block = unlike(RandomBytes(rng, 1966), kMiB, kMiB + 1965);
    std::copy(block.begin(), block.end(), right.begin() + kMiB);
    // Two large insertions 64 bytes apart: too many edits for one exact diff.
    const std::int64_t at = 2 * kMiB;
    const TBytes first = unlike(RandomBytes(rng, 3000), at, at - 1);
    const TBytes second = unlike(RandomBytes(rng, 3000), at + 64, at + 63);
    right.insert(right.begin() + at + 64, second.begin(), second.end());
    right.insert(right.begin() + at, first.begin(), first.end());
    const std::vector<THunk> hunks = AlignBytes(left, right);
    EXPECT_EQ(hunks, (std::vector<THunk>{{K::Replace, kMiB, 1966, kMiB, 1966},
                                         {K::Insert, at, 0, at, 3000},
                                         {K::Insert, at + 64, 0, at + 3064, 3000}}));
}

// Zeros with an inserted byte, then two unrelated random ends: the walk settles the byte
// and stops at the random bytes, which nothing lines up; what it left, from where it
// stopped, is one hunk.
TEST(AlignerQualityTest, WhatAWalkLeavesIsOneHunkFromWhereItStopped)
{
    std::mt19937_64 rng(43);
    TBytes left(static_cast<std::size_t>(2 * kMiB), 0);
    TBytes right = left;
    right.insert(right.begin() + 1000, 0x77);
    const TBytes leftEnd = RandomBytes(rng, kMiB);
    const TBytes rightEnd = RandomBytes(rng, kMiB + 5);
    left.insert(left.end(), leftEnd.begin(), leftEnd.end());
    right.insert(right.end(), rightEnd.begin(), rightEnd.end());
    EXPECT_EQ(AlignBytes(left, right),
              (std::vector<THunk>{{K::Insert, 1000, 0, 1000, 1},
                                  {K::Replace, 2 * kMiB, kMiB, 2 * kMiB + 1, kMiB + 5}}));
}

} // namespace
