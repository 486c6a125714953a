// Whatever file the user hands over, the program says what went wrong, cleans up, never
// changes the file and keeps working.
#include "Application.h"
#include "DropFileTarget.h"
#include "DumpFormat.h"
#include "FormsFixture.h"
#include "MemoryBudget.h"
#include "NamedCase.h"
#include "QtTestMain.h"
#include "RichEdit.h"
#include "StatusBar.h"
#include "TestFiles.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <new>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32

// After a failed load: no dialog, the window enabled, the other pane intact, and a
// good file on the same side loads and is compared.
void ExpectCleanAndWorking(const QTemporaryDir& dir, std::int64_t otherLines)
{
    EXPECT_FALSE(Form2->Showing());
    EXPECT_FALSE(Form3->Showing());
    EXPECT_TRUE(Form1->Enabled());
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), otherLines);
    RecordedErrors().clear();
    const QString good = dir.filePath(QStringLiteral("good.bin"));
    WriteFile(good, PatternBytes(40, 1));
    Application->Guard([&] { Form1->FileOpen(good, 2); });
    EXPECT_TRUE(RecordedErrors().isEmpty());
    EXPECT_EQ(Form1->RichEdit2->Store().Count(), 3);
    EXPECT_EQ(Form1->StatusBar1->PanelText(0), QStringLiteral("２つのファイルは一致しています。"));
}

struct TBadInput : TNamedCase
{
    std::function<QString(const QTemporaryDir&)> Prepare;
};

class BadInput : public FormsFixture, public testing::WithParamInterface<TBadInput>
{
};

TEST_P(BadInput, IsRefusedWithItsNameAndLeavesTheProgramWorking)
{
    Load(1, PatternBytes(40, 1));
    const QString path = GetParam().Prepare(FDir);
    const int descriptors = OpenDescriptorCount();
    RecordedErrors().clear();
    Application->Guard([&] { Form1->FileOpen(path, 2); });
    EXPECT_EQ(RecordedErrors(), QStringList{QStringLiteral("ラビッカ|ファイル ") + path +
                                            QStringLiteral(" は開けません.")});
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
    EXPECT_EQ(Form1->RichEdit2->Store().Count(), 0);
    ExpectCleanAndWorking(FDir, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadInput,
    testing::Values(
        TBadInput{"Missing", [](const QTemporaryDir& d) { return d.filePath(QStringLiteral("missing")); }},
        TBadInput{"Folder", [](const QTemporaryDir& d) { return d.path(); }},
        TBadInput{"FifoWithoutWriter",
                  [](const QTemporaryDir& d) {
                      const QString p = d.filePath(QStringLiteral("fifo"));
                      ::mkfifo(QFile::encodeName(p).constData(), 0600);
                      return p;
                  }},
        TBadInput{"CharacterDevice", [](const QTemporaryDir&) { return QStringLiteral("/dev/zero"); }},
        TBadInput{"Socket",
                  [](const QTemporaryDir& d) {
                      const QString p = d.filePath(QStringLiteral("sock"));
                      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                      sockaddr_un addr{};
                      addr.sun_family = AF_UNIX;
                      std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s",
                                    QFile::encodeName(p).constData());
                      ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
                      ::close(fd);
                      return p;
                  }},
        TBadInput{"LinkLoop",
                  [](const QTemporaryDir& d) {
                      const QString p = d.filePath(QStringLiteral("loop"));
                      ::symlink("loop", QFile::encodeName(p).constData());
                      return p;
                  }},
        TBadInput{"PathLongerThanTheSystemAllows",
                  [](const QTemporaryDir& d) {
                      return d.filePath(QString(5000, u'a'));
                  }}),
    TParamName());

#endif

struct TOddName : TNamedCase
{
    QString FileName;
};

class OddNames : public FormsFixture, public testing::WithParamInterface<TOddName>
{
};

TEST_P(OddNames, LoadAndAreLoggedUnchanged)
{
    const QString path = FDir.filePath(GetParam().FileName);
    WriteFile(path, PatternBytes(20, 2));
    Application->Guard([&] { Form1->FileOpen(path, 1); });
    EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 2);
    // A break inside a name shows as a mark, so it cannot start a log line; the rest of
    // the name is unchanged.
    QString shown = path;
    shown.replace(QLatin1Char('\n'), QStringLiteral("⟦U+000A⟧"));
    EXPECT_EQ(LogMessages(), QStringList{QStringLiteral("ファイルを") + shown +
                                         QStringLiteral("に設定しました。")});
}

// A line break is a legal character in a name on Linux only.
#ifndef _WIN32
const TOddName kNewline{"Newline", QStringLiteral("two\nlines.bin")};
#else
const TOddName kNewline{"Newline", QStringLiteral("no newline on this system.bin")};
#endif

