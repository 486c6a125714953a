#include "BufStream.h"
#include "Exception.h"
#include "NamedCase.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32

QString OpenError(const QString& name)
{
    return QStringLiteral("ファイル ") + name + QStringLiteral(" は開けません");
}

// Each case prepares a path in `dir` (and may keep something alive in `hold`) that the
// stream must refuse with the open error, leaving no descriptor behind.
struct TOpenFailure : TNamedCase
{
    std::function<QString(const QTemporaryDir& dir, std::shared_ptr<void>& hold)> Prepare;
};

class OpenFailures : public testing::TestWithParam<TOpenFailure>
{
};

TEST_P(OpenFailures, AreRefusedWithTheNameAndLeaveNothingOpen)
{
    QTemporaryDir dir;
    std::shared_ptr<void> hold;
    const QString path = GetParam().Prepare(dir, hold);
    const int before = OpenDescriptorCount();
    try {
        TBufFileStream stream(path, fmOpenReadExclusive, 16);
        FAIL() << "opened " << qPrintable(path);
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), OpenError(path));
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
}

QString Regular(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("使用中 file.bin"));
    WriteFile(path, PatternBytes(100));
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Posix, OpenFailures,
    testing::Values(
        // "%s" in the name must come out as it is, not be taken for the message's slot.
        TOpenFailure{"Missing",
                     [](const QTemporaryDir& d, auto&) { return d.filePath(QStringLiteral("no%sne.bin")); }},
        TOpenFailure{"Folder", [](const QTemporaryDir& d, auto&) { return d.path(); }},
        // A FIFO without a writer would block a plain open forever.
        TOpenFailure{"FifoWithoutWriter",
                     [](const QTemporaryDir& d, auto&) {
                         const QString p = d.filePath(QStringLiteral("fifo"));
                         EXPECT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
                         return p;
                     }},
        TOpenFailure{"Socket",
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
                     }},
        TOpenFailure{"CharacterDevice", [](const QTemporaryDir&, auto&) { return QStringLiteral("/dev/zero"); }},
        // Another holder has the file: the lock is per open, so a second stream in this
        // process sees the first one exactly as it would see another program.
        TOpenFailure{"HeldByAnotherStream",
                     [](const QTemporaryDir& d, std::shared_ptr<void>& hold) {
                         const QString p = Regular(d);
                         hold = std::make_shared<TBufFileStream>(p, fmOpenReadExclusive, 16);
                         return p;
                     }},
        TOpenFailure{"LoopingLink",
                     [](const QTemporaryDir& d, auto&) {
                         const QString p = d.filePath(QStringLiteral("loop"));
                         EXPECT_EQ(::symlink("loop", QFile::encodeName(p).constData()), 0);
                         return p;
                     }}),
    TParamName());

TEST(FileStream, ReleasingTheStreamReleasesTheFile)
{
    QTemporaryDir dir;
    const QString path = Regular(dir);
    const int before = OpenDescriptorCount();
    {
        TBufFileStream first(path, fmOpenReadExclusive, 16);
        EXPECT_THROW(TBufFileStream(path, fmOpenReadExclusive, 16), EFOpenError);
    }
    EXPECT_EQ(OpenDescriptorCount(), before);
    TBufFileStream again(path, fmOpenReadExclusive, 16);
    char buf[16];
    EXPECT_EQ(again.Read(buf, 16), 16);
}

// A file its reader may not read. Root reads everything, so as root the check runs in a
// child process that has given up root for an unprivileged user.
TEST(FileStream, AFileWithoutReadPermissionIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner | QFileDevice::ExeOther |
                                                      QFileDevice::ReadOther));
    const QString path = Regular(dir);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0200), 0);
    const auto refused = [&path] {
        try {
            TBufFileStream stream(path, fmOpenReadExclusive, 16);
            return false;
        } catch (const EFOpenError& e) {
            return e.Message() == OpenError(path);
        }
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(refused());
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // nobody:nogroup
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        ::_exit(refused() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not drop root; 1: the file was opened";
}

TEST(FileStream, ALinkToARegularFileOpens)
{
    QTemporaryDir dir;
    const QString path = Regular(dir);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);
    TBufFileStream stream(link, fmOpenReadExclusive, 16);
    EXPECT_EQ(stream.Size(), 100);
}

#endif

TEST(FileStream, OnlyTheReadOnlyExclusiveModeExists)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    WriteFile(path, PatternBytes(10));
    EXPECT_THROW(TFileStream(path, 2), EFOpenError);
}

TEST(FormatText, InsertsTheArgumentVerbatim)
{
    EXPECT_EQ(FormatText(QStringLiteral("ファイル %s は開けません"), QStringLiteral("a%1b%s")),
              QStringLiteral("ファイル a%1b%s は開けません"));
    EXPECT_EQ(FormatText(QStringLiteral("no slot"), QStringLiteral("x")),
              QStringLiteral("no slot"));
}

} // namespace
