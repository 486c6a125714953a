/*
 * Loads byte arrays into the two panes, which starts the comparison once both hold a file, and
 * checks what the user then sees: the right pane's cell colours, the log entries and the verdict
 * in the status bar. One set of cases states the expected results by hand. Another runs each pair
 * twice, with and without what the load had already found out, and demands the same picture. The
 * remaining tests stop a run, edit a pane or change a file between runs. All work through the
 * global forms and Application, so a test that changes the pump settings has to put them back.
 */
#include "Application.h"
#include "DumpFormat.h"
#include "FileBytes.h"
#include "FormsFixture.h"
#include "NamedCase.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "TestFiles.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace {

const QString kMatch = QStringLiteral("２つのファイルは一致しています。");
const QString kMismatch = QStringLiteral("２つのファイルは不一致です。");

QString Agree(const char* range)
{
    return QStringLiteral("一致しています。 アドレス(Hex)") + QLatin1String(range);
}
// The label is written "hex" here and "Hex" in Agree; the entries are compared letter for letter,
// so the two must stay different.
QString Differ(const char* range)
{
    return QStringLiteral("不一致です。 アドレス(hex)") + QLatin1String(range);
}

// The colour of every cell the right pane's line holds: B blue, R red, - none.
QString CellColours(const TPaneStore& pane, std::int64_t line)
{
    QString out;
    const std::int64_t start = pane.PositionOfRowColumn({line, 0});
    // A cell takes three characters, the two digits of a byte and the blank after them. A line of
    // 8 bytes gives 8 cells, an empty line none.
    const std::int64_t cells = pane.Line(line).size() / 3;
    for (std::int64_t j = 0; j < cells; ++j) {
        // The first character stands for the cell, and the loop below demands the same colour of
        // the other two, so a cell coloured in part is a failure.
        const TColor c = pane.ColourAt(start + 3 * j);
        for (int k = 1; k < 3; ++k) {
            EXPECT_EQ(pane.ColourAt(start + 3 * j + k), c) << "cell " << j << " of line " << line;
        }
        // Any other colour becomes a question mark, which none of the expected strings contains.
        out += c == clBlue ? u'B' : c == clRed ? u'R' : c == clDefault ? u'-' : u'?';
    }
    return out;
}

// One pair of files with the full expected result.
struct TComparison : TNamedCase
{
    QByteArray Left;
    QByteArray Right;
    // An entry for each line of the left pane, whatever the right pane holds: 20 bytes against 40
    // give two entries, 40 against 20 give three.
    QStringList Entries;      // between the start and the end entries
    // Includes the empty line that follows a file of whole lines: 32 bytes need three strings, the
    // last one empty.
    QStringList RightColours; // per right-pane line
    bool Match;
};

// Takes the array by value, so that a shared constant such as k40 is not changed.
QByteArray With(QByteArray bytes, int at, char value)
{
    bytes[at] = value;
    return bytes;
}

// 40 bytes make two full lines and one of 8 bytes, so the cases meet both kinds.
const QByteArray k40 = PatternBytes(40, 3);
const QString kAllBlue = QString(16, u'B');
const QString kAllRed = QString(16, u'R');

class Comparisons : public FormsFixture, public testing::WithParamInterface<TComparison>
{
};

TEST_P(Comparisons, ColourLogAndVerdict)
{
    const TComparison& c = GetParam();
    Load(1, c.Left);
    Load(2, c.Right);
    ASSERT_TRUE(RecordedErrors().isEmpty());

    QStringList expected = c.Entries;
    expected.prepend(QStringLiteral("比較を開始します。"));
    expected.append(QStringLiteral("比較終了しました。"));
    QStringList log = LogMessages();
    // Guards the cut below: the first two entries are about the files and come before the
    // comparison's own.
    ASSERT_GE(log.size(), 2);
    log = log.mid(2); // the two file entries
    EXPECT_EQ(log, expected);

    const TPaneStore& right = Form1->RichEdit2->Store();
    // Has to hold before the loop, which reads one line of the pane for each expected string.
    ASSERT_EQ(right.Count(), c.RightColours.size());
    for (qsizetype i = 0; i < c.RightColours.size(); ++i) {
        EXPECT_EQ(CellColours(right, i), c.RightColours[i]) << "right line " << i;
    }
    EXPECT_EQ(FilesMatch, c.Match);
    EXPECT_EQ(Panel(0), c.Match ? kMatch : kMismatch);
    // Form3 shows the progress and Form1 is disabled meanwhile; both must be back to normal after
    // the run.
    EXPECT_FALSE(Form3->Showing());
    EXPECT_TRUE(Form1->Enabled());
    // The left pane is only read.
    const TPaneStore& left = Form1->RichEdit1->Store();
    for (std::int64_t i = 0; i < left.Count(); ++i) {
        EXPECT_EQ(left.ColourAt(left.PositionOfRowColumn({i, 0})), clDefault);
    }
}

