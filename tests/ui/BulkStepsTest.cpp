// Loading and comparing in steps of many lines between two pumps shows exactly what
// steps of one line show: the panes' rows, the right pane's colours and selection,
// the log, the verdict, and where a stop leaves all of them.
#include "Application.h"
#include "DumpFormat.h"
#include "FormsFixture.h"
#include "Memo.h"
#include "NamedCase.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "SeenText.h"
#include "StatusBar.h"
#include "TestFiles.h"

#include <chrono>
#include <functional>
#include <vector>

namespace {

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * 1024;

const QString kMatch = QStringLiteral("２つのファイルは一致しています。");
const QString kMismatch = QStringLiteral("２つのファイルは不一致です。");

// How the work between pumps is cut.
struct TSteps
{
    const char* Name;
    std::chrono::milliseconds Interval; // 0: every call pumps
    std::int64_t Units;                 // 0: the clock ends a step
};
const TSteps kPerLine{"one line a step", std::chrono::milliseconds(0), 0};
const TSteps kFixed{"1000 lines a step", std::chrono::milliseconds(0), 1000};
const TSteps kTimed{"steps ended by the clock", std::chrono::milliseconds(60000), 0};

// Everything the user can see once the operations are over.
struct TOutcome
{
    std::vector<QString> LeftRows;
    std::vector<QString> RightRows;
    std::vector<std::vector<TColourSpan>> RightColours;
    std::int64_t SelStart = 0;
    std::int64_t SelLength = 0;
    QStringList Log;
    QString Verdict;
    bool Match = false;
    QStringList Errors;
    bool DialogsHidden = false;
    bool WindowEnabled = false;
};

void ExpectSame(const TOutcome& got, const TOutcome& want)
{
    EXPECT_EQ(got.LeftRows.size(), want.LeftRows.size());
    EXPECT_TRUE(got.LeftRows == want.LeftRows) << "left pane rows";
    EXPECT_EQ(got.RightRows.size(), want.RightRows.size());
    EXPECT_TRUE(got.RightRows == want.RightRows) << "right pane rows";
    for (std::size_t r = 0; r < std::min(got.RightColours.size(), want.RightColours.size()); ++r) {
        if (!(got.RightColours[r] == want.RightColours[r])) {
            ADD_FAILURE() << "colours of right row " << r;
            break;
        }
    }
    EXPECT_EQ(got.SelStart, want.SelStart);
    EXPECT_EQ(got.SelLength, want.SelLength);
    EXPECT_EQ(got.Log.size(), want.Log.size());
    for (qsizetype i = 0; i < std::min(got.Log.size(), want.Log.size()); ++i) {
        if (got.Log[i] != want.Log[i]) {
            ADD_FAILURE() << "log entry " << i << ": " << got.Log[i].toStdString() << " instead of "
                          << want.Log[i].toStdString();
            break;
        }
    }
    EXPECT_EQ(got.Verdict, want.Verdict);
    EXPECT_EQ(got.Match, want.Match);
    EXPECT_EQ(got.Errors, want.Errors);
    EXPECT_TRUE(got.DialogsHidden);
    EXPECT_TRUE(got.WindowEnabled);
}

class StepsFixture : public FormsFixture
{
protected:
    void TearDown() override
    {
        Use(kPerLine);
        FormsFixture::TearDown();
    }

    static void Use(const TSteps& steps)
    {
        Application->SetPumpInterval(steps.Interval);
        Application->SetStepUnits(steps.Units);
    }

