// The aligned dump's rows against a plain model that expands the hunk list byte by byte
// into columns (one per aligned byte, holding the left byte, the right byte or both) and
// cuts them into rows of 16 wherever a stretch ends.
#include "AlignRows.h"
#include "AlignRowText.h"
#include "RandomPick.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

struct TPlainModel
{
    std::vector<TAlignRow> Rows;
};

// Works in two passes: the first writes one column per aligned byte, the second groups columns
// into rows. Its cost grows with the size of the files, so it suits only the small pairs built
// here. The hunks must be in order and must not overlap, since each stretch length is a difference
// from the running positions.
TPlainModel PlainRows(const std::vector<THunk>& hunks, std::int64_t leftSize,
                      std::int64_t rightSize)
{
    struct TColumn
    {
        std::int64_t Stretch;
        bool Left;
        bool Right;
    };
    std::vector<TColumn> columns;
    // kinds and hunkOf run in parallel, indexed by the stretch number that each column carries.
    std::vector<TAlignRowKind> kinds;
    std::vector<std::int64_t> hunkOf;
    std::int64_t lp = 0;
    std::int64_t rp = 0;
    // Takes the next l left bytes and r right bytes as one stretch. An empty stretch still uses up
    // a number but adds no columns, so it yields no row.
    const auto stretch = [&](std::int64_t l, std::int64_t r, TAlignRowKind kind, std::int64_t h) {
        const auto id = static_cast<std::int64_t>(kinds.size());
        kinds.push_back(kind);
        hunkOf.push_back(h);
        for (std::int64_t j = 0; j < std::max(l, r); ++j) {
            // The two sides are paired from the start of the stretch, so the gap falls at the end
            // of the shorter one: with l = 3 and r = 37, columns 0 to 2 hold both bytes and 3 to
            // 36 only the right one.
            columns.push_back({id, j < l, j < r});
        }
        lp += l;
        rp += r;
    };
    for (std::size_t i = 0; i < hunks.size(); ++i) {
        const THunk& h = hunks[i];
        const auto at = static_cast<std::int64_t>(i);
        // The equal bytes before a hunk carry that hunk's index, not the index of the one they
        // follow.
        stretch(h.LeftPos - lp, h.RightPos - rp, TAlignRowKind::Equal, at);
        const TAlignRowKind kind = h.Kind == THunk::TKind::Insert   ? TAlignRowKind::Insert
                                   : h.Kind == THunk::TKind::Delete ? TAlignRowKind::Delete
                                                                    : TAlignRowKind::Replace;
        stretch(h.LeftLen, h.RightLen, kind, at);
    }
    // The equal tail gets an index one past the last hunk, which is 0 when there are no hunks.
    stretch(leftSize - lp, rightSize - rp, TAlignRowKind::Equal,
            static_cast<std::int64_t>(hunks.size()));

    TPlainModel model;
    std::int64_t left = 0;
    std::int64_t right = 0;
    // The inner loop advances c. It takes at least one column each time, because the column at c
    // belongs to stretch id by definition, so the outer loop ends.
    for (std::size_t c = 0; c < columns.size();) {
        TAlignRow row;
        row.Kind = kinds[static_cast<std::size_t>(columns[c].Stretch)];
        row.Hunk = hunkOf[static_cast<std::size_t>(columns[c].Stretch)];
        // Positions are set before the row's bytes are counted, so a side that is all gap shows
        // the offset of its next byte.
        row.LeftPos = left;
        row.RightPos = right;
        const std::int64_t id = columns[c].Stretch;
        // A row also ends where the stretch does, and the next starts afresh: 37 columns become
        // rows of 16, 16 and 5.
        for (int n = 0; n < TAlignRows::kRowBytes && c < columns.size() && columns[c].Stretch == id;
             ++n, ++c) {
            row.LeftCount += columns[c].Left ? 1 : 0;
            row.RightCount += columns[c].Right ? 1 : 0;
        }
        left += row.LeftCount;
        right += row.RightCount;
        model.Rows.push_back(row);
    }
    return model;
}

struct TPair
{
    std::vector<THunk> Hunks;
    std::int64_t LeftSize = 0;
    std::int64_t RightSize = 0;
};

// Stretch lengths that meet the row edges: around 16 and 32, and the smallest.
std::int64_t EdgyLength(const std::function<std::int64_t(std::int64_t, std::int64_t)>& pick,
                        std::int64_t least)
{
    static const std::int64_t edges[] = {1, 2, 15, 16, 17, 31, 32, 33, 48};
    return pick(0, 2) == 0 ? std::max(least, pick(least, 40))
                           : std::max(least, edges[pick(0, std::size(edges) - 1)]);
}

