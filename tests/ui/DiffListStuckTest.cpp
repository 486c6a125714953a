// The list of differences over a file on a hung mount (the tests' FUSE file system, its
// reads hanging once both panes have loaded): its worker waits for a read that never
// returns, and the window never waits for the worker. The stop, the window's close, a new
// load and the main window's close each end the list at once; the worker is left behind
// and lets the file go once its read fails at last. The program ends as well.
#include "Application.h"
#include "ChildProcess.h"
#include "Controls.h"
#include "DiffListForm.h"
#include "DiffListModel.h"
#include "Eventually.h"
#include "ListView.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "ShownForms.h"
#include "StuckMount.h"

#include <QTest>
#include <chrono>
#include <functional>
#include <optional>

namespace {

#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)

using namespace std::chrono_literals;

// The mounted file's bytes: byte i is i % 251.
constexpr qint64 kSize = 64 << 10;

QByteArray MountedBytes()
{
    QByteArray bytes(kSize, Qt::Uninitialized);
    for (qint64 i = 0; i < kSize; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// The mounted bytes with a few changed, for the other pane.
QByteArray OtherBytes()
{
    QByteArray bytes = MountedBytes();
    bytes[1000] = static_cast<char>(bytes[1000] ^ 0x5A);
    return bytes;
}

#endif

class DiffListStuck : public ShownForms
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_STUCK_MOUNT();
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
        FFs.emplace(FDir.filePath(QStringLiteral("mnt")), kSize, kSize + 1);
        if (!FFs->Mounted()) {
            GTEST_SKIP() << "the file system could not be mounted here: "
                         << FFs->Problem().toStdString();
        }
#endif
        ShownForms::SetUp();
        // Steps of a normal time slice: a line a step, as the tests' pumps make them, and a
        // paint of the shown window between them would make the loads crawl.
        Application->SetPumpInterval(std::chrono::milliseconds(10));
    }
    void TearDown() override
    {
        Application->SetPumpInterval(std::chrono::milliseconds(0));
        ShownForms::TearDown();
    }

#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    QString StuckPath() const
    {
        return FDir.filePath(QStringLiteral("mnt/stuck.bin"));
    }
    // Ends after the windows (TearDown), which hold its file.
    std::optional<TStuckMount> FFs;
#endif
};

TEST_F(DiffListStuck, EveryWayOutEndsTheListAtOnceAndTheWorkerLetsGoLater)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    Application->Guard([&] { Form1->FileOpen(StuckPath(), 1); });
    Load(2, OtherBytes());
    ASSERT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    ASSERT_EQ(Panel(0), QStringLiteral("２つのファイルは不一致です。"));
    ASSERT_TRUE(FFs->HangFromNowOn()); // every read hangs from now on

    // Should the window wait for a worker, the watchdog ends the file system: the read
    // fails, the wait ends, and the test fails instead of hanging.
    TRescue rescue(120s, FFs->Ender());
    // Starts the list's work and waits until its read of the file is stuck.
    const auto stuckList = [&](const std::function<void()>& start) {
        const qsizetype before = FFs->StuckReads();
        start();
        TDiffListForm* list = Form1->DiffList();
        EXPECT_TRUE(list != nullptr && list->Busy());
        return QTest::qWaitFor([&] { return FFs->StuckReads() > before; }, 30000);
    };
    const auto refresh = [] {
        QTest::mouseClick(Form1->DiffList()->RefreshButton, Qt::LeftButton);
    };
    const auto ctrlL = [] { QTest::keyClick(Form1->RichEdit1, Qt::Key_L, Qt::ControlModifier); };
    const QString stopped = QStringLiteral("一覧の作成を中止しました。［更新］で作り直せます。");
    const struct
    {
        const char* Way;
        std::function<void()> Start;
        std::function<void()> End;
        QString Status; // what the list says after
    } ways[] = {
        {"Escape", ctrlL, [] { QTest::keyClick(Form1->DiffList()->List, Qt::Key_Escape); },
         stopped},
        {"中止", refresh, [] { QTest::mouseClick(Form1->DiffList()->StopButton, Qt::LeftButton); },
         stopped},
        {"closing the list", refresh,
         [] { QTest::mouseClick(Form1->DiffList()->CloseButton, Qt::LeftButton); }, stopped},
        {"a new load", ctrlL, [this] { Load(2, OtherBytes()); },
         QStringLiteral("ペインのファイルが変わりました。［更新］で一覧を作り直します。")},
    };
    for (const auto& way : ways) {
        ASSERT_TRUE(stuckList(way.Start)) << way.Way << ": the list's read never got stuck";
        way.End();
        EXPECT_FALSE(Form1->DiffList()->Busy()) << way.Way;
        EXPECT_EQ(Form1->DiffList()->Status->Caption(), way.Status) << way.Way;
        EXPECT_EQ(Form1->DiffList()->Model->rowCount(), 0) << way.Way;
    }
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは不一致です。")) << "the new load compared";

