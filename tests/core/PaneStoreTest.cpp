#include "PaneStore.h"
#include "DumpFormat.h"
#include "Exception.h"
#include "NamedCase.h"
#include "PlainPane.h"
#include "RandomPick.h"
#include "SeenText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

const QString kLimitMessage = QStringLiteral("RichEdit での行の挿入エラー");

// Uses ASSERT, which only leaves this function, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop as well. It visits all rows and positions, so its cost grows
// with the text.
void ExpectSame(const TPaneStore& store, const TPlainPane& m)
{
    // These sizes come first because the loops below take their bounds from the model.
    ASSERT_EQ(store.TextLength(), m.Len());
    ASSERT_EQ(store.RowCount(), m.Rows());
    ASSERT_EQ(store.Count(), m.Count());
    // Lines outside the range read as empty. 2^40 is among them because an index cut to 32 bits
    // would become 0 and return the first line.
    for (std::int64_t i : {std::int64_t{-1}, m.Count(), m.Count() + 1, std::int64_t{1} << 40}) {
        EXPECT_EQ(store.Line(i), QString()) << "line " << i;
    }
    std::vector<TColourSpan> got;
    std::vector<TColourSpan> want;
    for (std::int64_t r = 0; r < m.Rows(); ++r) {
        const QString row = m.Row(r);
        ASSERT_EQ(store.RowText(r), row) << "row " << r;
        ASSERT_EQ(store.RowLength(r), row.size()) << "row " << r;
        // A last row that no break ends is a row but not a line, so there can be more rows than
        // Count says.
        if (r < m.Count()) {
            ASSERT_EQ(store.Line(r), row) << "line " << r;
        }
        const std::uint8_t* bytes = store.DumpBytes(r);
        ASSERT_EQ(bytes != nullptr, static_cast<bool>(m.Dump[r])) << "row " << r;
        // Bytes may be offered only while the row still reads exactly as their dump; a row changed
        // by an edit has to give them up.
        if (bytes) {
            ASSERT_EQ(DumpText(bytes, 16), row) << "row " << r;
        }
        // Before the start, at the start, at the end and past the end: columns outside the row
        // have to be clamped as the model clamps them.
        for (std::int64_t c : {std::int64_t{-1}, std::int64_t{0}, m.RowLen(r), m.RowLen(r) + 2}) {
            ASSERT_EQ(store.PositionOfRowColumn({r, c}), m.PositionOf({r, c})) << r << "," << c;
        }
        store.RowColours(r, got);
        m.RowColours(r, want);
        ASSERT_EQ(got, want) << "row " << r;
    }
    EXPECT_EQ(store.PositionOfRowColumn({m.Rows() + 3, 0}), m.Len());
    EXPECT_EQ(store.DumpBytes(-1), nullptr);
    EXPECT_EQ(store.DumpBytes(m.Rows()), nullptr);
    for (std::int64_t p = -2; p <= m.Len() + 2; ++p) {
        ASSERT_EQ(store.RowColumnOfPosition(p), m.PosOf(p)) << "position " << p;
        // The colour of the break characters is left out of the comparison; positions outside the
        // text are checked separately below.
        if (p >= 0 && p < m.Len() && !m.IsBreak(p)) {
            ASSERT_EQ(store.ColourAt(p), m.ColourOf(p)) << "position " << p;
        }
    }
    EXPECT_EQ(store.ColourAt(-1), clDefault);
    EXPECT_EQ(store.ColourAt(m.Len()), clDefault);
}

struct TSeed : TNamedCase
{
    std::uint32_t Seed;
    // The most characters the text may hold, breaks included.
    std::int64_t Limit;
};

class PaneStoreDifferential : public testing::TestWithParam<TSeed>
{
};

