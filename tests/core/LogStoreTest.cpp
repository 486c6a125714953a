/*
 * Holds a log store against a plain model that keeps its rows as finished strings, and against
 * texts written out by hand. Record and Entry make the same append on both sides, Replace is
 * called on both with the same arguments, and SameRows then compares the rows. Both sides must get
 * the same steps in the same order, or a later comparison fails for a reason that lies in the
 * test. Other tests look at what row texts alone cannot show: memory use, the revision counter,
 * the change callback, and whether a row is still a record or has become text.
 */
#include "LogStore.h"

#include "NamedCase.h"
#include "PlainLog.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <ostream>
#include <random>
#include <vector>

// Failures show the text, not its code units.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString Q(const char16_t* s)
{
    return QString::fromUtf16(s);
}


// The counts are compared first, so the loop reads only rows that both sides have. It stops at the
// first row that differs, and returns a result instead of asserting, so that a caller can choose
// EXPECT or ASSERT and add its own context, such as the operation's number.
testing::AssertionResult SameRows(const TLogStore& store, const TPlainLog& plain)
{
    if (store.RowCount() != static_cast<std::int64_t>(plain.Rows.size())) {
        return testing::AssertionFailure()
               << "rows " << store.RowCount() << ", expected " << plain.Rows.size();
    }
    for (std::size_t r = 0; r < plain.Rows.size(); ++r) {
        const QString got = store.RowText(static_cast<std::int64_t>(r));
        if (got != plain.Rows[r]) {
            return testing::AssertionFailure()
                   << "row " << r << ": \"" << got.toStdString() << "\", expected \""
                   << plain.Rows[r].toStdString() << "\"";
        }
    }
    return testing::AssertionSuccess();
}

// Appends a record to both.
void Record(TLogStore& store, TPlainLog& plain, const TLogStamp& stamp, TLogKind kind,
            std::int64_t line)
{
    store.AppendRecord(stamp, kind, line);
    // The expected text is put together with PlainMessage and not with TLogStore::MessageText, so
    // a mistake in the store's own wording does not slip into the model as well.
    plain.Add(StampText(stamp) + PlainMessage(kind, line));
}

void Entry(TLogStore& store, TPlainLog& plain, const TLogStamp& stamp, const QString& message)
{
    store.Append(stamp, message);
    plain.Add(StampText(stamp) + message);
}

// Month, day, hour, minute and second are all single digits, so the expected texts also show that
// the stamp is written without leading zeros.
const TLogStamp kStamp{2010, 3, 5, 9, 7, 2};

TEST(LogStore, NewStoreIsHeadingAndEmptyLastRow)
{
    TLogStore store;
    EXPECT_EQ(store.RowCount(), 2);
    EXPECT_EQ(store.RowText(0), PlainHeading());
    EXPECT_EQ(store.RowText(1), QString());
    // Rows 2 and -1 do not exist, yet they read as an empty string just like the existing row 1.
    // Only RowCount tells an empty row from a missing one.
    EXPECT_EQ(store.RowText(2), QString());
    EXPECT_EQ(store.RowText(-1), QString());
}