INSTANTIATE_TEST_SUITE_P(Names, OddNames,
                         testing::Values(TOddName{"Spaces", QStringLiteral("a file with spaces.bin")},
                                         TOddName{"Japanese", QStringLiteral("比較用ファイル.bin")},
                                         TOddName{"Ampersand", QStringLiteral("this & that.bin")},
                                         kNewline,
                                         TOddName{"TwoHundredFiftyFiveBytes", QString(255, u'x')}),
                         TParamName());

using HostileFiles = FormsFixture;

#ifndef _WIN32
TEST_F(HostileFiles, AFileLockedByAnotherProcessIsRefusedUntilItIsReleased)
{
    const QString path = MakeFile(QStringLiteral("locked.bin"), PatternBytes(40, 1));
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("-o"), QStringLiteral("-x"), path, QStringLiteral("-c"),
                  QStringLiteral("echo held; sleep 20")});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "flock(1) is needed for this test";
    Application->Guard([&] { Form1->FileOpen(path, 1); });
    EXPECT_EQ(RecordedErrors(), QStringList{QStringLiteral("ラビッカ|ファイル ") + path +
                                            QStringLiteral(" は開けません.")});
    holder.kill();
    holder.waitForFinished();
    RecordedErrors().clear();
    Application->Guard([&] { Form1->FileOpen(path, 1); });
    EXPECT_TRUE(RecordedErrors().isEmpty());
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 3);
}

// Another process changes the file's length while it loads (at the third step). The
// stream reads ahead in blocks of 1 MiB, so the whole file was read at the first step:
// a shrink takes no line away, while the end of the file is asked for again when the
// load gets there, so a growth adds its bytes.
TEST_F(HostileFiles, AFileThatShrinksOrGrowsWhileReadGivesWhatWasRead)
{
    struct TRow
    {
        const char* Name;
        QStringList Command; // %1 is the path
        std::int64_t Lines;
        std::int64_t Read; // what the status says at the end: the bytes read
        bool Gone;         // the file no longer holds the lines read
    };
    const QByteArray bytes = PatternBytes(20000, 3);
    for (const TRow& row : {TRow{"shrinks", {QStringLiteral("truncate"), QStringLiteral("-s"),
                                             QStringLiteral("100"), QStringLiteral("%1")}, 1251, 20000, true},
                            TRow{"grows", {QStringLiteral("sh"), QStringLiteral("-c"),
                                           QStringLiteral("head -c 40 /dev/zero >> '%1'")}, 1253, 20040, false}}) {
        SCOPED_TRACE(row.Name);
        const QString path = MakeFile(QStringLiteral("changing.bin"), bytes);
        int pumps = 0;
        Application->SetOnPump([&] {
            if (Form2->Showing() && ++pumps == 3) {
                QStringList args = row.Command.mid(1);
                for (QString& a : args) {
                    a = a.arg(path);
                }
                QProcess::execute(row.Command.first(), args);
            }
        });
        Application->Guard([&] { Form1->FileOpen(path, 1); });
        Application->SetOnPump(nullptr);
        EXPECT_TRUE(RecordedErrors().isEmpty());
        EXPECT_EQ(Form1->RichEdit1->Store().Count(), row.Lines);
        // The pane reads its file where it lies: bytes that the file no longer holds as
        // they were read show as marks, never as other bytes.
        EXPECT_EQ(Form1->RichEdit1->Store().Line(1),
                  row.Gone
                      ? UnreadableDumpText()
                      : DumpText(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 16, 16));
        EXPECT_EQ(Panel(1), QStringLiteral("File1:Size=%1Byte").arg(row.Read));
        EXPECT_TRUE(Form1->Enabled());
    }
}

// Reading a file never changes it: content and modification time stay as they were.
TEST_F(HostileFiles, LoadingAndComparingLeaveTheFilesUntouched)
{
    const QString a = MakeFile(QStringLiteral("a.bin"), PatternBytes(5000, 1));
    const QString b = MakeFile(QStringLiteral("b.bin"), PatternBytes(5000, 2));
    const QDateTime aTime = QFileInfo(a).lastModified();
    const QDateTime bTime = QFileInfo(b).lastModified();
    Application->Guard([&] {
        Form1->FileOpen(a, 1);
        Form1->FileOpen(b, 2);
    });
    EXPECT_EQ(QFileInfo(a).lastModified(), aTime);
    EXPECT_EQ(QFileInfo(b).lastModified(), bTime);
    QFile fa(a);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), PatternBytes(5000, 1));
}
#endif