// Random sessions of loading, comparing-style colouring, arbitrary colouring and
// editing, checked against the model after every step.
TEST_P(PaneStoreDifferential, MatchesThePlainModel)
{
    std::mt19937 rng(GetParam().Seed);
    const auto pick = RandomPick(rng);
    TPaneStore store;
    TPlainPane m;
    // Both sides get the same limit, so they have to refuse the same appends.
    store.SetTextLimit(GetParam().Limit);
    m.Limit = GetParam().Limit;

    const TColor colours[] = {clRed, clBlue, clBlack, 0x00123456u, clDefault};
    auto randomText = [&] {
        static const char16_t* const parts[] = {u"A",    u"b",  u"3 ", u"\u3042",
                                                u"\r\n", u"\n", u"\r"};
        QString s;
        const std::int64_t n = pick(0, 6);
        for (std::int64_t i = 0; i < n; ++i) {
            const auto k = pick(0, 9);
            s += QString::fromUtf16(parts[k < 4 ? k : (k < 8 ? 0 : k - 4)]);
        }
        return s;
    };

    for (int step = 0; step < 400; ++step) {
        // The state before the step is kept so that the end of the loop can tell whether the step
        // changed anything.
        const std::uint64_t revision = store.Revision();
        const std::u16string textBefore = m.Text;
        const std::vector<TColor> coloursBefore = m.Colours;
        const auto op = pick(0, 99);
        if (op < 30) {
            // A burst of dump lines, now and then ending as a file does.
            const auto lines = pick(1, 12);
            for (std::int64_t i = 0; i < lines; ++i) {
                std::uint8_t bytes[16];
                for (std::uint8_t& b : bytes) {
                    b = static_cast<std::uint8_t>(pick(0, 255));
                }
                // One line in ten is short, with 0 to 15 bytes. Only a full line of 16 is expected
                // to hand its bytes back, hence the null pointer for the model otherwise.
                const int n = pick(0, 9) == 0 ? static_cast<int>(pick(0, 15)) : 16;
                const QString text = DumpText(bytes, n);
                // The model decides first whether the line fits; the store then has to throw
                // exactly when the model refused.
                const bool accepted = m.Add(text, n == 16 ? bytes : nullptr);
                try {
                    store.AddDump(bytes, n);
                    ASSERT_TRUE(accepted) << "step " << step;
                } catch (const EOutOfResources& e) {
                    ASSERT_FALSE(accepted) << "step " << step;
                    EXPECT_EQ(e.Message(), kLimitMessage);
                    // A refused line ends the burst, as it would end a load.
                    break;
                }
            }
        } else if (op < 36) {
            const QString text = randomText();
            const bool accepted = m.Add(text);
            try {
                store.Add(text);
                ASSERT_TRUE(accepted);
            } catch (const EOutOfResources&) {
                ASSERT_FALSE(accepted);
            }
        } else if (op < 56) {
            const TTextPos from{pick(-1, m.Rows()), pick(-1, 52)};
            // One time in three the range is empty, a plain insertion. Otherwise the end is picked
            // on its own and may lie before the start or outside the text.
            const TTextPos to = pick(0, 2) == 0 ? from : TTextPos{pick(-1, m.Rows()), pick(-1, 52)};
            const QString text = randomText();
            ASSERT_EQ(store.Replace(from, to, text), m.Replace(from, to, text)) << "step " << step;
        } else if (op < 70 && m.Count() > 0) {
            // As the comparator colours a line: whole and blue, or cell by cell.
            const auto line = pick(0, m.Count() - 1);
            if (pick(0, 1) == 0) {
                // 48 characters are the 16 cells without the break. After edits, 50 times the line
                // may no longer be that line's start, but both sides get the same position, so the
                // comparison still holds.
                store.SetColour(50 * line, 48, clBlue);
                m.SetColor(50 * line, 48, clBlue);
            } else {
                for (std::int64_t j = 0; j < 16; ++j) {
                    const TColor c = pick(0, 3) == 0 ? clRed : clBlue;
                    store.SetColour(50 * line + 3 * j, 3, c);
                    m.SetColor(50 * line + 3 * j, 3, c);
                }
            }
        } else if (op < 78) {
            // Whole cells over a few lines, as a mask can hold them.
            const std::int64_t start = 3 * pick(0, m.Len() / 3 + 1);
            const std::int64_t length = 3 * pick(0, 40);
            const TColor c = colours[pick(0, 4) == 0 ? 4 : pick(0, 1)];
            store.SetColour(start, length, c);
            m.SetColor(start, length, c);
        } else if (op < 97) {
            // Starts before and after the text and lengths of zero or less are included, to see
            // that they are cut down or ignored as in the model.
            const std::int64_t start = pick(-5, m.Len() + 5);
            const std::int64_t length = pick(-2, 120);
            const TColor c = colours[pick(0, 4)];
            store.SetColour(start, length, c);
            m.SetColor(start, length, c);
        } else {
            store.Clear();
            m.Clear();
        }
        ASSERT_NO_FATAL_FAILURE(ExpectSame(store, m)) << "after step " << step << " op " << op;
        // This is checked in one direction only: a change must raise the revision, but a step
        // without effect may raise it too.
        if (m.Text != textBefore || m.Colours != coloursBefore) {
            ASSERT_GT(store.Revision(), revision) << "step " << step << " op " << op;
        }
        // Keeps the comparison after each step affordable, since it looks at all positions.
        if (m.Len() > 4000) {
            store.Clear();
            m.Clear();
        }
    }
}

