/*
 * Checks TDiffIndex, which records the numbers of differing lines and answers searches over them,
 * against TModel, which keeps one flag a line. The parametrised test colours lines at random,
 * records them in both, compares the answers through ExpectSame, then adds stray records and
 * compares again. One generator supplies colouring, strays and probes, so a change in how many
 * numbers one step draws changes all later ones. The last test bounds the cost of one very long
 * run and follows the revision.
 */
#include "DiffIndex.h"
#include "NamedCase.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The index as plainly as it can be said: one flag a line.
struct TModel
{
    std::vector<bool> Differs;

    // Searches strictly after line and gives -1 when nothing is left. The max lets any negative
    // line start the search at 0.
    std::int64_t Next(std::int64_t line) const
    {
        for (std::int64_t i = std::max<std::int64_t>(0, line + 1); i < Size(); ++i) {
            if (Differs[static_cast<std::size_t>(i)]) {
                return i;
            }
        }
        return -1;
    }
    // Searches strictly before line. The min lets a line past the end start at the last one: with
    // 10 lines, 15 starts at 9.
    std::int64_t Previous(std::int64_t line) const
    {
        for (std::int64_t i = std::min(line, Size()) - 1; i >= 0; --i) {
            if (Differs[static_cast<std::size_t>(i)]) {
                return i;
            }
        }
        return -1;
    }
    std::int64_t Size() const { return static_cast<std::int64_t>(Differs.size()); }
    std::int64_t Lines() const { return std::count(Differs.begin(), Differs.end(), true); }
};

struct TCase : TNamedCase
{
    unsigned Seed;
    int Lines;
    // Chance in 1000 that a line differs, and that a differing stretch goes on.
    int Start;
    // Start applies after an agreeing line, Stay after a differing one. With 5 and 995, stretches
    // begin rarely but last about 200 lines on average.
    int Stay;
    // Records out of the comparison's order after it, as a later partial run could make.
    int Stray;
};

class DiffIndexModel : public testing::TestWithParam<TCase>
{
};

void ExpectSame(const TDiffIndex& index, const TModel& model, std::mt19937& random)
{
    ASSERT_EQ(index.LineCount(), model.Lines());
    ASSERT_EQ(index.Empty(), model.Lines() == 0);
    // Every line near an edge of a run, and random ones, including past both ends.
    std::vector<std::int64_t> probes{
        -2, -1, 0, 1, model.Size() - 1, model.Size(), model.Size() + 5};
    for (std::int64_t i = 1; i < model.Size(); ++i) {
        // The flag changes between i - 1 and i, so these probes touch both sides of the edge,
        // where an error of one line would show.
        if (model.Differs[static_cast<std::size_t>(i)] !=
            model.Differs[static_cast<std::size_t>(i - 1)]) {
            probes.insert(probes.end(), {i - 1, i, i + 1});
        }
    }
    std::uniform_int_distribution<std::int64_t> any(0, model.Size());
    for (int k = 0; k < 200; ++k) {
        probes.push_back(any(random));
    }
    for (const std::int64_t p : probes) {
        ASSERT_EQ(index.Next(p), model.Next(p)) << "next after " << p;
        ASSERT_EQ(index.Previous(p), model.Previous(p)) << "previous before " << p;
        // The range is tested first because probes may lie outside the vector; such lines must
        // count as not contained.
        const bool in = p >= 0 && p < model.Size() && model.Differs[static_cast<std::size_t>(p)];
        ASSERT_EQ(index.Contains(p), in) << "line " << p;
        for (const std::int64_t count : {1, 2, 7, 100}) {
            // Next is strict, so p - 1 makes p itself count. For p 10 and count 7, a first
            // differing line at 16 gives true and one at 17 gives false.
            const std::int64_t n = model.Next(p - 1);
            ASSERT_EQ(index.Any(p, count), n >= 0 && n < p + count) << p << " + " << count;
        }
    }
    // The promised bound: no more than 16 bytes a differing line beyond the object.
    EXPECT_LE(index.MemoryUsage(),
              static_cast<std::int64_t>(sizeof(TDiffIndex)) + 16 * index.LineCount() + 64);
}

TEST_P(DiffIndexModel, AnswersAsAPlainListOfFlags)
{
    const TCase& c = GetParam();
    std::mt19937 random(c.Seed);
    std::uniform_int_distribution<int> chance(0, 999);
    TDiffIndex index;
    // Each round is a fresh comparison over a fresh colouring, as a new load makes.
    for (int round = 0; round < 3; ++round) {
        TModel model;
        model.Differs.assign(static_cast<std::size_t>(c.Lines), false);
        // The index is reused while the model is new, so anything that Clear left behind would
        // show as a mismatch.
        index.Clear();
        bool inStretch = false;
        for (int i = 0; i < c.Lines; ++i) {
            // The draw is from 0 to 999, so a chance of 1000 always holds and 0 never does.
            inStretch = chance(random) < (inStretch ? c.Stay : c.Start);
            if (inStretch) {
                model.Differs[static_cast<std::size_t>(i)] = true;
                index.Record(i);
            }
        }
        ExpectSame(index, model, random);
        std::uniform_int_distribution<int> line(0, c.Lines - 1);
        // Strays come in any order and may hit a line already recorded. The flag stays single, so
        // LineCount must not count such a line twice.
        for (int k = 0; k < c.Stray; ++k) {
            const int i = line(random);
            model.Differs[static_cast<std::size_t>(i)] = true;
            index.Record(i);
        }
        ExpectSame(index, model, random);
    }
}

INSTANTIATE_TEST_SUITE_P(Colourings, DiffIndexModel,
                         testing::Values(TCase{"Nothing", 1, 3000, 0, 0, 50},
                                         TCase{"Everything", 2, 3000, 1000, 1000, 0},
                                         TCase{"Sparse", 3, 20000, 2, 500, 30},
                                         TCase{"Alternating", 4, 20000, 1000, 0, 0},
                                         TCase{"Speckled", 5, 40000, 300, 300, 2000},
                                         TCase{"LongStretches", 6, 40000, 5, 995, 500},
                                         TCase{"ManyBlocksFilledOutOfOrder", 7, 30000, 0, 0,
                                               20000}),
                         TParamName());

TEST(DiffIndex, CostsAFewBytesForAWholeOrEmptyPairAndKeepsItsRevision)
{
    TDiffIndex index;
    const std::int64_t empty = index.MemoryUsage();
    // Consecutive lines must merge into one run, which is why the memory stays within 64 bytes of
    // the empty index.
    for (std::int64_t i = 0; i < 5'000'000; ++i) {
        index.Record(i);
    }
    EXPECT_EQ(index.RunCount(), 1);
    EXPECT_LE(index.MemoryUsage() - empty, 64);
    EXPECT_EQ(index.Next(4'999'999), -1);
    EXPECT_EQ(index.Previous(0), -1);
    // Taken after the last real record, so that the ignored negative line must leave it equal and
    // Clear must change it.
    const std::uint64_t revision = index.Revision();
    index.Record(-3);
    EXPECT_EQ(index.Revision(), revision) << "a negative line is no change";
    index.Clear();
    EXPECT_NE(index.Revision(), revision);
    EXPECT_TRUE(index.Empty());
    EXPECT_EQ(index.Next(-1), -1);
}

} // namespace
