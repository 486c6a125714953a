// Whatever file the user hands over, the program says what went wrong, cleans up, never
// changes the file and keeps working.
#include "Application.h"
#include "BufStream.h"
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
#include <array>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#ifndef _WIN32
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// Root reads every file whatever its permissions: for as long as it is kept, this thread
// (the one that opens files for the windows) gives up the capabilities that let it.
std::shared_ptr<void> WithoutRootsReadRight()
{
    if (::geteuid() != 0) {
        return nullptr;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    auto saved = std::make_shared<std::array<__user_cap_data_struct, 2>>();
    EXPECT_EQ(::syscall(SYS_capget, &header, saved->data()), 0);
    std::array<__user_cap_data_struct, 2> lowered = *saved;
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    EXPECT_EQ(::syscall(SYS_capset, &header, lowered.data()), 0);
    return std::shared_ptr<void>(nullptr, [header, saved](void*) mutable {
        EXPECT_EQ(::syscall(SYS_capset, &header, saved->data()), 0);
    });
}
#endif

// A load into the right pane that fails, with the left pane loaded. Prepare makes what the
// load meets and returns its name; what it puts in `hold` lives until the load has ended.
struct TLoadFailure : TNamedCase
{
    enum TAlso
    {
        Nothing,
        ReplacesALoadedFile, // the right pane showed a compared file before
        LoadsOnceLetGo,      // the file is held by another: it loads once that lets it go
    };
    std::function<QString(const QTemporaryDir& dir, std::shared_ptr<void>& hold)> Prepare;
    const char16_t* Error;  // the error box's text; %1 is the name
    std::int64_t Lines = 0; // the lines read before the failure, which the pane keeps
    TAlso Also = Nothing;
};

constexpr const char16_t* kCannotOpen = u"ファイル %1 は開けません.";

QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromUtf8(name));
    WriteFile(path, bytes);
    return path;
}

class LoadFailures : public FormsFixture, public testing::WithParamInterface<TLoadFailure>
{
protected:
    // What a failed load must leave: its message alone, the lines read before the failure,
    // the other pane as it was, no size or verdict that no longer holds, no log entry but
    // the file's own, no dialog, the window enabled, no handle of the file but the one that
    // a pane holds while it shows lines read in place; and afterwards (once `hold` lets go)
    // a good file loads on the same side and is compared.
    void ExpectCleanEnd(const QString& path, const QStringList& logBefore, int descriptorsBefore,
                        std::shared_ptr<void>& hold)
    {
        const TLoadFailure& c = GetParam();
        // A file that opened has its size beside the pane and its entry in the log.
        const bool opened = QString::fromUtf16(c.Error) != QString::fromUtf16(kCannotOpen);
        const bool replaced = c.Also == TLoadFailure::ReplacesALoadedFile;
        EXPECT_EQ(RecordedErrors(),
                  QStringList{QStringLiteral("ラビッカ|") + QString::fromUtf16(c.Error).arg(path)});
        EXPECT_EQ(Form1->RichEdit2->Store().Count(), c.Lines);
        EXPECT_EQ(Form1->RichEdit1->Store().Count(), 3) << "the other pane is left alone";
        EXPECT_EQ(Panel(2), opened ? QStringLiteral("File2:Size=%1Byte").arg(QFileInfo(path).size())
                                   : QString());
        EXPECT_EQ(Panel(0), QString()) << "no verdict stands";
        EXPECT_EQ(LogMessages(), opened
                                     ? logBefore + QStringList{QStringLiteral("ファイルを") + path +
                                                               QStringLiteral("に設定しました。")}
                                     : logBefore)
            << "no comparison starts";
        EXPECT_FALSE(Form2->Showing());
        EXPECT_FALSE(Form3->Showing());
        EXPECT_TRUE(Form1->Enabled());
        if (descriptorsBefore >= 0) { // -1 where they cannot be counted
            const int expected = descriptorsBefore - (replaced ? 1 : 0) + (c.Lines > 0 ? 1 : 0);
            EXPECT_EQ(SettledDescriptorCount(expected), expected);
        }

        hold.reset();
        const int released = OpenDescriptorCount();
        RecordedErrors().clear();
        const QString next = c.Also == TLoadFailure::LoadsOnceLetGo
                                 ? path
                                 : MakeFile(QStringLiteral("good.bin"), PatternBytes(40, 1));
        Application->Guard([&] { Form1->FileOpen(next, 2); });
        EXPECT_TRUE(RecordedErrors().isEmpty()) << RecordedErrors().join(u'\n').toStdString();
        EXPECT_EQ(Form1->RichEdit2->Store().Count(), 3);
        EXPECT_EQ(Panel(0), QStringLiteral("２つのファイルは一致しています。"));
        if (released >= 0) {
            const int expected = released + 1 - (c.Lines > 0 ? 1 : 0);
            EXPECT_EQ(SettledDescriptorCount(expected), expected)
                << "the failed file goes with its pane";
        }
    }
};

