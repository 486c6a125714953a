/*
 * Loads byte patterns of chosen sizes into the panes, then checks the dump, the log, the status
 * panels and the progress form. The parameterised part compares the stored lines with a dump made
 * directly from the same bytes, at sizes around the end of a line and just past 16384 bytes. The
 * remaining tests take the fixture's Load through single and paired loads, a stopped load and a
 * reload; a comparison is expected only once both sides have been loaded completely.
 */
#include "Application.h"
#include "DumpFormat.h"
#include "FormsFixture.h"
#include "Memo.h"
#include "NamedCase.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "TestFiles.h"

namespace {

struct TEnding : TNamedCase
{
    int Size;
    // Comes to (Size + 1) / 16 + 1 in the cases below: 14 bytes give 1 line, while 15 already give
    // 2, the second one empty.
    std::int64_t Count;
    int LastCells; // cells of the last line; -1 for an empty last line
};

class DumpEndings : public FormsFixture, public testing::WithParamInterface<TEnding>
{
};

TEST_P(DumpEndings, LineCountsLastLinesAndEveryCell)
{
    const TEnding& c = GetParam();
    const QByteArray bytes = PatternBytes(c.Size, 7);
    Load(1, bytes, QStringLiteral("入力 file.bin"));
    ASSERT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();

    const TPaneStore& pane = Form1->RichEdit1->Store();
    ASSERT_EQ(pane.Count(), c.Count);
    for (std::int64_t i = 0; i < pane.Count(); ++i) {
        // Past the last byte the slice is empty, so a trailing empty line is checked against the
        // dump of no bytes.
        const QByteArray part = bytes.mid(16 * i, 16);
        ASSERT_EQ(pane.Line(i),
                  DumpText(reinterpret_cast<const std::uint8_t*>(part.constData()), part.size()))
            << "line " << i;
    }
    EXPECT_EQ(pane.Line(c.Count - 1).size(), c.LastCells < 0 ? 0 : 3 * c.LastCells);
    EXPECT_EQ(pane.Line(c.Count), QString()) << "past the end: empty, no error";

    EXPECT_EQ(Panel(1), QStringLiteral("File1:Size=%1Byte").arg(c.Size));
    EXPECT_EQ(LogMessages(), QStringList{QStringLiteral("ファイルを") + FDir.filePath(QStringLiteral("入力 file.bin")) +
                                         QStringLiteral("に設定しました。")});
    EXPECT_FALSE(Form2->Showing());
    EXPECT_TRUE(Form1->Enabled());
    EXPECT_EQ(Form2->ProgressBar1->Max(), c.Size);
    EXPECT_EQ(Form2->ProgressBar1->Position(), 16 * c.Count) << "16 a line, past Max at the end";
    EXPECT_EQ(Form2->Label1->Caption(), QStringLiteral("ファイルを開きます..."));
}

INSTANTIATE_TEST_SUITE_P(Sizes, DumpEndings,
                         testing::Values(TEnding{"Empty", 0, 1, -1}, TEnding{"Fourteen", 14, 1, 14},
                                         TEnding{"Fifteen", 15, 2, -1}, TEnding{"Sixteen", 16, 2, -1},
                                         TEnding{"Seventeen", 17, 2, 1},
                                         TEnding{"OneBlockAndOne", 16385, 1025, 1},
                                         TEnding{"OneBlockAndFifteen", 16399, 1026, -1}),
                         TParamName());

using Loading = FormsFixture;

TEST_F(Loading, CellsAreTwoUpperCaseDigitsAndASpace)
{
    // The length is passed because the data starts with a zero byte, where a plain C string would
    // end.
    Load(2, QByteArray("\x00\x0A\xFF\x4D", 4));
    EXPECT_EQ(Form1->RichEdit2->Store().Line(0), QStringLiteral("00 0A FF 4D "));
    EXPECT_EQ(Panel(2), QStringLiteral("File2:Size=4Byte"));
    EXPECT_EQ(Panel(1), QString());
}

TEST_F(Loading, OneSideAloneStartsNoComparisonAndTheOtherSideStartsIt)
{
    Load(1, PatternBytes(20));
    EXPECT_FALSE(LogMessages().join(u'|').contains(QStringLiteral("比較を開始します。")));
    Load(2, PatternBytes(20));
    EXPECT_TRUE(LogMessages().contains(QStringLiteral("比較を開始します。")));
}

TEST_F(Loading, StopKeepsTheLinesThroughTheStepOfTheClickAndStartsNoComparison)
{
    Load(2, PatternBytes(100));
    int pumps = 0;
    Application->SetOnPump([&] {
        // Pumps count only while the progress form shows, and the test for equality makes the
        // click happen once.
        if (Form2->Showing() && ++pumps == 3) {
            Form2->Button1->click();
        }
    });
    Load(1, PatternBytes(1000));
    // One line for each of the three pumps; a complete load of 1000 bytes would give 63.
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 3);
    const QStringList log = LogMessages();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[1], QStringLiteral("操作はユーザーにより取り消されました。"));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("ファイルを")));
    EXPECT_FALSE(Form2->Showing());
    EXPECT_TRUE(Form1->Enabled());
    EXPECT_TRUE(RecordedErrors().isEmpty());
}

TEST_F(Loading, ReloadingASideReplacesItsDump)
{
    Load(1, PatternBytes(40, 1));
    Load(1, PatternBytes(20, 2));
    const QByteArray second = PatternBytes(20, 2);
    // The first load gave 3 lines, so 2 shows that the new dump replaced the old one and was not
    // appended.
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 2);
    EXPECT_EQ(Form1->RichEdit1->Store().Line(0),
              DumpText(reinterpret_cast<const std::uint8_t*>(second.constData()), 16));
    EXPECT_EQ(Panel(1), QStringLiteral("File1:Size=20Byte"));
}

} // namespace