TEST(LogStore, EntryTextIsStampAndMessage)
{
    const struct
    {
        const char* Name;
        TLogKind Kind;
        std::int64_t Line;
        const char16_t* Text;
    } records[] = {
        {"start", TLogKind::CompareStart, 0, u"2010年3月5日 9時7分2秒 比較を開始します。"},
        {"differ", TLogKind::LineDiffer, 1,
         u"2010年3月5日 9時7分2秒 不一致です。 アドレス(hex)000010-000020"},
        {"agree", TLogKind::LineAgree, 0x10000,
         u"2010年3月5日 9時7分2秒 一致しています。 アドレス(Hex)100000-100010"},
        {"agree past 2^32 lines", TLogKind::LineAgree, std::int64_t{1} << 32,
         u"2010年3月5日 9時7分2秒 一致しています。 アドレス(Hex)1000000000-1000000010"},
        {"end", TLogKind::CompareEnd, 0, u"2010年3月5日 9時7分2秒 比較終了しました。"},
        {"cancel", TLogKind::Cancelled, 0,
         u"2010年3月5日 9時7分2秒 操作はユーザーにより取り消されました。"},
    };
    for (const auto& c : records) {
        SCOPED_TRACE(c.Name);
        TLogStore store;
        store.AppendRecord(kStamp, c.Kind, c.Line);
        // The heading, the record and the empty last row make three.
        EXPECT_EQ(store.RowCount(), 3);
        EXPECT_EQ(store.RowText(0), PlainHeading());
        EXPECT_EQ(store.RowText(1), Q(c.Text));
        EXPECT_EQ(store.RowText(2), QString());
        EXPECT_EQ(StampText(kStamp) + TLogStore::MessageText(c.Kind, c.Line), Q(c.Text));
    }

    const struct
    {
        const char* Name;
        const char16_t* Message;
        // The rows expected between the heading and the empty last row.
        std::vector<const char16_t*> Rows;
    } entries[] = {
        {"file name with space",
         u"ファイルを/tmp/a b.binに設定しました。",
         {u"2010年3月5日 9時7分2秒 ファイルを/tmp/a b.binに設定しました。"}},
        {"empty message", u"", {u"2010年3月5日 9時7分2秒 "}},
        {"breaks make rows",
         u"a\r\nb\nc\rd\n",
         {u"2010年3月5日 9時7分2秒 a", u"b", u"c", u"d", u""}},
    };
    for (const auto& c : entries) {
        SCOPED_TRACE(c.Name);
        TLogStore store;
        store.Append(kStamp, Q(c.Message));
        // CR LF, LF and CR each count as one break. "a\r\nb\nc\rd\n" has four breaks and so gives
        // five rows, the fifth empty; with the heading and the last row that makes seven.
        ASSERT_EQ(store.RowCount(), static_cast<std::int64_t>(c.Rows.size()) + 2);
        for (std::size_t i = 0; i < c.Rows.size(); ++i) {
            EXPECT_EQ(store.RowText(static_cast<std::int64_t>(i) + 1), Q(c.Rows[i]));
        }
        EXPECT_EQ(store.RowText(store.RowCount() - 1), QString());
    }
}

// A stamp whose key names another second (a leap second) keeps its own text.
TEST(LogStore, LeapSecondStampKeepsItsText)
{
    TLogStore store;
    store.AppendRecord({2016, 12, 31, 23, 59, 60}, TLogKind::LineAgree, 0);
    // The second record has the same kind and the next line number, so only the stamp can keep the
    // two apart. Were they joined into one run, one of them would show the other's time.
    store.AppendRecord({2017, 1, 1, 0, 0, 0}, TLogKind::LineAgree, 1);
    EXPECT_EQ(store.RowText(1),
              Q(u"2016年12月31日 23時59分60秒 一致しています。 アドレス(Hex)000000-000010"));
    EXPECT_EQ(store.RowText(2),
              Q(u"2017年1月1日 0時0分0秒 一致しています。 アドレス(Hex)000010-000020"));
}

// Runs that break where the second, the kind or the line sequence changes; the
// seconds cross a minute, an hour, a day and a year.
TEST(LogStore, RunsBreakAtSecondKindAndLineGaps)
{
    TLogStore store;
    TPlainLog plain;
    // Two seconds before the year ends: the four rounds below fall on 23:59:58, 23:59:59, 0:00:00
    // and 0:00:01.
    std::int64_t key = TLogStamp{2023, 12, 31, 23, 59, 58}.Key();
    std::int64_t line = 0;
    for (int second = 0; second < 4; ++second, ++key) {
        for (int i = 0; i < 300; ++i) {
            Record(store, plain, TLogStamp::FromKey(key), TLogKind::LineAgree, line++);
        }
        Record(store, plain, TLogStamp::FromKey(key), TLogKind::LineDiffer, line++);
        // The argument is the raised value, and line is not moved on afterwards. In the first
        // second the agreeing records are 0 to 299 and the differing ones 300 and 303, which
        // leaves a gap inside one kind; the next second then starts with 303 again under the other
        // kind.
        Record(store, plain, TLogStamp::FromKey(key), TLogKind::LineDiffer, line += 2);
    }
    EXPECT_TRUE(SameRows(store, plain));
}

