// A file whose reads never return (a hung mount, here a FUSE file system of the tests whose
// reads hang past a point) never freezes the program: the load's stop works while the read
// waits, the lines read before stay, and the program goes on and can end.
#include "Application.h"
#include "DumpFormat.h"
#include "Eventually.h"
#include "FormsFixture.h"
#include "QtTestMain.h"
#include "QuestionBox.h"
#include "Rescue.h"
#include "RichEdit.h"
#include "StuckMount.h"
#include "TestFiles.h"

#include <QTest>

#include <chrono>
#include <optional>

#ifndef _WIN32
#include <signal.h>
#include <sys/types.h>
#endif

namespace {

#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)

using namespace std::chrono_literals;

struct TStopRun
{
    bool Clicked = false; // the stop was clicked
    bool Rescued = false; // the watchdog had to end the file system
};

// Runs `work` (guarded), clicking the stop of `dialog` (which must be a progress dialog
// with its stop as Button1) from a waiting read's pump once `ready` holds and a read of
// the file system is stuck. A watchdog ends the file system if `work` has not returned in
// time: its stuck read then fails, `work` returns, and the test fails instead of hanging.
template <class TDialog>
TStopRun StopWhenStuck(TStuckMount& fs, TDialog& dialog, const std::function<bool()>& ready,
                       const std::function<void()>& work)
{
    TStopRun run;
    Application->SetOnWaitPump([&] {
        if (dialog.Showing() && !run.Clicked && fs.Stuck() && ready()) {
            run.Clicked = true;
            dialog.Button1->click();
        }
    });
    TRescue rescue(60s, fs.Ender());
    Application->Guard(work);
    rescue.Finish();
    run.Rescued = rescue.Rescued();
    Application->SetOnWaitPump(nullptr);
    return run;
}

#endif

class StuckFile : public FormsFixture
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_STUCK_MOUNT();
        FormsFixture::SetUp();
    }

#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    // Mounts the tests' file system at mnt/ in the test's folder (its file of `size` bytes
    // hangs reads from `stuckAt` on); why it could not, or nothing.
    QString Mount(std::optional<TStuckMount>& fs, qint64 size, qint64 stuckAt)
    {
        fs.emplace(MountPoint(), size, stuckAt);
        return fs->Mounted()
                   ? QString()
                   : QStringLiteral("the file system could not be mounted here: ") + fs->Problem();
    }
    QString MountPoint() const { return FDir.filePath(QStringLiteral("mnt")); }
    QString StuckPath() const { return MountPoint() + QStringLiteral("/stuck.bin"); }
#endif

    // The bytes of the tests' file system's file: byte i is i % 251.
    static QByteArray MountBytes(qint64 size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>(i % 251);
        }
        return bytes;
    }
};