// The two small limits make refusals frequent: 900 characters are only 18 full dump lines.
INSTANTIATE_TEST_SUITE_P(PaneStore, PaneStoreDifferential,
                         testing::Values(TSeed{"Seed1", 1, TPaneStore::kDefaultTextLimit},
                                         TSeed{"Seed2", 2, TPaneStore::kDefaultTextLimit},
                                         TSeed{"Seed3", 3, TPaneStore::kDefaultTextLimit},
                                         TSeed{"Seed4", 4, TPaneStore::kDefaultTextLimit},
                                         TSeed{"Seed5Limit900", 5, 900},
                                         TSeed{"Seed6Limit2500", 6, 2500}),
                         TParamName());

// Thousands of lines, so that long runs of equal and of varying line colours, long
// stretches of text lines and edits inside them all occur; checked after every edit.
TEST(PaneStoreLarge, ComparisonColoursSurviveEditsAmongManyLines)
{
    std::mt19937 rng(7);
    const auto pick = RandomPick(rng);
    TPaneStore store;
    TPlainPane m;
    // These short lines come before the dump, so later lines do not start at multiples of 50.
    for (int i = 0; i < 150; ++i) {
        const QString line = QString::number(i);
        store.Add(line);
        m.Add(line);
    }
    std::uint8_t bytes[16];
    for (int i = 0; i < 5000; ++i) {
        for (std::uint8_t& b : bytes) {
            b = static_cast<std::uint8_t>(pick(0, 255));
        }
        store.AddDump(bytes, 16);
        m.Add(DumpText(bytes, 16), bytes);
    }
    // The dump ends with a short line, as that of a file does. It has only five bytes, so the
    // model gets none for it.
    store.AddDump(bytes, 5);
    m.Add(DumpText(bytes, 5));

    // Distinct cell masks on most lines, then stretches of whole blue lines with an
    // occasional differing one, as a comparison leaves them (cells counted from each
    // line's own start, since the text lines before the dump are short).
    for (std::int64_t line = 0; line < m.Count(); ++line) {
        const bool varying = line < 4600 ? pick(0, 9) != 0 : pick(0, 40) == 0;
        const std::int64_t at = m.PositionOf({line, 0});
        if (!varying) {
            // On a short text line, 48 characters run on into the lines below, which are painted
            // over when their own turn comes. The model gets the same calls in the same order, so
            // both end up alike.
            store.SetColour(at, 48, clBlue);
            m.SetColor(at, 48, clBlue);
            continue;
        }
        for (std::int64_t j = 0; j < 16; ++j) {
            const TColor c = pick(0, 2) == 0 ? clRed : clBlue;
            store.SetColour(at + 3 * j, 3, c);
            m.SetColor(at + 3 * j, 3, c);
        }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSame(store, m));

    for (int step = 0; step < 20; ++step) {
        // One edit in five goes to the text lines at the top or the first dump line, which uniform
        // picking among thousands of rows would seldom hit.
        const std::int64_t row = pick(0, 4) == 0 ? pick(0, 150) : pick(0, m.Rows() - 1);
        const TTextPos from{row, pick(0, 50)};
        const TTextPos to{row + pick(0, 3), pick(0, 50)};
        const QString text = pick(0, 2) == 0 ? QStringLiteral("x\r\nyz") : QStringLiteral("q");
        ASSERT_EQ(store.Replace(from, to, text), m.Replace(from, to, text));
        // An edit here removes at most three breaks, so after twenty of them thousands of lines
        // are left and the range stays valid.
        const std::int64_t line = pick(0, m.Count() - 1);
        const std::int64_t at = m.PositionOf({line, 3 * pick(0, 15)});
        store.SetColour(at, 3, clRed);
        m.SetColor(at, 3, clRed);
        ASSERT_NO_FATAL_FAILURE(ExpectSame(store, m)) << "after edit " << step;
    }
}

} // namespace