TPair RandomPair(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    const auto pick = RandomPick(rng);
    TPair p;
    std::int64_t lp = pick(0, 1) == 0 ? 0 : EdgyLength(pick, 1);
    std::int64_t rp = lp;
    const std::int64_t hunks = pick(0, 12);
    for (std::int64_t i = 0; i < hunks; ++i) {
        // At least one equal byte parts neighbouring hunks, so no two of them touch.
        if (i > 0) {
            const std::int64_t equal = EdgyLength(pick, 1);
            lp += equal;
            rp += equal;
        }
        std::int64_t l = EdgyLength(pick, 1);
        std::int64_t r = EdgyLength(pick, 1);
        // Clearing one length makes an insertion or a deletion. The other stays at least 1, so no
        // hunk is empty.
        switch (pick(0, 2)) {
        case 0:
            l = 0;
            break;
        case 1:
            r = 0;
            break;
        default:
            break;
        }
        AppendHunk(p.Hunks, lp, l, rp, r);
        lp += l;
        rp += r;
    }
    // Half the pairs end inside their last hunk.
    const std::int64_t tail = p.Hunks.empty() || pick(0, 1) == 0 ? EdgyLength(pick, 0) : 0;
    // The tail is equal bytes, so both sides grow by the same amount.
    p.LeftSize = lp + tail;
    p.RightSize = rp + tail;
    return p;
}

void ExpectRowsOfModel(const TPair& p, const std::string& what)
{
    SCOPED_TRACE(what);
    const TAlignRows rows(std::make_shared<const std::vector<THunk>>(p.Hunks), p.LeftSize,
                          p.RightSize);
    const TPlainModel plain = PlainRows(p.Hunks, p.LeftSize, p.RightSize);
    // Must hold before the loop below, which indexes the model's rows by r. A failed ASSERT leaves
    // only this function, so the calling test goes on to its next pair.
    ASSERT_EQ(rows.Count(), static_cast<std::int64_t>(plain.Rows.size()));
    // The rows tile both files in order, from the first byte to the last: every address
    // shown is that file's true offset.
    std::int64_t left = 0;
    std::int64_t right = 0;
    for (std::int64_t r = 0; r < rows.Count(); ++r) {
        const TAlignRow row = rows.Row(r);
        ASSERT_EQ(row, plain.Rows[static_cast<std::size_t>(r)]) << "row " << r;
        ASSERT_EQ(row.LeftPos, left);
        ASSERT_EQ(row.RightPos, right);
        left += row.LeftCount;
        right += row.RightCount;
        // Rows of the equal tail have no hunk after them and fall back to the last one: with 2
        // hunks a tail row has Hunk 2 and the answer is 1. With no hunks it is -1.
        const std::int64_t near = rows.HunkNear(r);
        ASSERT_EQ(near, rows.HunkCount() == 0 ? -1 : std::min(row.Hunk, rows.HunkCount() - 1));
    }
    EXPECT_EQ(left, p.LeftSize);
    EXPECT_EQ(right, p.RightSize);
    for (std::int64_t h = 0; h < rows.HunkCount(); ++h) {
        const TAlignRow first = rows.Row(rows.HunkFirstRow(h));
        EXPECT_EQ(first.Hunk, h);
        // The index alone would not do, as the equal rows before a hunk carry it too.
        EXPECT_NE(first.Kind, TAlignRowKind::Equal);
        EXPECT_EQ(first.LeftPos, p.Hunks[static_cast<std::size_t>(h)].LeftPos);
        EXPECT_EQ(first.RightPos, p.Hunks[static_cast<std::size_t>(h)].RightPos);
    }
    for (const bool side : {false, true}) {
        const std::int64_t size = side ? p.RightSize : p.LeftSize;
        for (std::int64_t a = 0; a < size; ++a) {
            const TAlignRow row = rows.Row(rows.RowOfAddress(side, a));
            const std::int64_t pos = side ? row.RightPos : row.LeftPos;
            const int count = side ? row.RightCount : row.LeftCount;
            // The strict upper bound rules out rows where this side is all gap. With 3 left bytes
            // at 16 replaced by 37, the hunk's second and third rows also have LeftPos 19, yet
            // address 19 belongs to the equal row after them.
            ASSERT_TRUE(pos <= a && a < pos + count) << "address " << a << " side " << side;
        }
    }
}