// Offset 0x15 is cell 5 of the second line, hence five B before the R. With 20 bytes on the left,
// the second line has 4 cells to agree with and 12 without a partner, which are red; the third
// right line is past the left pane's end and keeps the default colour.
INSTANTIATE_TEST_SUITE_P(
    Cases, Comparisons,
    testing::Values(
        TComparison{"Identical40",
                    k40,
                    k40,
                    {Agree("000000-000010"), Agree("000010-000020"), Agree("000020-000030")},
                    {kAllBlue, kAllBlue, QString(8, u'B')},
                    true},
        TComparison{"DifferenceAt0x15",
                    k40,
                    With(k40, 0x15, static_cast<char>(k40[0x15] ^ 0x5A)),
                    {Agree("000000-000010"), Differ("000010-000020"), Agree("000020-000030")},
                    {kAllBlue, QStringLiteral("BBBBBRBBBBBBBBBB"), QString(8, u'B')},
                    false},
        TComparison{"Left20Right40",
                    k40.left(20),
                    k40,
                    {Agree("000000-000010"), Differ("000010-000020")},
                    {kAllBlue, QStringLiteral("BBBBRRRRRRRRRRRR"), QString(8, u'-')},
                    false},
        TComparison{"Left40Right20",
                    k40,
                    k40.left(20),
                    {Agree("000000-000010"), Differ("000010-000020"), Differ("000020-000030")},
                    {kAllBlue, QStringLiteral("BBBB")},
                    false},
        TComparison{"Identical32",
                    PatternBytes(32, 4),
                    PatternBytes(32, 4),
                    {Agree("000000-000010"), Agree("000010-000020"), Agree("000020-000030")},
                    {kAllBlue, kAllBlue, QString()},
                    true},
        TComparison{"Left32Right48",
                    PatternBytes(48, 4).left(32),
                    PatternBytes(48, 4),
                    {Agree("000000-000010"), Agree("000010-000020"), Differ("000020-000030")},
                    {kAllBlue, kAllBlue, kAllRed, QString()},
                    false},
        TComparison{
            "TwoEmpty", QByteArray(), QByteArray(), {Agree("000000-000010")}, {QString()}, true},
        TComparison{"EmptyAgainst16",
                    QByteArray(),
                    PatternBytes(16, 5),
                    {Differ("000000-000010")},
                    {kAllRed, QString()},
                    false}),
    TParamName());

using Comparing = FormsFixture;

// A stopped comparison writes no entry of its own and no verdict. An earlier verdict does
// not stay beside colours it is not about; the reset's word does.
TEST_F(Comparing, StopStillFinishesTheLineOfTheClickAndWritesNoVerdict)
{
    const QString reset = QStringLiteral("ファイルがリセットされました");
    // The panel's text before the run and after the stop: a verdict is wiped, the reset's message
    // is kept.
    const std::pair<QString, QString> panels[] = {
        {QStringLiteral("２つのファイルは不一致です。"), QString()},
        {QStringLiteral("２つのファイルは一致しています。"), QString()},
        {reset, reset},
    };
    for (const auto& [before, after] : panels) {
        SCOPED_TRACE(before.toStdString());
        Form1->N6Click();
        Load(1, k40);
        // Set after the first load and before the second, so that the comparison started by
        // Load(2) finds it in place.
        Form1->StatusBar1->SetPanelText(0, before);
        int pumps = 0;
        Application->SetOnPump([&] {
            // Counts only the pumps made while the progress form is up, and clicks once, at the
            // second. That falls in the second line, which is still finished: two entries, two
            // coloured lines and a bar that stands at 1.
            if (Form3->Showing() && ++pumps == 2) {
                Form3->Button1->click();
            }
        });
        const qsizetype entries = LogMessages().size();
        Load(2, k40);
        // The hook refers to the local pumps, so it must be gone before this round ends.
        Application->SetOnPump(nullptr);
        // The extra one skips the entry about the right file. No closing entry is expected after
        // the two lines.
        const QStringList log = LogMessages().mid(entries + 1);
        EXPECT_EQ(log, (QStringList{QStringLiteral("比較を開始します。"), Agree("000000-000010"),
                                    Agree("000010-000020")}));
        EXPECT_EQ(Panel(0), after);
        const TPaneStore& right = Form1->RichEdit2->Store();
        EXPECT_EQ(CellColours(right, 1), kAllBlue);
        EXPECT_EQ(CellColours(right, 2), QString(8, u'-'));
        EXPECT_EQ(Form3->ProgressBar1->Position(), 1)
            << "the bar is not advanced for the stopped line";
        EXPECT_FALSE(Form3->Showing());
        EXPECT_TRUE(Form1->Enabled());
    }
}