    // The main window goes while a worker waits.
    ASSERT_TRUE(stuckList(ctrlL));
    TearDown();
    rescue.Finish();
    ASSERT_FALSE(rescue.Rescued()) << "the window waited for the list's worker";

    // The workers left behind hold the file until their reads end, and then let it go.
    EXPECT_TRUE(HoldsFileNamed(QStringLiteral("stuck.bin")));
    FFs.reset();
    EXPECT_TRUE(Eventually([] { return !HoldsFileNamed(QStringLiteral("stuck.bin")); }))
        << "a worker left behind still holds the file after its read failed";
#endif
}

// A mount that no longer answers even about the file's state: the list's work starts
// without the window's asking the system anything it could wait for (a new open of the
// file by its name would), and its stop ends it at once.
TEST_F(DiffListStuck, AListBesideAMountThatNoLongerAnswersStartsAndStops)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    Application->Guard([&] { Form1->FileOpen(StuckPath(), 1); });
    Load(2, OtherBytes());
    ASSERT_EQ(Panel(0), QStringLiteral("２つのファイルは不一致です。"));
    ASSERT_TRUE(FFs->HangFromNowOn(true));
    TRescue rescue(120s, FFs->Ender());
    const qsizetype before = FFs->StuckReads();
    QTest::keyClick(Form1->RichEdit1, Qt::Key_L, Qt::ControlModifier);
    TDiffListForm* list = Form1->DiffList();
    ASSERT_TRUE(list != nullptr && list->Busy()) << RecordedErrors().join(u'\n').toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FFs->StuckReads() > before; }, 30000));
    QTest::mouseClick(list->StopButton, Qt::LeftButton);
    EXPECT_FALSE(list->Busy());
    EXPECT_EQ(list->Status->Caption(),
              QStringLiteral("一覧の作成を中止しました。［更新］で作り直せます。"));
    TearDown();
    rescue.Finish();
    EXPECT_FALSE(rescue.Rescued()) << "the window waited for the hung mount";
    FFs.reset();
#endif
}

#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
// Whether the process's main thread has ended (its other threads may still be there).
bool MainThreadEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/task/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true; // the process has gone
    }
    const QByteArray fields = stat.readAll();
    const qsizetype state = fields.lastIndexOf(')') + 2;
    return state >= 2 && state < fields.size() && (fields[state] == 'Z' || fields[state] == 'X');
}
#endif

// The program, ended by its main window's close while the list's worker waits for the
// read: its main thread ends, holding up for nobody. The system ends the process only
// once the worker's read returns (here when the file system ends, as a hung mount's
// reads return when it is forced off), and the program ends as usual, without a crash.
TEST_F(DiffListStuck, TheProgramEndsWhileTheListWaitsForAHungRead)
{
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    const QString other = MakeFile(QStringLiteral("other.bin"), OtherBytes());
    // A leak check at the end (a sanitizer build's) stops every thread to read its memory,
    // and a thread in the system's uninterruptible wait for the file system never stops:
    // the check would hang the very end it checks, so the program ends without it here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0"));
    TChild program(QStringLiteral(DIFF_LIST_EXIT_CHILD), {StuckPath(), other}, environment);
    QByteArray output;
    ASSERT_TRUE(WaitForOutput(*program, output, "loaded\n", 30000)) << output.toStdString();
    ASSERT_TRUE(FFs->HangFromNowOn());
    const qsizetype before = FFs->StuckReads();
    program->write("list\n");
    ASSERT_TRUE(WaitForOutput(*program, output, "listing\n", 30000)) << output.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FFs->StuckReads() > before; }, 30000))
        << "the list's read never got stuck";

    program->write("close\n");
    const qint64 pid = program->processId();
    EXPECT_TRUE(QTest::qWaitFor([&] { return MainThreadEnded(pid); }, 30000))
        << "the program's main thread waits for the list's worker";
    FFs.reset();
    ASSERT_TRUE(program->waitForFinished(30000));
    output += program->readAllStandardOutput();
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_FALSE(output.contains("error ")) << output.toStdString();
#endif
}

} // namespace