TEST(LogStore, ConsecutiveRecordsShareOneRun)
{
    TLogStore store;
    store.AppendRecord(kStamp, TLogKind::LineAgree, 0);
    // Measured after the first record, when its run already exists, so that any growth seen later
    // comes from the records that follow.
    const std::int64_t before = store.MemoryUsage();
    for (std::int64_t line = 1; line < 100000; ++line) {
        store.AppendRecord(kStamp, TLogKind::LineAgree, line);
    }
    // Exact equality is meant: 99999 further records that continue the run must add nothing to the
    // figure.
    EXPECT_EQ(store.MemoryUsage(), before);
    EXPECT_EQ(store.RowCount(), 100002);
    EXPECT_EQ(store.RowText(100000), StampText(kStamp) + PlainMessage(TLogKind::LineAgree, 99999));
}

// Records are read back as records; text is none, even an edited record that still reads
// like one.
TEST(LogStore, RecordAtGivesTheRecordOfARowAndNothingForText)
{
    TLogStore store;
    store.Append(kStamp, QStringLiteral("ファイル a を読み込みます。"));
    store.AppendRecords(kStamp, TLogKind::LineDiffer, 40, 3);
    store.AppendRecord(kStamp, TLogKind::Cancelled);
    // Turns the optional record into a pair that can be compared directly, with (-1, -1) standing
    // for "no record here".
    const auto at = [&](std::int64_t row) {
        const std::optional<TLogRecord> r = store.RecordAt(row);
        return r ? std::pair{static_cast<int>(r->Kind), r->Line} : std::pair{-1, std::int64_t{-1}};
    };
    const auto differ = static_cast<int>(TLogKind::LineDiffer);
    EXPECT_EQ(at(0), std::pair(-1, std::int64_t{-1})) << "the heading";
    EXPECT_EQ(at(1), std::pair(-1, std::int64_t{-1})) << "a text entry";
    EXPECT_EQ(at(2), std::pair(differ, std::int64_t{40}));
    EXPECT_EQ(at(4), std::pair(differ, std::int64_t{42})) << "inside a run";
    EXPECT_EQ(at(5), std::pair(static_cast<int>(TLogKind::Cancelled), std::int64_t{0}));
    EXPECT_EQ(at(6), std::pair(-1, std::int64_t{-1})) << "the last row";

    // Deleting the stamp's first character and typing it again leaves the same text, but
    // as text.
    const QString first = store.RowText(3).left(1);
    // Row 3 is the middle of the run on rows 2 to 4, so the edit has to split the run and leave
    // the record on either side as it was.
    store.Replace({3, 0}, {3, 1}, QString());
    store.Replace({3, 0}, {3, 0}, first);
    EXPECT_EQ(store.RowText(3), StampText(kStamp) + PlainMessage(TLogKind::LineDiffer, 41));
    EXPECT_EQ(at(3), std::pair(-1, std::int64_t{-1}));
    EXPECT_EQ(at(4), std::pair(differ, std::int64_t{42})) << "the run's rest stays records";
}

// Text typed into the last row stays a row of its own; the next entry goes below it,
// and a run does not reach across it.
TEST(LogStore, EntryAfterTypedLastRow)
{
    TLogStore store;
    TPlainLog plain;
    Record(store, plain, kStamp, TLogKind::LineAgree, 0);
    const TTextPos end{store.RowCount() - 1, 0};
    // The result is the position just after the inserted text: row 2, column 4.
    EXPECT_EQ(store.Replace(end, end, QStringLiteral("memo")), (TTextPos{2, 4}));
    plain.Replace(end, end, QStringLiteral("memo"));
    Record(store, plain, kStamp, TLogKind::LineAgree, 1);
    Entry(store, plain, kStamp, QStringLiteral("x"));
    ASSERT_TRUE(SameRows(store, plain));
    EXPECT_EQ(store.RowText(2), QStringLiteral("memo"));
    EXPECT_EQ(store.RowText(0), PlainHeading());
}

struct TEditCase : TNamedCase
{
    // The two positions may be in reverse order or lie outside the text; they go to the store and
    // the model unchanged, so both have to order and clamp them alike.
    TTextPos From;
    TTextPos To;
    const char16_t* Text;
};