TEST_P(LoadFailures, SayWhatWentWrongAndLeaveTheProgramWorking)
{
    Load(1, PatternBytes(40, 1));
    if (GetParam().Also == TLoadFailure::ReplacesALoadedFile) {
        Load(2, PatternBytes(40, 1));
    }
    std::shared_ptr<void> hold;
    const QString path = GetParam().Prepare(FDir, hold);
    const QStringList log = LogMessages();
    const int descriptors = OpenDescriptorCount();
    RecordedErrors().clear();
    Application->Guard([&] { Form1->FileOpen(path, 2); });
    ExpectCleanEnd(path, log, descriptors, hold);
}

std::vector<TLoadFailure> LoadFailureCases()
{
    std::vector<TLoadFailure> cases{
        // The name is shown as it is: "&" is no accelerator, and the pane's old file goes.
        {{"MissingInPlaceOfALoadedFile"},
         [](const QTemporaryDir& d, auto&) {
             return d.filePath(QStringLiteral("ない & file.bin"));
         },
         kCannotOpen,
         0,
         TLoadFailure::ReplacesALoadedFile},
        // The pane fills up part-way through the file: the lines that fit stay.
        {{"FullPane"},
         [](const QTemporaryDir& d, auto&) {
             Form1->RichEdit2->Store().SetTextLimit(10 * kDumpLineStride);
             return Write(d, "full.bin", PatternBytes(400, 2));
         },
         u"RichEdit での行の挿入エラー.",
         10},
        // Memory runs out at the second block of 1 MiB: the first block's lines stay.
        {{"OutOfMemory"},
         [](const QTemporaryDir& d, std::shared_ptr<void>& hold) {
             PaneBlockAllocationHook = [blocks = 0]() mutable {
                 if (++blocks == 2) {
                     throw std::bad_alloc();
                 }
             };
             hold =
                 std::shared_ptr<void>(nullptr, [](void*) { PaneBlockAllocationHook = nullptr; });
             return Write(d, "big.bin", PatternBytes((std::int64_t{3} << 20) / 2, 2));
         },
         u"メモリが不足しています.",
         65536},
    };
#ifndef _WIN32
    const std::vector<TLoadFailure> posix{
        // "%s" in the name must come out as it is, not be taken for the message's slot.
        {{"Missing"},
         [](const QTemporaryDir& d, auto&) { return d.filePath(QStringLiteral("no%sne.bin")); },
         kCannotOpen},
        {{"Folder"}, [](const QTemporaryDir& d, auto&) { return d.path(); }, kCannotOpen},
        // A FIFO without a writer would block a plain open forever.
        {{"FifoWithoutWriter"},
         [](const QTemporaryDir& d, auto&) {
             const QString p = d.filePath(QStringLiteral("fifo"));
             EXPECT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
             return p;
         },
         kCannotOpen},
        {{"CharacterDevice"},
         [](const QTemporaryDir&, auto&) { return QStringLiteral("/dev/zero"); },
         kCannotOpen},
        // A socket with a server listening on it.
        {{"Socket"},
         [](const QTemporaryDir& d, std::shared_ptr<void>& hold) {
             const QString p = d.filePath(QStringLiteral("sock"));
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             const QByteArray native = QFile::encodeName(p);
             std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", native.constData());
             EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
             EXPECT_EQ(::listen(fd, 1), 0);
             hold = std::shared_ptr<void>(nullptr, [fd](void*) { ::close(fd); });
             return p;
         },
         kCannotOpen},
        {{"LinkLoop"},
         [](const QTemporaryDir& d, auto&) {
             const QString p = d.filePath(QStringLiteral("loop"));
             EXPECT_EQ(::symlink("loop", QFile::encodeName(p).constData()), 0);
             return p;
         },
         kCannotOpen},
        {{"PathLongerThanTheSystemAllows"},
         [](const QTemporaryDir& d, auto&) { return d.filePath(QString(5000, u'a')); },
         kCannotOpen},
        // The lock is per open, so a second stream in this process sees the first one
        // exactly as it would see another program.
        {{"HeldByAnotherStream"},
         [](const QTemporaryDir& d, std::shared_ptr<void>& hold) {
             const QString p = Write(d, "held.bin", PatternBytes(40, 1));
             hold = std::make_shared<TBufFileStream>(p, fmOpenReadExclusive, 16);
             return p;
         },
         kCannotOpen,
         0,
         TLoadFailure::LoadsOnceLetGo},
        {{"LockedByAnotherProcess"},
         [](const QTemporaryDir& d, std::shared_ptr<void>& hold) {
             const QString p = Write(d, "locked.bin", PatternBytes(40, 1));
             const std::shared_ptr<QProcess> holder(new QProcess, [](QProcess* process) {
                 process->kill();
                 process->waitForFinished();
                 delete process;
             });
             holder->start(QStringLiteral("flock"),
                           {QStringLiteral("-o"), QStringLiteral("-x"), p, QStringLiteral("-c"),
                            QStringLiteral("echo held; sleep 20")});
             EXPECT_TRUE(holder->waitForReadyRead(10000)) << "flock(1) is needed for this test";
             hold = holder;
             return p;
         },
         kCannotOpen,
         0,
         TLoadFailure::LoadsOnceLetGo},
        {{"WithoutReadPermission"},
         [](const QTemporaryDir& d, std::shared_ptr<void>& hold) {
             const QString p = Write(d, "unreadable.bin", PatternBytes(40, 1));
             EXPECT_EQ(::chmod(QFile::encodeName(p).constData(), 0200), 0);
             hold = WithoutRootsReadRight();
             return p;
         },
         kCannotOpen},
        // Every read fails: the load ends with the read error, and is not taken for a
        // short file that could be compared.
        {{"ReadError"},
         [](const QTemporaryDir&, auto&) { return QStringLiteral("/proc/self/mem"); },
         u"ファイル %1 は読み込めません."},
    };
    cases.insert(cases.end(), posix.begin(), posix.end());
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailures, testing::ValuesIn(LoadFailureCases()), TParamName());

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

