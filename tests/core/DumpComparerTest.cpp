// The comparer's fast ways (runs compared by memcmp, lines coloured as one cell mask, panes
// that read their files in place) give exactly what comparing every line as text and
// colouring every cell by its character position gives.
#include "DumpComparer.h"
#include "BufStream.h"
#include "DiffIndex.h"
#include "DumpFormat.h"
#include "DumpLoader.h"
#include "NamedCase.h"
#include "PaneFill.h"
#include "PaneStore.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace {

using TEntry = std::tuple<TLogKind, std::int64_t>;

struct TOutcome
{
    std::vector<TEntry> Log; // one entry a line
    std::vector<std::vector<TColourSpan>> Colours;
    std::vector<std::int64_t> Differing;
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

TOutcome Fast(const TPaneStore& left, TPaneStore& right, std::int64_t most)
{
    TOutcome out;
    TDiffIndex index;
    TDumpComparer compare(left, right, index);
    compare.Log = [&](TLogKind kind, std::int64_t line, std::int64_t count) {
        for (std::int64_t k = 0; k < count; ++k) {
            out.Log.emplace_back(kind, line + k);
        }
    };
    while (!compare.Done()) {
        compare.Run(most);
    }
    out.Match = compare.Match();
    out.SelStart = compare.SelStart();
    out.SelLength = compare.SelLength();
    for (std::int64_t i = index.Next(-1); i >= 0; i = index.Next(i)) {
        out.Differing.push_back(i);
    }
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
            SCOPED_TRACE(testing::Message() << (inPlace ? "in place" : "in memory") << ", " << most);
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
            const TOutcome fast = Fast(left, right, most);
            const TOutcome literal = Literal(left, literalRight);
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

} // namespace