TEST(AlignRows, AgreeWithTheByteByByteModel)
{
    // The row-edge case gives stretches of 15, 1, 16, 1, 16, 1 and 15 columns, hence seven rows,
    // none of which may be merged with its neighbour.
    const std::vector<std::pair<const char*, TPair>> named = {
        {"both files empty", {{}, 0, 0}},
        {"left empty", {{MakeHunk(0, 0, 0, 40)}, 0, 40}},
        {"right empty", {{MakeHunk(0, 17, 0, 0)}, 17, 0}},
        {"equal files", {{}, 33, 33}},
        {"one-byte hunks at row edges",
         {{MakeHunk(15, 1, 15, 1), MakeHunk(32, 0, 32, 1), MakeHunk(48, 1, 49, 0)}, 64, 64}},
        {"replacement of unequal lengths", {{MakeHunk(16, 3, 16, 37)}, 40, 74}},
        {"file ends inside a hunk", {{MakeHunk(20, 30, 20, 5)}, 50, 25}},
    };
    for (const auto& [name, pair] : named) {
        ExpectRowsOfModel(pair, name);
    }
    // Seeds are fixed and named in the trace, so a failing pair can be built again.
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        ExpectRowsOfModel(RandomPair(seed), "seed " + std::to_string(seed));
    }
}

TEST(AlignRowText, GapsAreNeverBytes)
{
    const std::uint8_t bytes[] = {0x41, 0x00, 0x43};
    const std::uint8_t other[] = {0x41, 0x42};
    struct TCase
    {
        const char* Name;
        TAlignRow Row;
        const std::uint8_t* Left;
        const std::uint8_t* Right;
        QString Line;
        QString Spoken;
    };
    // Fills the 13 cells left over when a row uses 3 of its 16. The 18 spaces in the expected
    // lines are a blank character column of 16 with one space on either side.
    const QString blanks = QStringLiteral("   ").repeated(13);
    const TCase cases[] = {
        {"insertion",
         {TAlignRowKind::Insert, 0x10, 0x10, 0, 3, 0},
         nullptr,
         bytes,
         QStringLiteral("000010  -- -- -- ") + blanks + QString(18, u' ') +
             QStringLiteral("+ 000010  41 00 43 ") + blanks + QStringLiteral(" A.C"),
         QStringLiteral("挿入　左 000010 空き 3 バイト　右 000010 41 00 43")},
        {"replacement of unequal lengths",
         {TAlignRowKind::Replace, 0x20, 0x30, 3, 2, 1},
         bytes,
         other,
         QStringLiteral("000020  41 00 43 ") + blanks + QStringLiteral(" A.C") +
             QStringLiteral(" ").repeated(13) + QStringLiteral(" ≠ 000030  41 42 -- ") + blanks +
             QStringLiteral(" AB"),
         QStringLiteral("置換　左 000020 41 00 43　右 000030 41 42、空き 1 バイト")},
        {"unreadable side",
         {TAlignRowKind::Equal, 0, 0, 1, 1, 0},
         nullptr,
         bytes,
         QStringLiteral("000000  ?? ") + QStringLiteral("   ").repeated(15) + QString(18, u' ') +
             QStringLiteral("= 000000  41") + QString(47, u' ') + QStringLiteral("A"),
         QStringLiteral("一致　左 000000 読めません　右 000000 41")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(AlignRowLine(c.Row, c.Left, c.Right, 6).toStdString(), c.Line.toStdString());
        EXPECT_EQ(AlignRowSpoken(c.Row, c.Left, c.Right), c.Spoken);
    }
    // A replaced cell that agrees is told apart from one that differs, and a gap keeps
    // its own role in both the cells and the characters.
    std::vector<TAlignPiece> pieces;
    AlignRowPieces({TAlignRowKind::Replace, 0x20, 0x30, 2, 3, 1}, other, bytes, 6, pieces);
    QString roles;
    for (const TAlignPiece& p : pieces) {
        // One digit per character of text, so that an index into roles is the same index into the
        // line. This needs every role number to be a single digit.
        roles += QString::number(static_cast<int>(p.Role)).repeated(p.Text.size());
    }
    const QString line =
        AlignRowLine({TAlignRowKind::Replace, 0x20, 0x30, 2, 3, 1}, other, bytes, 6);
    // The left cells start at 8, after six address digits and two spaces, and take three
    // characters each.
    EXPECT_EQ(line.mid(8, 9), QStringLiteral("41 42 -- "));
    // 41 against 41 agrees (1), 42 against 00 differs (2), and the third cell has no left byte
    // (3).
    EXPECT_EQ(roles.mid(8, 9), QStringLiteral("111222333"));
}

} // namespace