using FaultsDuringWork = FormsFixture;

// The disabled window cannot be closed under a running operation: a window manager's close
// request is refused and the operation goes on to its end.
TEST_F(FaultsDuringWork, ACloseRequestDuringALoadOrAComparisonIsRefused)
{
    // The request, sent once when `dialog` shows; whether the window took it.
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
    for (TForm* dialog : {static_cast<TForm*>(Form2), static_cast<TForm*>(Form3)}) {
        SCOPED_TRACE(dialog->Caption().toStdString());
        const qsizetype before = LogMessages().size();
        bool sent = false;
        bool accepted = true;
        closeWhenShowing(dialog, sent, accepted);
        Load(1, PatternBytes(1000, 1));
        Load(2, PatternBytes(1000, 2));
        Application->SetOnPump(nullptr);
        EXPECT_TRUE(sent);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(Form1->RichEdit1->Store().Count(), 63) << "the load ran to its end";
        const QStringList log = LogMessages().mid(before);
        EXPECT_TRUE(log.contains(QStringLiteral("比較終了しました。")));
        EXPECT_FALSE(log.contains(QStringLiteral("操作はユーザーにより取り消されました。")));
        EXPECT_TRUE(Form1->isVisible());
        EXPECT_TRUE(Form1->Enabled());
    }
    Form1->Close(); // idle, the window closes as always
    EXPECT_FALSE(Form1->isVisible());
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