TEST_F(StuckFile, AStopEndsTheWaitForAReadThatNeverReturns)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    // Reads give the file's bytes up to 100000 and hang from there: the stream's buffers
    // of 16 KiB before that (6144 lines) reach the pane.
    constexpr qint64 kSize = 300000;
    constexpr qint64 kStuckAt = 100000;
    constexpr std::int64_t kLinesBefore = (kStuckAt / 16384) * 16384 / 16;
    std::optional<TStuckMount> fs;
    if (const QString why = Mount(fs, kSize, kStuckAt); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    const QString path = StuckPath();

    Load(2, PatternBytes(40, 1));
    // The stop, once the load has had every line it can get and waits for the stuck read
    // (the read ahead reaches it long before the load does).
    const TStopRun run = StopWhenStuck(
        *fs, *Form2, [] { return Form1->RichEdit1->Store().Count() == kLinesBefore; },
        [&] { Form1->FileOpen(path, 1); });
    ASSERT_FALSE(run.Rescued) << "the load waited for the stuck read";
    EXPECT_TRUE(run.Clicked);
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_FALSE(Form2->Showing());
    EXPECT_TRUE(Form1->Enabled());

    // The lines read before the stuck read stay, and show their bytes (read again by
    // position beside the stuck read).
    const TPaneStore& pane = Form1->RichEdit1->Store();
    ASSERT_EQ(pane.Count(), kLinesBefore);
    for (const std::int64_t line : {std::int64_t{0}, kLinesBefore / 2, kLinesBefore - 1}) {
        std::uint8_t bytes[16];
        for (int i = 0; i < 16; ++i) {
            bytes[i] = static_cast<std::uint8_t>((line * 16 + i) % 251);
        }
        EXPECT_EQ(pane.Line(line), DumpText(bytes, 16)) << "line " << line;
    }
    const QStringList log = LogMessages();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2], QStringLiteral("操作はユーザーにより取り消されました。"));
    EXPECT_TRUE(log.last().startsWith(QStringLiteral("ファイルを")));
    EXPECT_FALSE(log.join(u'|').contains(QStringLiteral("比較を開始します。")))
        << "a stopped load starts no comparison";

    // Another file loads in its place and is compared as usual.
    Load(1, PatternBytes(40, 1));
    EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは一致しています。"));
    EXPECT_TRUE(RecordedErrors().isEmpty());

    // The windows go while the read still waits; then the file system ends, and the read
    // lets the file go.
    TearDown();
    EXPECT_TRUE(HoldsFileNamed(QStringLiteral("stuck.bin"))) << "the stuck read holds its file";
    fs.reset();
    EXPECT_TRUE(Eventually([] { return !HoldsFileNamed(QStringLiteral("stuck.bin")); }))
        << "the read lets the file go once it ends";
#endif
}

// A load stopped while its very first read waits keeps no line, and so no size beside the
// empty pane.
TEST_F(StuckFile, ALoadStoppedBeforeItsFirstLineLeavesNoSize)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    std::optional<TStuckMount> fs;
    if (const QString why = Mount(fs, 4 << 20, 0); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    const TStopRun run = StopWhenStuck(
        *fs, *Form2, [] { return true; }, [&] { Form1->FileOpen(StuckPath(), 1); });
    ASSERT_FALSE(run.Rescued) << "the load waited for the stuck read";
    EXPECT_TRUE(run.Clicked);
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 0);
    EXPECT_EQ(Panel(1), QString());
    EXPECT_EQ(LogMessages().first(), QStringLiteral("操作はユーザーにより取り消されました。"));
    TearDown();
    fs.reset();
#endif
}

// A block read again for the comparison may come later than a paint would wait for it; the
// comparison waits, and finds the lines equal. The slow file is the one loaded first, so
// that the second load cannot vouch for its blocks (it does not wait for them either).
TEST_F(StuckFile, ASlowFileComparesByItsBytesNotByHowLateTheyCome)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    // Every read of the file answers 250 ms late, past the 200 ms that a pane's paint waits.
    constexpr qint64 kSize = qint64{1} << 20;
    TStuckMount fs(MountPoint(), kSize, kSize + 1, 250);
    if (!fs.Mounted()) {
        GTEST_SKIP() << "the file system could not be mounted here: " << fs.Problem().toStdString();
    }
    const QByteArray same = MountBytes(kSize);
    Application->Guard([&] { Form1->FileOpen(StuckPath(), 1); });
    Load(2, same);
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは一致しています。"));
    EXPECT_FALSE(LogMessages().join(u'|').contains(QStringLiteral("不一致です。")));
    TearDown(); // lets the file go before its file system ends
#endif
}