namespace {

const std::uint8_t kBytes[16] = {0x4D, 0x5A, 0x90, 0x00, 0x03, 0x00, 0x00, 0x00,
                                 0x04, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};

// Each case fills a store up to (or near) its limit, then makes one append that would
// pass it: the line is refused whole and nothing changes.
struct TLimitCase : TNamedCase
{
    std::int64_t Limit;
    // Brings the store up to the state before the refusal; it must not run into the limit itself.
    void (*Fill)(TPaneStore&);
    // Makes exactly one append. Had it made more, an earlier one could succeed and change the
    // state that is compared afterwards.
    void (*Refused)(TPaneStore&);
};

class PaneStoreTextLimit : public testing::TestWithParam<TLimitCase>
{
};

TEST_P(PaneStoreTextLimit, RefusesTheWholeLineAndChangesNothing)
{
    TPaneStore store;
    store.SetTextLimit(GetParam().Limit);
    GetParam().Fill(store);
    // Taken after Fill, so that the comparison covers the refused append alone.
    const std::vector<QString> rows = Rows(store);
    const std::int64_t length = store.TextLength();
    const std::int64_t count = store.Count();
    const std::uint64_t revision = store.Revision();
    try {
        GetParam().Refused(store);
        FAIL() << "the append was accepted";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(e.Message(), kLimitMessage);
    }
    EXPECT_EQ(Rows(store), rows);
    EXPECT_EQ(store.TextLength(), length);
    EXPECT_EQ(store.Count(), count);
    // A refused append must not look like a change to whoever watches the revision.
    EXPECT_EQ(store.Revision(), revision);
}

// Each limit is one character short of what the append needs, or leaves nothing at all.
// ShortDumpLine needs 50 + 15 + 2 = 67 of 66, EmptyDumpLine 50 + 2 = 52 of 51. TextLine is full at
// 8 + 2 = 10. "a\nb" becomes two lines of three characters each, 6 of 5.
INSTANTIATE_TEST_SUITE_P(
    PaneStore, PaneStoreTextLimit,
    testing::Values(
        // Two full lines fill 100 characters exactly; a third does not fit.
        TLimitCase{"DumpLineAfterExactFill", 100,
                   [](TPaneStore& s) {
                       s.AddDump(kBytes, 16);
                       s.AddDump(kBytes, 16);
                   },
                   [](TPaneStore& s) { s.AddDump(kBytes, 16); }},
        // A line of 5 cells needs 17 characters, one more than are left.
        TLimitCase{"ShortDumpLine", 66, [](TPaneStore& s) { s.AddDump(kBytes, 16); },
                   [](TPaneStore& s) { s.AddDump(kBytes, 5); }},
        // Even an empty line needs its break.
        TLimitCase{"EmptyDumpLine", 51, [](TPaneStore& s) { s.AddDump(kBytes, 16); },
                   [](TPaneStore& s) { s.AddDump(kBytes, 0); }},
        TLimitCase{"TextLine", 10, [](TPaneStore& s) { s.Add(QStringLiteral("abcdefgh")); },
                   [](TPaneStore& s) { s.Add(QString()); }},
        // Breaks inside the text count two characters each, as lines of their own.
        TLimitCase{"TextWithBreaks", 5, [](TPaneStore&) {},
                   [](TPaneStore& s) { s.Add(QStringLiteral("a\nb")); }},
        // A typed last row must first be ended with a break, which counts too.
        TLimitCase{"AfterTypedLastRow", 7,
                   [](TPaneStore& s) {
                       // Three characters, 2 to end the row, then "a" with its own break: 3 + 2 +
                       // 1 + 2 = 8, one more than the limit of 7.
                       s.Replace({0, 0}, {0, 0}, QStringLiteral("abc"));
                   },
                   [](TPaneStore& s) { s.Add(QStringLiteral("a")); }},
        TLimitCase{"DumpLineAfterTypedLastRow", 54,
                   [](TPaneStore& s) {
                       // 3 + 2 + 50 = 55, one more than the limit of 54.
                       s.Replace({0, 0}, {0, 0}, QStringLiteral("abc"));
                   },
                   [](TPaneStore& s) { s.AddDump(kBytes, 16); }}),
    TParamName());

TEST(PaneStoreTextLimit, AcceptsAnAppendThatEndsExactlyAtTheLimit)
{
    TPaneStore store;
    // The same text as in AfterTypedLastRow with one character more allowed, so the two together
    // fix the limit as inclusive.
    store.SetTextLimit(8);
    store.Replace({0, 0}, {0, 0}, QStringLiteral("abc"));
    store.Add(QStringLiteral("a")); // "abc" CR LF "a" CR LF
    EXPECT_EQ(store.TextLength(), 8);
    EXPECT_EQ(store.Count(), 2);
}

TEST(PaneStoreTextLimit, RefusedEditReturnsTheEarlierPositionAndChangesNothing)
{
    TPaneStore store;
    store.SetTextLimit(52);
    store.AddDump(kBytes, 16);
    const std::vector<QString> rows = Rows(store);
    // The line takes 50 characters, so three more would make 53 of 52.
    EXPECT_EQ(store.Replace({0, 40}, {0, 40}, QStringLiteral("abc")), (TTextPos{0, 40}));
    // Reversed positions: five characters go and eight come, again 53. The result is column 40,
    // the earlier of the two, although it was passed second.
    EXPECT_EQ(store.Replace({0, 45}, {0, 40}, QStringLiteral("abcdefgh")), (TTextPos{0, 40}));
    EXPECT_EQ(Rows(store), rows);
    // The refused edits must not have turned the dump line into plain text.
    ASSERT_NE(store.DumpBytes(0), nullptr);
    // Shrinking the text is always allowed, even below a limit that was lowered.
    store.SetTextLimit(10);
    // 47 characters are still far above the limit of 10, but the edit shortens the text and is
    // therefore accepted.
    EXPECT_EQ(store.Replace({0, 0}, {0, 3}, QString()), (TTextPos{0, 0}));
    EXPECT_EQ(store.TextLength(), 47);
}

// A file of `Size` bytes loaded as the loader reads it: 16 bytes a read until fewer
// remain, then the rest, and one more (empty) read after a read of 15.
struct TEnding : TNamedCase
{
    int Size;
    // The expected lines, with the short or empty one that ends the load counted in.
    std::int64_t Lines;
};

class PaneStoreDumpPath : public testing::TestWithParam<TEnding>
{
};

TEST_P(PaneStoreDumpPath, GivesWhatTheTextPathGives)
{
    std::vector<std::uint8_t> file(static_cast<std::size_t>(GetParam().Size));
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
    }
    TPaneStore dump;
    TPaneStore text;
    std::size_t at = 0;
    int n = 0;
    do {
        n = static_cast<int>(std::min<std::size_t>(16, file.size() - at));
        dump.AddDump(file.data() + at, n);
        text.Add(DumpText(file.data() + at, n));
        at += static_cast<std::size_t>(n);
    } while (n >= 15);

