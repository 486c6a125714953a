// The comparer's fast ways (runs compared by memcmp, lines coloured as one cell mask, panes
// that read their files in place) give exactly what comparing every line as text and
// colouring every cell by its character position gives.
#include "DumpComparer.h"
#include "BufStream.h"
#include "Comparison.h"
#include "DumpFormat.h"
#include "DumpLoader.h"
#include "FileBytes.h"
#include "NamedCase.h"
#include "PaneFill.h"
#include "PaneStore.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <tuple>
#include <vector>

namespace {

using TEntry = std::tuple<TLogKind, std::int64_t>;

struct TOutcome
{
    std::vector<TEntry> Log; // one entry a line
    std::vector<std::vector<TColourSpan>> Colours;
    std::vector<std::int64_t> Differing;
    std::vector<TDiffRun> Runs; // in bytes of each file, when both are all bytes
    bool Match = true;
    std::int64_t SelStart = 0;
    std::int64_t SelLength = 0;
};

void Fill(TPaneStore& store, const QByteArray& bytes, const QString& path)
{
    if (path.isEmpty()) {
        CopyInto(store, bytes);
        return;
    }
    WriteFile(path, bytes);
    LoadInto(store, path, 1 << 16);
}

void Finish(TOutcome& out, const TPaneStore& right)
{
    for (std::int64_t r = 0; r < right.RowCount(); ++r) {
        right.RowColours(r, out.Colours.emplace_back());
    }
}

// Every line as text and every cell by its position, one line at a time.
TOutcome Literal(const TPaneStore& left, TPaneStore& right)
{
    TOutcome out;
    for (std::int64_t i = 0; i < left.Count(); ++i) {
        const QString l = left.Line(i);
        const QString r = right.Line(i);
        const auto select = [&](std::int64_t start, std::int64_t length, TColor colour) {
            out.SelStart = std::clamp<std::int64_t>(start, 0, right.TextLength());
            out.SelLength = std::clamp<std::int64_t>(length, 0, right.TextLength() - out.SelStart);
            right.SetColour(out.SelStart, out.SelLength, colour);
        };
        if (l != r) {
            out.Log.emplace_back(TLogKind::LineDiffer, i);
            out.Differing.push_back(i);
            out.Match = false;
            for (int j = 0; j < 16; ++j) {
                select(50 * i + 3 * j, 3, l.mid(3 * j, 3) == r.mid(3 * j, 3) ? clBlue : clRed);
            }
        } else {
            select(50 * i, 48, clBlue);
            out.Log.emplace_back(TLogKind::LineAgree, i);
        }
    }
    out.Match = out.Match && right.Count() <= left.Count();
    // The right pane's lines past the left's are differences to find, though never compared.
    for (std::int64_t i = left.Count(); i < right.Count(); ++i) {
        out.Differing.push_back(i);
    }
    Finish(out, right);
    return out;
}

// The differing runs in bytes straight from the files' bytes: line i differs where the 16
// bytes from 16*i on differ in content or in length (the longer file's extra lines too),
// and a run of such lines covers what each file holds of them.
std::vector<TDiffRun> PlainRuns(const QByteArray& l, const QByteArray& r)
{
    const auto line = [](const QByteArray& b, qsizetype i) { return b.mid(16 * i, 16); };
    const qsizetype lines = (std::max(l.size(), r.size()) + 15) / 16;
    std::vector<TDiffRun> runs;
    for (qsizetype i = 0; i < lines;) {
        if (line(l, i) == line(r, i)) {
            ++i;
            continue;
        }
        qsizetype e = i + 1;
        while (e < lines && line(l, e) != line(r, e)) {
            ++e;
        }
        const auto at = [](qsizetype k, const QByteArray& b) {
            return std::min<std::int64_t>(16 * k, b.size());
        };
        runs.push_back({at(i, l), at(e, l) - at(i, l), at(i, r), at(e, r) - at(i, r)});
        i = e;
    }
    return runs;
}

TOutcome Fast(const TPaneStore& left, TPaneStore& right, std::int64_t most, TComparison& found)
{
    TOutcome out;
    TDumpComparer compare(left, right, found);
    compare.Log = [&](TLogKind kind, std::int64_t line, std::int64_t count) {
        for (std::int64_t k = 0; k < count; ++k) {
            out.Log.emplace_back(kind, line + k);
        }
    };
    while (!compare.Done()) {
        compare.Run(most);
    }
    out.Match = compare.Match();
    EXPECT_EQ(found.State(), TComparison::TState::Ended);
    EXPECT_EQ(found.Match(), out.Match);
    EXPECT_EQ(found.ComparedLines(), left.Count());
    out.SelStart = compare.SelStart();
    out.SelLength = compare.SelLength();
    const TDiffIndex& index = found.Lines();
    for (std::int64_t i = index.Next(-1); i >= 0; i = index.Next(i)) {
        out.Differing.push_back(i);
    }
    found.DifferingRuns([&](const TDiffRun& run) { out.Runs.push_back(run); });
    Finish(out, right);
    return out;
}

struct TPairCase : TNamedCase
{
    qsizetype LeftSize;
    qsizetype RightSize;
    std::vector<qsizetype> Changed; // right bytes that differ from the left's
    // A typed edit of the right pane before the comparison (row, from, to, text), or none.
    std::int64_t EditRow = -1;
    int EditFrom = 0;
    int EditTo = 0;
    const char* EditText = "";
};

// The bytes are made when a test runs, not when the table is: a table is made before the
// test program's statics are.
QByteArray Bytes(qsizetype size, const std::vector<qsizetype>& changed = {})
{
    QByteArray b = PatternBytes(size, 2);
    for (const qsizetype i : changed) {
        b[i] = static_cast<char>(b[i] ^ 0x21);
    }
    return b;
}

constexpr qsizetype kBig = 3 * 65536 * 16 + 40; // three blocks of the file and a short line

const TPairCase kCases[] = {
    {"SameForty", 40, 40, {}},
    {"ByteAtFifteenHex", 40, 40, {0x15}},
    {"LeftShorter", 20, 40, {}},
    {"RightShorter", 40, 20, {}},
    {"ThirtyTwoAgainstFortyEight", 32, 48, {}},
    {"BothEmpty", 0, 0, {}},
    {"EmptyAgainstSixteen", 0, 16, {}},
    {"FewChangesOverBlocks", kBig, kBig, {0, 65536 * 16 - 1, 65536 * 16, 2 * 65536 * 16 + 5}},
    {"TypedShortLineMovesLaterCells", kBig, kBig, {70000 * 16 + 3}, 1000, 0, 9, ""},
    {"TypedLongLine", kBig, kBig, {}, 5, 3, 3, "ab\r\ncd"},
};

class ComparerAgainstLiteral : public testing::TestWithParam<TPairCase>
{
};

TEST_P(ComparerAgainstLiteral, SameEntriesColoursIndexVerdictAndSelection)
{
    const TPairCase& c = GetParam();
    QTemporaryDir dir;
    for (const bool inPlace : {false, true}) {
        for (const std::int64_t most : {std::int64_t{1}, std::int64_t{1} << 14}) {
            SCOPED_TRACE(testing::Message()
                         << (inPlace ? "in place" : "in memory") << ", " << most);
            TPaneStore left;
            TPaneStore right;
            TPaneStore literalRight;
            const QByteArray leftBytes = Bytes(c.LeftSize);
            const QByteArray rightBytes = Bytes(c.RightSize, c.Changed);
            Fill(left, leftBytes, inPlace ? dir.filePath(QStringLiteral("l.bin")) : QString());
            Fill(right, rightBytes, inPlace ? dir.filePath(QStringLiteral("r.bin")) : QString());
            Fill(literalRight, rightBytes, QString());
            if (c.EditRow >= 0) {
                const QString text = QString::fromUtf8(c.EditText);
                right.Replace({c.EditRow, c.EditFrom}, {c.EditRow, c.EditTo}, text);
                literalRight.Replace({c.EditRow, c.EditFrom}, {c.EditRow, c.EditTo}, text);
            }
            TComparison found;
            found.Reset(); // what a load does: the comparison must still begin anew
            const std::uint64_t before = found.Revision();
            const TOutcome fast = Fast(left, right, most, found);
            EXPECT_GT(found.Revision(), before);
            const TOutcome literal = Literal(left, literalRight);
            if (c.EditRow < 0) {
                EXPECT_EQ(found.Left().Size, c.LeftSize);
                EXPECT_EQ(fast.Runs, PlainRuns(leftBytes, rightBytes));
            } else {
                EXPECT_EQ(found.Right().Size, -1) << "typed lines are text, not bytes";
                EXPECT_TRUE(fast.Runs.empty());
            }
            EXPECT_EQ(fast.Log, literal.Log);
            EXPECT_EQ(fast.Differing, literal.Differing);
            EXPECT_EQ(fast.Match, literal.Match);
            EXPECT_EQ(fast.SelStart, literal.SelStart);
            EXPECT_EQ(fast.SelLength, literal.SelLength);
            ASSERT_EQ(fast.Colours.size(), literal.Colours.size());
            for (std::size_t r = 0; r < fast.Colours.size(); ++r) {
                ASSERT_EQ(fast.Colours[r], literal.Colours[r]) << "row " << r;
            }
            left.Clear(); // lets l.bin go before the next round opens it again
            right.Clear();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ComparerAgainstLiteral, testing::ValuesIn(kCases), TParamName());

// Seeded pairs: sizes on and around a line's and a block's edges, one side longer or
// shorter, a few bytes changed anywhere (the last byte too). The comparison says what the
// plain model of the bytes says, and what comparing every line as text does; each side's
// size is known, a line of 15 bytes and the empty line after it included.
TEST(ComparerSeeded, FindsWhatTheBytesSayOnPairsAroundLineAndBlockEdges)
{
    std::mt19937 random(20270104);
    const auto near = [&](std::int64_t edge) {
        return std::max<std::int64_t>(0, edge + static_cast<std::int64_t>(random() % 35) - 17);
    };
    QTemporaryDir dir;
    for (int round = 0; round < 16; ++round) {
        const std::int64_t edges[] = {16, TFileBytes::kBlockBytes, 2 * TFileBytes::kBlockBytes};
        const std::int64_t leftSize = near(edges[random() % 3]);
        const std::int64_t rightSize = random() % 2 == 0 ? leftSize : near(leftSize);
        const QByteArray l = PatternBytes(leftSize, 4);
        QByteArray r = PatternBytes(rightSize, 4);
        for (int k = static_cast<int>(random() % 4); k > 0 && r.size() > 0; --k) {
            const qsizetype at =
                k == 1 ? r.size() - 1 : static_cast<qsizetype>(random() % r.size());
            r[at] = static_cast<char>(r[at] ^ 0x40);
        }
        // Read in place, or held in memory as a file that tells no size is.
        const bool inPlace = random() % 3 != 0;
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << leftSize << " against "
                                        << rightSize << (inPlace ? " in place" : " in memory"));
        TPaneStore left;
        TPaneStore right;
        TPaneStore literalRight;
        Fill(left, l, inPlace ? dir.filePath(QStringLiteral("l.bin")) : QString());
        Fill(right, r, inPlace ? dir.filePath(QStringLiteral("r.bin")) : QString());
        Fill(literalRight, r, QString());
        TComparison found;
        const TOutcome fast = Fast(left, right, std::int64_t{1} << 14, found);
        const TOutcome literal = Literal(left, literalRight);
        EXPECT_EQ(found.Left().Size, leftSize);
        EXPECT_EQ(found.Right().Size, rightSize);
        EXPECT_EQ(fast.Runs, PlainRuns(l, r));
        EXPECT_EQ(fast.Differing, literal.Differing);
        EXPECT_EQ(fast.Log, literal.Log);
        EXPECT_EQ(found.Match(), l == r);
        if (left.Count() > 1) {
            TComparison partWay;
            TDumpComparer(left, right, partWay).Run(1);
            EXPECT_EQ(partWay.State(), TComparison::TState::Stopped) << "a comparer gone part-way";
            EXPECT_FALSE(partWay.Match());
        }
        left.Clear();
        right.Clear();
    }
}

// Lines whose bytes a file can no longer give as loaded show "??" cells on that side. Two
// such lines read alike, yet nothing says the files agree there: they differ, every cell
// red, and the comparer says where and on which side. (A file written after its load needs
// a file that others may write; the same holds for a read that fails.)
#ifndef _WIN32
TEST(UnreadableLines, NeverAgreeAndAreSaidWithTheirSides)
{
    constexpr std::int64_t kBlockLines = TFileBytes::kBlockBytes / 16;
    constexpr qsizetype kSize = 3 * TFileBytes::kBlockBytes + 40;
    struct TRow
    {
        const char* What;
        bool WriteLeft;
        bool WriteRight;
        int Sides;
    };
    const TRow rows[] = {
        {"both written alike", true, true, 3},
        {"left written", true, false, 1},
        {"right written", false, true, 2},
    };
    QTemporaryDir dir;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        const QByteArray bytes = Bytes(kSize);
        const QString l = dir.filePath(QStringLiteral("l.bin"));
        const QString r = dir.filePath(QStringLiteral("r.bin"));
        TPaneStore left;
        TPaneStore right;
        Fill(left, bytes, l);
        Fill(right, bytes, r);
        // The second block changes behind both panes, to the same new bytes.
        for (const auto& [path, write] :
             {std::pair(l, row.WriteLeft), std::pair(r, row.WriteRight)}) {
            if (write) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.seek(TFileBytes::kBlockBytes + 9));
                ASSERT_EQ(f.write("\x7f", 1), 1);
            }
        }
        TComparison found;
        TDumpComparer compare(left, right, found);
        std::vector<std::pair<std::int64_t, std::int64_t>> differ;
        compare.Log = [&](TLogKind kind, std::int64_t line, std::int64_t count) {
            if (kind == TLogKind::LineDiffer) {
                differ.emplace_back(line, count);
            }
        };
        std::vector<std::tuple<std::int64_t, std::int64_t, int>> said;
        compare.Unreadable = [&](std::int64_t line, std::int64_t count, int sides) {
            said.emplace_back(line, count, sides);
        };
        while (!compare.Done()) {
            compare.Run(1 << 14);
        }
        EXPECT_FALSE(compare.Match());
        const std::vector<std::tuple<std::int64_t, std::int64_t, int>> expected{
            {kBlockLines, kBlockLines, row.Sides}};
        EXPECT_EQ(said, expected);
        EXPECT_EQ(differ,
                  (std::vector<std::pair<std::int64_t, std::int64_t>>{{kBlockLines, kBlockLines}}));
        EXPECT_EQ(found.Lines().Next(-1), kBlockLines);
        for (const std::int64_t line : {kBlockLines, 2 * kBlockLines - 1}) {
            EXPECT_EQ(right.FirstColumnIn(line, clBlue), -1) << "line " << line;
            EXPECT_EQ(right.FirstColumnIn(line, clRed), 0) << "line " << line;
        }
        EXPECT_EQ(right.FirstColumnIn(kBlockLines - 1, clRed), -1) << "the block before agrees";
        EXPECT_EQ(right.FirstColumnIn(2 * kBlockLines, clRed), -1) << "the block after agrees";
    }
}
#endif

} // namespace