TEST_F(Comparing, RightLinesPastTheLeftCountKeepTheirOldColours)
{
    Load(1, k40);
    Load(2, k40);
    Load(1, With(k40.left(20), 3, 0x11));
    const TPaneStore& right = Form1->RichEdit2->Store();
    EXPECT_EQ(CellColours(right, 0)[3], u'R');
    EXPECT_EQ(CellColours(right, 2), QString(8, u'B')) << "from the first run";
    EXPECT_EQ(Panel(0), kMismatch);
}

TEST_F(Comparing, EditedPanesAreComparedByTheirText)
{
    Load(1, k40);
    Load(2, k40);
    // The user types into the right pane's first line: it is now text, no longer bytes.
    Form1->RichEdit2->Store().Replace({0, 0}, {0, 2}, QStringLiteral("00"));
    Load(1, With(k40, 0, 0x00));
    const QStringList log = LogMessages();
    // The log also holds the comparison run by the earlier Load(2); the last start entry belongs
    // to the one after the edit.
    const qsizetype start = log.lastIndexOf(QStringLiteral("比較を開始します。"));
    ASSERT_GE(start, 0);
    EXPECT_EQ(log[start + 1], Agree("000000-000010"));
    EXPECT_EQ(Panel(0), kMatch);
}

// What one comparison shows: its entries, the right pane's colours row by row, the verdict.
struct TShown
{
    QStringList Entries;
    QStringList Colours;
    QString Verdict;
};

// The right pane's colours, a row a string.
QStringList RightColours()
{
    QStringList rows;
    const TPaneStore& right = Form1->RichEdit2->Store();
    std::vector<TColourSpan> spans;
    for (std::int64_t row = 0; row < right.RowCount(); ++row) {
        // The one vector serves all rows, so the spans of the row before are removed first.
        spans.clear();
        right.RowColours(row, spans);
        QString text;
        for (const TColourSpan& span : spans) {
            text += QStringLiteral("%1+%2:%3 ")
                        .arg(span.Start)
                        .arg(span.Length)
                        .arg(static_cast<int>(span.Color));
        }
        rows << text;
    }
    return rows;
}

struct TLoadedPair : TNamedCase
{
    std::int64_t LeftSize;
    std::int64_t RightSize;
    std::vector<std::int64_t> Edits; // offsets of the right file changed from the left
};

class LoadedPairs : public FormsFixture, public testing::WithParamInterface<TLoadedPair>
{
protected:
    // Takes the log from the last start entry on, which leaves out the loads and any earlier run.
    TShown Shown() const
    {
        const QStringList log = LogMessages();
        return {log.mid(log.lastIndexOf(QStringLiteral("比較を開始します。"))), RightColours(),
                Panel(0)};
    }
};