    ASSERT_EQ(dump.Count(), GetParam().Lines);
    ASSERT_EQ(text.Count(), GetParam().Lines);
    ASSERT_EQ(Rows(dump), Rows(text));
    ASSERT_EQ(dump.TextLength(), text.TextLength());
    for (std::int64_t i = 0; i < dump.Count(); ++i) {
        EXPECT_EQ(dump.DumpBytes(i) != nullptr, 16 * (i + 1) <= GetParam().Size) << "line " << i;
        EXPECT_EQ(text.DumpBytes(i), nullptr);
    }
    // Every line gives back the bytes it was made of, the lines that end the dump too (a
    // line of 15 bytes and the empty line after it): together, the file.
    std::vector<std::uint8_t> back;
    for (std::int64_t i = 0; i < dump.Count(); ++i) {
        std::uint8_t line[16];
        if (const std::uint8_t* bytes = dump.DumpBytes(i)) {
            back.insert(back.end(), bytes, bytes + 16);
        } else if (const int k = dump.ShortDumpBytes(i, line); k >= 0) {
            back.insert(back.end(), line, line + k);
        } else {
            ADD_FAILURE() << "line " << i << " gives no bytes";
        }
    }
    EXPECT_EQ(back, file);

    // Coloured as a comparison does it: every third line whole and blue, the others
    // cell by cell (positions assume 50 characters a line).
    for (std::int64_t i = 0; i < dump.Count(); ++i) {
        for (TPaneStore* s : {&dump, &text}) {
            if (i % 3 == 0) {
                s->SetColour(50 * i, 48, clBlue);
            } else {
                for (int j = 0; j < 16; ++j) {
                    s->SetColour(50 * i + 3 * j, 3, (i + j) % 5 == 0 ? clRed : clBlue);
                }
            }
        }
    }
    std::vector<TColourSpan> a;
    std::vector<TColourSpan> b;
    for (std::int64_t r = 0; r < dump.RowCount(); ++r) {
        dump.RowColours(r, a);
        text.RowColours(r, b);
        ASSERT_EQ(a, b) << "row " << r;
        if (r % 3 == 0 && dump.RowLength(r) > 0) {
            ASSERT_EQ(a, (std::vector<TColourSpan>{{0, dump.RowLength(r), clBlue}})) << "row " << r;
        }
    }
    for (std::int64_t p = 0; p < dump.TextLength(); ++p) {
        ASSERT_EQ(dump.ColourAt(p), text.ColourAt(p)) << "position " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(PaneStore, PaneStoreDumpPath,
                         testing::Values(TEnding{"Empty", 0, 1}, TEnding{"Bytes14", 14, 1},
                                         TEnding{"Bytes15", 15, 2}, TEnding{"Bytes16", 16, 2},
                                         TEnding{"Bytes17", 17, 2}, TEnding{"Bytes31", 31, 3},
                                         TEnding{"Bytes16385", 16385, 1025}),
                         TParamName());

// The colour state of many lines as a comparison leaves them stays small: equal lines
// share one run, distinct masks take about four bytes a line.
TEST(PaneStoreMemory, DumpAndColoursStayCompact)
{
    constexpr std::int64_t kLines = 200000;
    auto load = [](TPaneStore& s) {
        std::uint8_t bytes[16] = {};
        for (std::int64_t i = 0; i < kLines; ++i) {
            // Only the first byte changes, so neighbouring lines differ while the content stays
            // simple to make.
            bytes[0] = static_cast<std::uint8_t>(i);
            s.AddDump(bytes, 16);
        }
    };
    TPaneStore blue;
    load(blue);
    const std::int64_t dumpBytes = kLines * 16;
    const std::int64_t loaded = blue.MemoryUsage();
    // The bytes come to 3200000; beyond them, 2 percent and 1 MiB are allowed for everything else
    // the store keeps.
    EXPECT_LE(loaded, dumpBytes * 102 / 100 + (1 << 20));
    for (std::int64_t i = 0; i < kLines; ++i) {
        blue.SetColour(50 * i, 48, clBlue);
    }
    // 4096 bytes for 200000 lines is far below one byte a line, so equal lines cannot each hold a
    // colour state of their own.
    EXPECT_LE(blue.MemoryUsage() - loaded, 4096);

    TPaneStore masks;
    load(masks);
    for (std::int64_t i = 0; i < kLines; ++i) {
        for (int j = 0; j < 16; ++j) {
            // The low 16 bits of the line number are the pattern, a set bit making the cell red,
            // so no two neighbouring lines share a mask.
            masks.SetColour(50 * i + 3 * j, 3, ((i >> j) & 1) ? clRed : clBlue);
        }
    }
    // The loaded size is taken from the other store, which was filled with the same lines. The
    // bound is 4.5 bytes a line, 900000 in all.
    EXPECT_LE(masks.MemoryUsage() - loaded, kLines * 9 / 2);
    std::vector<TColourSpan> spans;
    masks.RowColours(5, spans); // cells 0 and 2 red, the rest blue
    EXPECT_EQ(spans, (std::vector<TColourSpan>{
                         {0, 3, clRed}, {3, 3, clBlue}, {6, 3, clRed}, {9, 39, clBlue}}));
}

// The first column of a colour, read from a row's mask or from its spans, as its
// painted spans show it.
TEST(PaneStore, FirstColumnInAColourOnMaskAndSpanRows)
{
    TPaneStore store;
    for (int i = 0; i < 3; ++i) {
        store.AddDump(kBytes, 16);
    }
    store.AddDump(kBytes, 5); // a short line: five cells, 15 characters
    TCellMask mask = TCellMask::Whole(clBlue);
    // Cell 7 starts at column 3 * 7 = 21, which is the first red column expected for row 0; the
    // red cell 12 further right must not be reported instead.
    mask.Set(7, 8, clRed);
    mask.Set(12, 13, clRed);
    store.SetCellMask(0, mask);
    store.SetColour(50 * 1 + 4, 5, clRed); // not whole cells: the row keeps spans
    store.SetColour(50 * 1 + 20, 3, clRed);
    // Three full lines come before the short one, so it starts at 150. Its second cell becomes red
    // at column 3 and its last one blue at column 12.
    store.SetColour(50 * 3 + 3, 3, clRed);
    store.SetColour(50 * 3 + 12, 3, clBlue);

    struct TCase
    {
        std::int64_t Row;
        TColor Colour;
        // The first column in that colour, or -1 if the row has none or does not exist.
        std::int64_t Column;
    };
    const TCase cases[] = {
        {0, clRed, 21},  {0, clBlue, 0},  {0, 0x0000FF00u, -1}, {0, clDefault, -1},
        {1, clRed, 4},   {1, clBlue, -1}, {2, clRed, -1},       {3, clRed, 3},
        {3, clBlue, 12}, {-1, clRed, -1}, {4, clRed, -1},       {99, clRed, -1},
    };
    std::vector<TColourSpan> spans;
    for (const TCase& c : cases) {
        EXPECT_EQ(store.FirstColumnIn(c.Row, c.Colour), c.Column)
            << "row " << c.Row << " colour " << c.Colour;
        store.RowColours(c.Row, spans);
        const auto painted = std::find_if(
            spans.begin(), spans.end(), [&](const TColourSpan& s) { return s.Color == c.Colour; });
        // The same answer is worked out from the painted spans, which keeps the direct lookup and
        // the painting from drifting apart.
        EXPECT_EQ(painted == spans.end() ? -1 : painted->Start, c.Column) << "row " << c.Row;
    }
}

TEST(PaneStore, ClearEmptiesTextAndColoursAndKeepsTheLimit)
{
    TPaneStore store;
    store.SetTextLimit(1000);
    store.AddDump(kBytes, 16);
    store.SetColour(0, 48, clRed);
    // Typed into the last row, so that Clear also has a row without a break to remove.
    store.Replace({1, 0}, {1, 0}, QStringLiteral("tail"));
    store.Clear();
    EXPECT_EQ(store.Count(), 0);
    // An empty store has no line but still one row, the empty last one.
    EXPECT_EQ(store.RowCount(), 1);
    EXPECT_EQ(store.TextLength(), 0);
    EXPECT_EQ(store.TextLimit(), 1000);
    EXPECT_EQ(store.RowText(0), QString());
    // The new line takes the positions that were red before, so a colour left over from the old
    // text would show here.
    store.AddDump(kBytes, 16);
    std::vector<TColourSpan> spans;
    store.RowColours(0, spans);
    EXPECT_TRUE(spans.empty());
    EXPECT_EQ(store.Line(0), QStringLiteral("4D 5A 90 00 03 00 00 00 04 00 00 00 FF FF 00 00 "));
}

} // namespace