class LogStoreEdit : public testing::TestWithParam<TEditCase>
{
};

// A fixture of a heading, a plain entry, a run of 10 and a run of 2 records, and
// "tail" typed in the last row: rows 0 to 13, row 14 the last.
TEST_P(LogStoreEdit, MatchesPlainModel)
{
    const TEditCase& c = GetParam();
    TLogStore store;
    TPlainLog plain;
    Entry(store, plain, kStamp, QStringLiteral("file"));
    // Row 0 is the heading and row 1 the entry, so these records take rows 2 to 11 and the two
    // differing ones rows 12 and 13. The positions in the cases below rely on this.
    for (int line = 0; line < 10; ++line) {
        Record(store, plain, kStamp, TLogKind::LineAgree, line);
    }
    Record(store, plain, kStamp, TLogKind::LineDiffer, 10);
    Record(store, plain, kStamp, TLogKind::LineDiffer, 11);
    store.Replace({14, 0}, {14, 0}, QStringLiteral("tail"));
    plain.Replace({14, 0}, {14, 0}, QStringLiteral("tail"));
    ASSERT_TRUE(SameRows(store, plain));

    const std::uint64_t revision = store.Revision();
    const QString text = Q(c.Text);
    EXPECT_EQ(store.Replace(c.From, c.To, text), plain.Replace(c.From, c.To, text));
    EXPECT_TRUE(SameRows(store, plain));
    EXPECT_GT(store.Revision(), revision);

    // Entries still land below whatever the edit left.
    Record(store, plain, kStamp, TLogKind::LineAgree, 5);
    Record(store, plain, kStamp, TLogKind::LineAgree, 6);
    EXPECT_TRUE(SameRows(store, plain));
}

// Column 1000 lies past the end of its row and is clamped to it, so a range from there to column 0
// of the next row deletes just the break and joins the two rows. Columns 30 and 2 in
// RunEndToNextRun cut into the last row of one run and the first of the next, while WholeRunRows
// removes exactly the ten rows of the first run.
INSTANTIATE_TEST_SUITE_P(
    LogStore, LogStoreEdit,
    testing::Values(TEditCase{"InsideRun", {5, 3}, {5, 8}, u"X"},
                    TEditCase{"InsertAtRunRowStart", {2, 0}, {2, 0}, u"前"},
                    TEditCase{"AcrossRowsOfRun", {4, 10}, {8, 20}, u""},
                    TEditCase{"BreaksSplitRunRow", {6, 5}, {6, 5}, u"a\r\nb\nc\rd"},
                    TEditCase{"RunEndToNextRun", {11, 30}, {12, 2}, u"+"},
                    TEditCase{"WholeRunRows", {2, 0}, {12, 0}, u""},
                    TEditCase{"JoinHeadingWithEntry", {0, 1000}, {1, 0}, u""},
                    TEditCase{"JoinLastLineWithTail", {13, 1000}, {14, 0}, u""},
                    TEditCase{"ReversedPositions", {9, 4}, {3, 7}, u"rev"},
                    TEditCase{"PastTheEndClamps", {12, -5}, {99, 99}, u"end\n"},
                    TEditCase{"TypingInTail", {14, 4}, {14, 4}, u"ed\r\n"},
                    TEditCase{"EverythingDeleted", {0, 0}, {99, 0}, u""}),
    TParamName());

TEST(LogStore, EveryChangeTouches)
{
    TLogStore store;
    int notified = 0;
    store.SetOnChanged([&] { ++notified; });
    std::uint64_t revision = store.Revision();
    store.AppendRecord(kStamp, TLogKind::CompareStart);
    EXPECT_GT(store.Revision(), revision);
    revision = store.Revision();
    // A record equal to the one before still adds a row, so it has to count as a change.
    store.AppendRecord(kStamp, TLogKind::CompareStart);
    EXPECT_GT(store.Revision(), revision);
    revision = store.Revision();
    store.Append(kStamp, QString());
    EXPECT_GT(store.Revision(), revision);
    revision = store.Revision();
    store.Replace({1, 0}, {1, 1}, QString());
    EXPECT_GT(store.Revision(), revision);
    // The four changes so far made one call, so a listener cannot count changes by its calls; the
    // revision is what tells them apart.
    EXPECT_EQ(notified, 1);
    revision = store.Revision();
    // Nothing is removed and nothing inserted, so the revision must stay as it is.
    store.Replace({1, 2}, {1, 2}, QString());
    EXPECT_EQ(store.Revision(), revision);
}