// The blocks that a load found to agree are coloured, logged and judged exactly as when
// the comparison reads every line again itself: sizes on and around the 16-byte lines and
// the 1 MiB blocks, one side longer, edits at the edges.
TEST_P(LoadedPairs, ShowTheSameWhetherTheLoadComparedThemOrNot)
{
    const TLoadedPair& c = GetParam();
    // Steps of a normal time slice: a line a step, as the tests' pumps make them, would
    // take long over these megabytes.
    Application->SetPumpInterval(std::chrono::milliseconds(10));
    // The destructor puts the interval back even when an ASSERT leaves the test early; otherwise
    // the following tests would no longer pump at each line.
    struct TPumpsAfter
    {
        ~TPumpsAfter() { Application->SetPumpInterval(std::chrono::milliseconds(0)); }
    } pumpsAfter;
    constexpr std::int64_t kLonger = 2 << 20;
    // Both files are cut from the same bytes, so they differ only in length and at the offsets in
    // Edits.
    const QByteArray bytes = PatternBytes(kLonger, 7);
    QByteArray right = bytes.left(c.RightSize);
    for (const std::int64_t at : c.Edits) {
        // Inverting the bits changes a byte whatever its value. The offsets must lie below
        // RightSize.
        right[static_cast<qsizetype>(at)] = static_cast<char>(~right[static_cast<qsizetype>(at)]);
    }
    Load(1, bytes.left(c.LeftSize));
    Load(2, right);
    ASSERT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    const TShown fused = Shown();
    // Asks whether the load vouches for the bytes from offset 0 on, that is, for the first block.
    const bool known = Form1->LoadComparison.AgreeingFrom(0) > 0;
    // The first block can be vouched for when both files fill it or when they have the same
    // length. Two files of 1 MiB less one byte qualify by the second rule; an edit at 1 MiB - 1
    // spoils the block, one at 1 MiB does not.
    const bool wholeFirstBlock =
        (c.LeftSize >= (1 << 20) && c.RightSize >= (1 << 20)) || c.LeftSize == c.RightSize;
    EXPECT_EQ(known,
              wholeFirstBlock && std::none_of(c.Edits.begin(), c.Edits.end(),
                                              [](std::int64_t at) { return at < (1 << 20); }))
        << "the load vouches for a whole block that agrees, and only for it";

    // Must come before N4Click: with the load's findings gone, the second run has to compare each
    // line itself.
    Form1->LoadComparison.Clear();
    Form1->N4Click(nullptr);
    const TShown plain = Shown();
    EXPECT_EQ(fused.Entries, plain.Entries);
    EXPECT_EQ(fused.Verdict, plain.Verdict);
    ASSERT_EQ(fused.Colours.size(), plain.Colours.size());
    for (qsizetype row = 0; row < fused.Colours.size(); ++row) {
        // ASSERT stops at the first differing row; 2 MiB fill 131072 rows, and one shift could
        // otherwise report them all.
        ASSERT_EQ(fused.Colours[row], plain.Colours[row]) << "row " << row;
    }
    EXPECT_EQ(fused.Verdict, c.Edits.empty() && c.LeftSize == c.RightSize ? kMatch : kMismatch);
}

constexpr std::int64_t kMiB = 1 << 20;

// The sizes put the end of a file inside a line, on a block's edge or next to it. In
// EditInTheLastLine, for instance, the changed byte at 1 MiB + 6 is the last of a final line of 7
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadedPairs,
    testing::Values(TLoadedPair{{"TwoBlocksAlike"}, 2 * kMiB, 2 * kMiB, {}},
                    TLoadedPair{{"AlikeBut5BytesPastABlock"}, kMiB + 5, kMiB + 5, {}},
                    TLoadedPair{{"ABlockLessOneByte"}, kMiB - 1, kMiB - 1, {}},
                    TLoadedPair{{"EditAtABlocksLastByte"}, kMiB + 20, kMiB + 20, {kMiB - 1}},
                    TLoadedPair{{"EditAtABlocksFirstByte"}, kMiB + 20, kMiB + 20, {kMiB}},
                    TLoadedPair{{"EditInTheLastLine"}, kMiB + 7, kMiB + 7, {kMiB + 6}},
                    TLoadedPair{{"RightLongerByALine"}, kMiB, kMiB + 16, {}},
                    TLoadedPair{{"RightShorterMidBlock"}, 2 * kMiB, kMiB + 100, {5}},
                    TLoadedPair{{"LeftShorterMidLine"}, kMiB + 9, 2 * kMiB, {}}),
    TParamName());

// A file written over after the load that compared it, with its modification time put
// back: the comparison does not take the load's word for it, and reads the lines again.
TEST_F(Comparing, AFileWrittenAfterItsLoadIsReadAgainNotTakenAsLoaded)
{
    Application->SetPumpInterval(std::chrono::milliseconds(10));
    struct TPumpsAfter
    {
        ~TPumpsAfter() { Application->SetPumpInterval(std::chrono::milliseconds(0)); }
    } pumpsAfter;
    const QByteArray bytes = PatternBytes(2 << 20, 3);
    Load(1, bytes);
    Load(2, bytes);
    ASSERT_EQ(Panel(0), kMatch);
    const QString right = Form1->RichEdit2->Store().File()->FileName();
    // Read before the write, so that it can be put back and neither the time nor the size tells
    // that the file has changed.
    const QDateTime time = QFileInfo(right).lastModified();
    {
        QFile f(right);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek((1 << 20) + 32));
        ASSERT_EQ(f.write("\x01\x02", 2), 2);
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // Compares again without loading, so any findings kept from the load are still at hand.
    Form1->N4Click(nullptr);
    EXPECT_EQ(Panel(0), kMismatch);
    // Two outcomes are accepted: the changed line is logged as different, or the log says the file
    // no longer reads as it was loaded.
    EXPECT_TRUE(LogMessages().contains(Differ("100020-100030")) ||
                LogMessages().join(u'|').contains(QStringLiteral("読み込んだとおりに読めません")))
        << LogMessages().mid(LogMessages().size() - 6).join(u'\n').toStdString();
}

} // namespace