    // Runs `work` on fresh windows cut into the given steps, and reads what it left.
    TOutcome Run(const TSteps& steps, const std::function<void()>& work)
    {
        FormsFixture::TearDown();
        FormsFixture::SetUp();
        Use(steps);
        work();
        Use(kPerLine);
        Application->SetOnPump(nullptr);
        TOutcome o;
        const TPaneStore& left = Form1->RichEdit1->Store();
        const TPaneStore& right = Form1->RichEdit2->Store();
        o.LeftRows = Rows(left);
        o.RightRows = Rows(right);
        std::vector<TColourSpan> spans;
        for (std::int64_t r = 0; r < right.RowCount(); ++r) {
            right.RowColours(r, spans);
            o.RightColours.push_back(spans);
        }
        o.SelStart = Form1->RichEdit2->SelStart();
        o.SelLength = Form1->RichEdit2->SelLength();
        o.Log = LogMessages();
        o.Verdict = Panel(0);
        o.Match = FilesMatch;
        o.Errors = RecordedErrors();
        o.DialogsHidden = !Form2->Showing() && !Form3->Showing();
        o.WindowEnabled = Form1->Enabled();
        return o;
    }
};

QByteArray Changed(QByteArray bytes, const std::vector<std::int64_t>& at)
{
    for (const std::int64_t k : at) {
        if (k < bytes.size()) {
            bytes[static_cast<qsizetype>(k)] ^= 0x5A;
        }
    }
    return bytes;
}

struct TPairCase : TNamedCase
{
    std::int64_t LeftSize;
    std::int64_t RightSize;
    std::vector<std::int64_t> Changes; // right-file offsets whose bytes differ
    int EditSide = 0;                  // a pane edited between the loads (0: none)
    std::int64_t EditLine = 0;
    const char* EditText = "";
    std::int64_t LeftLimitLines = 0; // a text limit for the left pane (0: the default)
};

class BulkSteps : public StepsFixture, public testing::WithParamInterface<TPairCase>
{
protected:
    // Both files loaded and compared; with an edit, the pane to be edited is loaded
    // first and edited before the other one is loaded, so that the comparison meets
    // the edited pane with no colours of an earlier run.
    void Work()
    {
        const TPairCase& c = GetParam();
        const QByteArray left = PatternBytes(c.LeftSize, 7);
        const QByteArray right = Changed(PatternBytes(c.RightSize, 7), c.Changes);
        const auto load = [&](int side) {
            Load(side, side == 1 ? left : right,
                 side == 1 ? QStringLiteral("left.bin") : QStringLiteral("right.bin"));
        };
        if (c.LeftLimitLines > 0) {
            Form1->RichEdit1->Store().SetTextLimit(c.LeftLimitLines * kDumpLineStride);
        }
        const int first = c.EditSide == 2 ? 2 : 1;
        load(first);
        if (c.EditSide != 0) {
            TRichEdit* pane = c.EditSide == 1 ? Form1->RichEdit1 : Form1->RichEdit2;
            pane->Store().Replace({c.EditLine, 3}, {c.EditLine, 5}, QString::fromUtf8(c.EditText));
        }
        load(3 - first);
    }
};

TEST_P(BulkSteps, ShowExactlyWhatStepsOfOneLineShow)
{
    const TOutcome want = Run(kPerLine, [this] { Work(); });
    if (GetParam().LeftLimitLines > 0) {
        EXPECT_EQ(want.Errors,
                  QStringList{QStringLiteral("ラビッカ|RichEdit での行の挿入エラー.")});
        EXPECT_EQ(want.LeftRows.size(), GetParam().LeftLimitLines + 1) << "the lines that fit";
    }
    for (const TSteps& steps : {kFixed, kTimed}) {
        SCOPED_TRACE(steps.Name);
        ExpectSame(Run(steps, [this] { Work(); }), want);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BulkSteps,
    testing::Values(
        TPairCase{"Empty", 0, 0, {}}, TPairCase{"Fifteen", 15, 15, {14}},
        TPairCase{"SixteenFirstByteDiffers", 16, 16, {0}},
        TPairCase{"SeventeenLastByteDiffers", 17, 17, {16}},
        TPairCase{"BufferLessOne", 16 * kKiB - 1, 16 * kKiB - 1, {16 * kKiB - 2}},
        TPairCase{"BufferLastLineDiffers", 16 * kKiB, 16 * kKiB, {16 * kKiB - 16}},
        TPairCase{"BufferAndFifteen", 16 * kKiB + 15, 16 * kKiB + 15, {16 * kKiB, 16 * kKiB + 14}},
        TPairCase{"MemoryBlockAndOne", kMiB + 1, kMiB + 1, {0, kMiB - 16, kMiB, 65 * kKiB}},
        TPairCase{"RightLonger", 100, 5000, {}}, TPairCase{"LeftLonger", 5000, 100, {50}},
        // Typed text of the same length, which compares equal by its text.
        TPairCase{"EditedRightLineStillAgrees", 4000, 4000, {}, 2, 10, "XY"},
        // Typed text that moves every later right line off its dump position.
        TPairCase{"EditedRightLineShiftsTheRest", 4000, 4000, {2000}, 2, 5, "longer text"},
        TPairCase{"EditedLeftLine", 4000, 4000, {3000}, 1, 100, ""},
        // The left pane fills up part-way through a block: the lines that fit, the error.
        TPairCase{"FullLeftPane", 40000, 40000, {}, 0, 0, "", 2222}),
    TParamName());

// A stop seen at a pump ends the operation after the step that follows it: with steps
// of 1000 lines, a stop at pump k leaves what a stop at pump 1000 k leaves with steps
// of one line, at the first step, in the middle and at the last step.
TEST_F(StepsFixture, AStopLeavesWhatTheSameStopLeavesWithStepsOfOneLine)
{
    const QByteArray bytes = PatternBytes(16 * 4500 + 7, 3); // 4501 lines: five steps
    struct TStop
    {
        const char* Name;
        bool DuringComparison;
        int Pump; // with steps of 1000 lines
    };
    for (const TStop& stop :
         {TStop{"load, first step", false, 1}, TStop{"load, mid-run", false, 3},
          TStop{"load, last step", false, 5}, TStop{"comparison, first step", true, 1},
          TStop{"comparison, mid-run", true, 3}, TStop{"comparison, last step", true, 5}}) {
        SCOPED_TRACE(stop.Name);
        const auto work = [&](int pump) {
            return [&, pump] {
                if (stop.DuringComparison) {
                    Load(1, bytes, QStringLiteral("left.bin"));
                }
                TForm* dialog = stop.DuringComparison ? static_cast<TForm*>(Form3) : Form2;
                TButton* button = stop.DuringComparison ? Form3->Button1 : Form2->Button1;
                int pumps = 0;
                Application->SetOnPump([&] {
                    if (dialog->Showing() && ++pumps == pump) {
                        button->click();
                    }
                });
                Load(stop.DuringComparison ? 2 : 1, bytes, QStringLiteral("file.bin"));
                Application->SetOnPump(nullptr);
            };
        };
        const std::int64_t lines = 4501;
        const TOutcome want =
            Run(kPerLine, work(static_cast<int>(std::min<std::int64_t>(1000 * stop.Pump, lines))));
        const TOutcome got = Run(kFixed, work(stop.Pump));
        ExpectSame(got, want);
        EXPECT_EQ(got.Log.count(kMatch), 0);
        EXPECT_FALSE(got.Log.contains(QStringLiteral("比較終了しました。")));
    }
}

using ComparingPanesOfDifferentLengths = FormsFixture;

// A stopped load of the left file leaves fewer lines than the right file gives: the
// lines compared all agree, and still the files are not called equal.
TEST_F(ComparingPanesOfDifferentLengths, AStoppedLeftLoadThenARightLoadIsAMismatch)
{
    int pumps = 0;
    Application->SetOnPump([&] {
        if (Form2->Showing() && ++pumps == 3) {
            Form2->Button1->click();
        }
    });
    Load(1, PatternBytes(1000, 4));
    Application->SetOnPump(nullptr);
    ASSERT_EQ(Form1->RichEdit1->Store().Count(), 3);
    Load(2, PatternBytes(1000, 4));

    const QStringList log = LogMessages();
    const qsizetype start = log.lastIndexOf(QStringLiteral("比較を開始します。"));
    ASSERT_GE(start, 0);
    EXPECT_EQ(log.mid(start + 1),
              (QStringList{QStringLiteral("一致しています。 アドレス(Hex)000000-000010"),
                           QStringLiteral("一致しています。 アドレス(Hex)000010-000020"),
                           QStringLiteral("一致しています。 アドレス(Hex)000020-000030"),
                           QStringLiteral("比較終了しました。")}));
    EXPECT_EQ(Panel(0), kMismatch);
    EXPECT_FALSE(FilesMatch);
    const TPaneStore& right = Form1->RichEdit2->Store();
    EXPECT_EQ(right.ColourAt(2 * 50), clBlue);
    EXPECT_EQ(right.ColourAt(3 * 50), clDefault) << "lines past the left's count stay unvisited";
}

// Lines typed into the right pane past its dump make it longer than the left.
TEST_F(ComparingPanesOfDifferentLengths, ARightPaneEditedLongerIsAMismatch)
{
    const QByteArray bytes = PatternBytes(40, 5);
    Load(1, bytes);
    Load(2, bytes);
    ASSERT_EQ(Panel(0), kMatch);
    TPaneStore& right = Form1->RichEdit2->Store();
    const std::int64_t tail = right.RowCount() - 1;
    right.Replace({tail, 0}, {tail, 0}, QStringLiteral("AA BB\r\n"));
    ASSERT_EQ(right.Count(), 4);
    Load(1, bytes);

    const QStringList log = LogMessages();
    EXPECT_EQ(log.mid(log.lastIndexOf(QStringLiteral("比較を開始します。")) + 1).count(),
              4); // three agreeing lines and the end
    EXPECT_EQ(Panel(0), kMismatch);
    EXPECT_FALSE(FilesMatch);
    EXPECT_EQ(right.ColourAt(3 * 50), clDefault);
}

} // namespace