// The second load compares its file with the other pane's as it reads it: when the other
// file hangs, the load waits for it once, within a paint's bound, and reads on; the
// comparison after it then waits for that file under its own dialog, whose stop ends it.
TEST_F(StuckFile, ASecondLoadBesideAHungFileEndsAndItsComparisonCanBeStopped)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    constexpr qint64 kSize = qint64{2} << 20;
    std::optional<TStuckMount> fs;
    if (const QString why = Mount(fs, kSize, kSize + 1); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    const TNormalSteps steps;
    Application->Guard([&] { Form1->FileOpen(StuckPath(), 1); });
    ASSERT_EQ(Form1->RichEdit1->Store().Count(), kSize / 16 + 1);
    ASSERT_TRUE(fs->HangFromNowOn()); // every read hangs from now on
    const QByteArray same = MountBytes(kSize);
    const TStopRun run = StopWhenStuck(
        *fs, *Form3, [] { return true; }, [&] { Load(2, same); });
    ASSERT_FALSE(run.Rescued) << "the load or the comparison waited for the hung read";
    EXPECT_TRUE(run.Clicked) << "the comparison waited for the hung file under its dialog";
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_EQ(Form1->RichEdit2->Store().Count(), kSize / 16 + 1) << "the load read on to its end";
    EXPECT_EQ(Panel(0), QString()) << "a stopped comparison gives no verdict";
    EXPECT_FALSE(Form2->Showing());
    EXPECT_FALSE(Form3->Showing());
    EXPECT_TRUE(Form1->Enabled());
    TearDown();
    fs.reset();
#endif
}

// A mount that no longer answers at all, not even for the file's size and times: the
// comparison's look at whether the files changed gives up within a paint's bound, and the
// comparison then reads that file under its dialog, whose stop ends it.
TEST_F(StuckFile, AComparisonBesideAMountThatNoLongerAnswersCanBeStopped)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    // More blocks than a pane keeps, so that the comparison reads the first one again.
    constexpr qint64 kSize = qint64{6} << 20;
    std::optional<TStuckMount> fs;
    if (const QString why = Mount(fs, kSize, kSize + 1); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    const TNormalSteps steps;
    const QByteArray same = MountBytes(kSize);
    Application->Guard([&] { Form1->FileOpen(StuckPath(), 1); });
    Load(2, same);
    ASSERT_EQ(Panel(0), QStringLiteral("２つのファイルは一致しています。"));
    ASSERT_TRUE(fs->HangFromNowOn(true)); // nothing answers from now on
    const TStopRun run = StopWhenStuck(
        *fs, *Form3, [] { return true; }, [] { Form1->N4Click(nullptr); });
    ASSERT_FALSE(run.Rescued) << "the comparison waited for the mount outside its dialog";
    EXPECT_TRUE(run.Clicked);
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_EQ(Panel(0), QString()) << "a stopped comparison gives no verdict";
    EXPECT_FALSE(Form3->Showing());
    EXPECT_TRUE(Form1->Enabled());
    TearDown();
    fs.reset();
#endif
}

// Two files that differ, each on a disk whose reads fail once the load has read it: the
// lines that neither side can read again show "??" on both sides, and that is no agreement.
TEST_F(StuckFile, LinesThatNeitherFileCanReadAgainNeverAgree)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    constexpr qint64 kSize = 0x22;
    const QString a = FDir.filePath(QStringLiteral("a"));
    const QString b = FDir.filePath(QStringLiteral("b"));
    TStuckMount fsA(a, kSize, kSize + 1, 0, kSize, 0x11);
    TStuckMount fsB(b, kSize, kSize + 1, 0, kSize, 0x22);
    if (!fsA.Mounted() || !fsB.Mounted()) {
        GTEST_SKIP() << "the file system could not be mounted here: "
                     << fsA.Problem().toStdString();
    }
    const QString left = a + QStringLiteral("/stuck.bin");
    const QString right = b + QStringLiteral("/stuck.bin");
    RecordedQuestions().clear();
    Application->Guard([&] {
        Form1->FileOpen(left, 1);
        Form1->FileOpen(right, 2);
    });
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_EQ(Form1->RichEdit2->Store().Line(0), UnreadableDumpText());
    EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは不一致です。"));
    const QStringList log = LogMessages();
    EXPECT_TRUE(log.contains(QStringLiteral("不一致です。 アドレス(hex)000000-000010")));
    EXPECT_FALSE(log.join(u'|').contains(QStringLiteral("一致しています。 アドレス")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("ファイル") + left + QStringLiteral("、") + right +
                     QStringLiteral("を読み込んだとおりに読めません。 アドレス(hex)000000-000020")))
        << log.join(u'\n').toStdString();
    EXPECT_EQ(Form1->RichEdit2->Store().FirstColumnIn(0, clBlue), -1) << "no cell is blue";
    // Each file's trouble is said once the comparison is over, as for a changed file: one
    // box at a time, though both were seen at once (a box keeps the event loop running).
    static int open = 0;
    static int mostOpen = 0;
    const TQuestionBox previous = SetQuestionBox([](const QString& caption, const QString& text) {
        RecordedQuestions().append(caption + u'|' + text);
        mostOpen = std::max(mostOpen, ++open);
        QTest::qWait(500); // as long as a person takes to read it, at the least
        --open;
        return false;
    });
    EXPECT_TRUE(QTest::qWaitFor([] { return RecordedQuestions().size() == 2; }, 30000))
        << RecordedQuestions().join(u'\n').toStdString();
    SetQuestionBox(previous);
    EXPECT_EQ(mostOpen, 1);
    TearDown(); // lets the files go before their file systems end