// Random records, plain entries and edits against the plain model. Lines mostly run
// on, sometimes jump (also past what a 32-bit offset holds); the clock mostly stays
// in its second, sometimes ticks, sometimes jumps to the end of a day or a month.
TEST(LogStore, SeededAgainstPlainModel)
{
    // The seed is fixed, so the operation number in a failure message leads to the same state on
    // the next run.
    std::mt19937_64 rng(67108864);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    TLogStore store;
    TPlainLog plain;
    // 2024 is a leap year, so three ticks from here lead to February 29.
    std::int64_t key = TLogStamp{2024, 2, 28, 23, 59, 57}.Key();
    std::int64_t line = 0;
    const char16_t* const pieces[] = {u"a", u"日本", u"\r\n", u"\n", u"\r", u" ", u""};
    auto randomText = [&] {
        QString s;
        for (int n = pick(4); n > 0; --n) {
            s += Q(pieces[pick(7)]);
        }
        return s;
    };
    // Edits leave the heading alone, so that it must still be row 0 at the end.
    auto randomPos = [&] {
        const auto rows = static_cast<int>(plain.Rows.size());
        // Row 0 is never picked; one time in fifty the row lies just past the last one. pick needs
        // a positive bound, which holds because no edit starts above row 1, so at least two rows
        // remain.
        const std::int64_t row = pick(50) == 0 ? rows : 1 + pick(rows - 1);
        const std::int64_t len = row < rows ? plain.Rows[row].size() : 0;
        // Gives columns from -1 to one past the row's end, so clamping is tried on both sides.
        return TTextPos{row, static_cast<std::int64_t>(pick(static_cast<int>(len) + 3)) - 1};
    };

    for (int op = 0; op < 30000; ++op) {
        const int r = pick(100);
        if (r < 82) {
            const int t = pick(100);
            if (t < 10) {
                ++key;
            } else if (t < 11) {
                // Moves to the last second of the day and then on by 0 to 30 whole days. At
                // 23:59:57 the remainder is 86397, so 86400 - 86397 - 1 adds 2 and gives 23:59:59;
                // the next tick crosses midnight.
                key += 86400 - key % 86400 - 1 + 86400 * pick(31);
            }
            const int l = pick(100);
            line = l < 90   ? line + 1
                   : l < 95 ? pick(1000)
                   : l < 97 ? 0
                            : line + (std::int64_t{1} << 33);
            const int k = pick(100);
            // Two kinds make up most of the records so that long runs form; one time in ten any of
            // the values 0 to 4 is taken.
            const TLogKind kind = k < 55   ? TLogKind::LineAgree
                                  : k < 90 ? TLogKind::LineDiffer
                                           : static_cast<TLogKind>(pick(5));
            Record(store, plain, TLogStamp::FromKey(key), kind, line);
        } else if (r < 90) {
            Entry(store, plain, TLogStamp::FromKey(key), randomText());
        } else {
            const TTextPos from = randomPos();
            TTextPos to = from;
            to.Row += pick(50) == 0 ? pick(100) : pick(3);
            // Shifts the column by -10 to 29, so within one row the end can fall before the start
            // or outside the row.
            to.Column += pick(40) - 10;
            const QString text = randomText();
            ASSERT_EQ(store.Replace(from, to, text), plain.Replace(from, to, text)) << "op " << op;
        }
        // Comparing reads all rows, too slow to do after each operation. The last check comes at
        // operation 29999 and so covers the final state.
        if (op % 1000 == 999) {
            ASSERT_TRUE(SameRows(store, plain)) << "op " << op;
        }
    }
    EXPECT_EQ(store.RowText(0), PlainHeading());
    // Makes sure the edits did not eat most of the log, which would leave the comparisons with
    // little to look at.
    EXPECT_GT(store.RowCount(), 5000);
}

} // namespace
