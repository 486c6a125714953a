// The find over a file whose reads come late or never (the tests' FUSE file system): once
// the search has run for a while its window shows the progress and 中止, the windows go on
// taking commands meanwhile, and 中止 ends the search, the window never waiting for the
// read; a search of the other file then runs as usual.
#include "Application.h"
#include "Controls.h"
#include "FindForm.h"
#include "ProgressBar.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "ShownForms.h"
#include "StuckMount.h"
#include "TestFiles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <chrono>
#include <optional>

namespace {

#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
using namespace std::chrono_literals;

// The mounted file: its bytes are i % 251, so 00 00 00 00 is nowhere in it.
constexpr qint64 kSize = qint64{4} << 20;
#endif

class FindSlow : public ShownForms
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_STUCK_MOUNT();
        ShownForms::SetUp();
    }

#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    // Mounts the file system (reads answered `delayMs` late) and loads its file into the
    // left pane, a file of its own into the right one; why it could not, or nothing.
    std::string MountAndLoad(int delayMs)
    {
        FFs.emplace(FDir.filePath(QStringLiteral("mnt")), kSize, kSize + 1, delayMs);
        if (!FFs->Mounted()) {
            return "the file system could not be mounted here: " + FFs->Problem().toStdString();
        }
        Application->Guard([&] {
            Form1->FileOpen(FDir.filePath(QStringLiteral("mnt/stuck.bin")), 1);
        });
        QByteArray right = PatternBytes(64 << 10, 5);
        right.replace(5000, 4, QByteArrayLiteral("\xC0\xFF\xEE\x01"));
        Load(2, right);
        EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
        return {};
    }

    // Searches the left file for bytes it does not hold, waits for the progress, stops
    // the search with 中止 and looks at what is left: the window free, and a search of
    // the right file found. With `moves`, waits for the progress bar to move as well.
    void SearchShowsProgressAndStops(bool moves)
    {
        TRescue rescue(120s, FFs->Ender());
        Form1->RichEdit1->SetSelection({0, 0}, {0, 0});
        QTest::keyClick(Form1->RichEdit1, Qt::Key_F, Qt::ControlModifier);
        TFindForm* find = Form1->FindWindow();
        ASSERT_NE(find, nullptr);
        find->Pattern->setText(QStringLiteral("00 00 00 00"));
        find->Kind->setCurrentIndex(static_cast<int>(TPatternKind::Hex));
        find->Where->setCurrentIndex(static_cast<int>(TFindForm::TWhere::Left));
        QTest::mouseClick(find->FindButton, Qt::LeftButton);
        ASSERT_TRUE(find->Busy());
        EXPECT_FALSE(find->StopButton->isVisible()) << "a search shows no progress at once";
        EXPECT_FALSE(find->FindButton->isEnabled());

        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return find->ProgressBar1->isVisible() && find->StopButton->isVisible() &&
                       (!moves || find->ProgressBar1->Position() > 0);
            },
            30000))
            << "no progress shown";
        EXPECT_TRUE(find->Busy());
        EXPECT_EQ(find->Status->Caption(), QStringLiteral("検索しています..."));

        // Meanwhile the main window takes keys.
        TRichEdit* right = Form1->RichEdit2;
        right->SetSelection({0, 0}, {0, 0});
        QTest::keyClick(right, Qt::Key_Down);
        EXPECT_EQ(right->CaretPos().Row, 1) << "the main window took no key";

        QTest::mouseClick(find->StopButton, Qt::LeftButton);
        EXPECT_FALSE(find->Busy());
        EXPECT_EQ(find->Status->Caption(), QStringLiteral("検索を中止しました。"));
        EXPECT_FALSE(find->ProgressBar1->isVisible());
        EXPECT_FALSE(find->StopButton->isVisible());
        EXPECT_TRUE(find->FindButton->isEnabled());

        // A search of the right file, the left one's worker perhaps still waiting.
        find->Pattern->setText(QStringLiteral("C0 FF EE 01"));
        find->Where->setCurrentIndex(static_cast<int>(TFindForm::TWhere::Right));
        QTest::mouseClick(find->FindButton, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !find->Busy(); }, 30000));
        const TTextPos a = std::min(right->AnchorPos(), right->CaretPos());
        EXPECT_EQ(a.Row * 16 + a.Column / 3, 5000);
        EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();

        TearDown(); // the windows let go of the file before its file system ends
        rescue.Finish();
        EXPECT_FALSE(rescue.Rescued()) << "the window waited for the search's read";
    }

    // Ends after the windows, which hold its file.
    std::optional<TStuckMount> FFs;
#endif
};

TEST_F(FindSlow, LateReadsShowTheProgressMovingAndTheStopEndsTheSearch)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    // Every read 300 ms late: the search's blocks of 1 MiB take that long each, so its
    // four last more than a second, well past the progress's 200 ms and the first block.
    const TNormalSteps steps;
    if (const std::string why = MountAndLoad(300); !why.empty()) {
        GTEST_SKIP() << why;
    }
    SearchShowsProgressAndStops(true);
#endif
}

TEST_F(FindSlow, AReadThatNeverReturnsShowsTheProgressAndTheStopEndsTheSearch)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    const TNormalSteps steps;
    if (const std::string why = MountAndLoad(0); !why.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_TRUE(FFs->HangFromNowOn()); // every read hangs from now on
    SearchShowsProgressAndStops(false);
    EXPECT_TRUE(FFs->Stuck()) << "the search's read was not the one stuck";
#endif
}

} // namespace