#endif
}

// A read that hangs while the comparison waits for it: the panes still paint meanwhile
// (a resize, a scroll), without waiting for the hung file and without painting inside a
// paint; the comparison's stop ends the wait, and the comparison ends as stopped.
TEST_F(StuckFile, AStopEndsAComparisonThatWaitsForAHungRead)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    // More blocks than a pane keeps, so that the second comparison reads the first again;
    // the left differs in every block, so that no block is known to agree from the load.
    constexpr qint64 kSize = qint64{6} << 20;
    std::optional<TStuckMount> fs;
    if (const QString why = Mount(fs, kSize, kSize + 1); !why.isEmpty()) {
        GTEST_SKIP() << why.toStdString();
    }
    const TNormalSteps steps;
    QByteArray other = MountBytes(kSize);
    for (qint64 at = 7; at < kSize; at += qint64{1} << 20) {
        other[at] = static_cast<char>(~other[at]);
    }
    Load(1, other);
    Application->Guard([&] { Form1->FileOpen(StuckPath(), 2); });
    ASSERT_EQ(Panel(0), QStringLiteral("２つのファイルは不一致です。"));

    Form1->show();
    ASSERT_TRUE(fs->HangFromNowOn()); // every read hangs from now on
    // Qt says so when a paint runs inside a paint (the prelude of a crash in QPainter).
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg) {
                warnings.append(message);
            }
        });
    bool painted = false;
    const auto paintFirst = [&] {
        if (!painted) {
            painted = true;
            Form1->resize(Form1->size() + QSize(40, 40));
            Form1->RichEdit1->repaint();
            Form1->RichEdit2->repaint();
        }
        return true;
    };
    const TStopRun run = StopWhenStuck(*fs, *Form3, paintFirst, [] { Form1->N4Click(nullptr); });
    qInstallMessageHandler(previous);
    EXPECT_FALSE(warnings.join(u'\n').contains(QStringLiteral("Recursive repaint")))
        << warnings.join(u'\n').toStdString();
    ASSERT_FALSE(run.Rescued) << "the comparison waited for the hung read";
    EXPECT_TRUE(run.Clicked);
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_FALSE(Form3->Showing());
    EXPECT_TRUE(Form1->Enabled());
    EXPECT_TRUE(painted);
    EXPECT_EQ(Panel(0), QString()) << "a stopped comparison gives no verdict";
    EXPECT_FALSE(LogMessages().contains(QStringLiteral("操作はユーザーにより取り消されました。")))
        << "and writes no entry";
    EXPECT_NE(LogMessages().last(), QStringLiteral("比較終了しました。"));

    TearDown();
    fs.reset();
    EXPECT_TRUE(Eventually([] { return !HoldsFileNamed(QStringLiteral("stuck.bin")); }))
        << "the read lets the file go once it ends";
#endif
}

} // namespace