TEST_F(HostileFiles, RunningOutOfMemoryWhileLoadingIsReportedAndCleanedUp)
{
    Load(2, PatternBytes(40, 1));
    int blocks = 0;
    PaneBlockAllocationHook = [&] {
        if (++blocks == 2) {
            throw std::bad_alloc();
        }
    };
    RecordedErrors().clear();
    Load(1, PatternBytes((std::int64_t{3} << 20) / 2, 2));
    PaneBlockAllocationHook = nullptr;
    EXPECT_EQ(RecordedErrors(), QStringList{QStringLiteral("ラビッカ|メモリが不足しています.")});
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 65536) << "the first block's lines stay";
    EXPECT_TRUE(LogMessages().last().startsWith(QStringLiteral("ファイルを")));
    EXPECT_FALSE(LogMessages().contains(QStringLiteral("比較を開始します。")));
    EXPECT_FALSE(Form2->Showing());
    EXPECT_TRUE(Form1->Enabled());
    RecordedErrors().clear();
    Load(1, PatternBytes(40, 1));
    EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは一致しています。"));
}

using FaultsDuringWork = FormsFixture;

TEST_F(FaultsDuringWork, ACloseRequestDuringALoadOrAComparisonStopsItAndThenCloses)
{
    const QString cancelled = QStringLiteral("操作はユーザーにより取り消されました。");
    // The request, sent once when `dialog` shows; whether the window took it at once.
    const auto closeWhenShowing = [](TForm* dialog, bool& sent, bool& accepted) {
        Application->SetOnPump([dialog, &sent, &accepted] {
            if (dialog->Showing() && !sent) {
                sent = true;
                QCloseEvent close;
                QCoreApplication::sendEvent(Form1, &close);
                accepted = close.isAccepted();
            }
        });
    };

    Form1->show();
    bool sent = false;
    bool accepted = true;
    closeWhenShowing(Form2, sent, accepted);
    Load(1, PatternBytes(1000, 1));
    EXPECT_TRUE(sent);
    EXPECT_FALSE(accepted) << "the windows do not go from under the load";
    EXPECT_LT(Form1->RichEdit1->Store().Count(), 63) << "the load stopped";
    ASSERT_EQ(LogMessages().size(), 2);
    EXPECT_EQ(LogMessages().first(), cancelled) << "as its stop button stops it";
    EXPECT_TRUE(QTest::qWaitFor([] { return !Form1->isVisible(); }, 30000));
    EXPECT_TRUE(Form1->DropFileTarget1->Areas().empty()) << "closed as the main window closes";

    Form1->show();
    Form1->FormCreate();
    Application->SetOnPump(nullptr);
    Load(1, PatternBytes(1000, 1));
    sent = false;
    accepted = true;
    closeWhenShowing(Form3, sent, accepted);
    Load(2, PatternBytes(1000, 2));
    EXPECT_TRUE(sent);
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(LogMessages().contains(QStringLiteral("比較を開始します。")));
    EXPECT_FALSE(LogMessages().contains(QStringLiteral("比較終了しました。"))) << "it stopped";
    EXPECT_EQ(LogMessages().count(cancelled), 2) << "the comparison's stop says so too";
    EXPECT_TRUE(QTest::qWaitFor([] { return !Form1->isVisible(); }, 30000));
}

TEST_F(FaultsDuringWork, StopClickedTwiceCancelsOnce)
{
    int pumps = 0;
    Application->SetOnPump([&] {
        if (Form2->Showing() && ++pumps == 2) {
            Form2->Button1->click();
            Form2->Button1->click();
        }
    });
    Load(1, PatternBytes(1000, 1));
    EXPECT_EQ(LogMessages().count(QStringLiteral("操作はユーザーにより取り消されました。")), 1);
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 2);
}

TEST_F(FaultsDuringWork, ASecondDropDuringALoadIsRefused)
{
    Form1->show();
    const QString other = MakeFile(QStringLiteral("other.bin"), PatternBytes(40, 9));
    bool dropped = true;
    Application->SetOnPump([&] {
        if (Form2->Showing() && dropped) {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(other)});
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
            QCoreApplication::sendEvent(Form1->Panel2, &enter);
            QDropEvent drop(QPoint(20, 20), Qt::CopyAction, &data, {}, {});
            QCoreApplication::sendEvent(Form1->Panel2, &drop);
            dropped = drop.isAccepted();
        }
    });
    Load(1, PatternBytes(1000, 1));
    EXPECT_FALSE(dropped);
    EXPECT_EQ(Form1->RichEdit2->Store().Count(), 0);
    EXPECT_EQ(LogMessages().size(), 1);
}

TEST_F(FaultsDuringWork, APaneEditedBetweenLoadsIsReplacedWhole)
{
    Load(1, PatternBytes(40, 1));
    Form1->RichEdit1->Store().Replace({1, 5}, {2, 3}, QStringLiteral("typed\r\ntext"));
    Load(1, PatternBytes(40, 1));
    const QByteArray bytes = PatternBytes(40, 1);
    EXPECT_EQ(Form1->RichEdit1->Store().Count(), 3);
    EXPECT_EQ(Form1->RichEdit1->Store().Line(1),
              DumpText(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 16, 16));
}

} // namespace
