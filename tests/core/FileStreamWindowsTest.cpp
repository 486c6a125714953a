// What the file stream does where Windows differs from Linux: the share mode that keeps
// every other opener out until the stream shares the file, the change time that tells a
// change whose modification time was put back, both slashes, device and pipe names, the
// read-only attribute.
#ifdef _WIN32

#include "BufStream.h"
#include "Exception.h"
#include "NamedCase.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

QString OpenError(const QString& name)
{
    return QStringLiteral("ファイル ") + name + QStringLiteral(" は開けません");
}

// Opening `path` must fail with the open error naming it exactly as it was passed.
void ExpectRefused(const QString& path)
{
    try {
        TBufFileStream stream(path, fmOpenReadExclusive, 16);
        ADD_FAILURE() << "opened " << qPrintable(path);
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), OpenError(path));
    }
}

QString Regular(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("使用中 file.bin"));
    WriteFile(path, PatternBytes(100));
    return path;
}

LPCWSTR Wide(const QString& s)
{
    return reinterpret_cast<LPCWSTR>(s.utf16());
}

// A handle of another opener, closed with the object.
std::shared_ptr<void> Hold(HANDLE h)
{
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    return std::shared_ptr<void>(h, [](void* p) {
        if (p != INVALID_HANDLE_VALUE) {
            CloseHandle(p);
        }
    });
}

// Until it is shared, the stream holds its file alone: nobody else may open it at all, by
// whatever spelling of its name. A file someone else has open cannot be held alone: it is
// shared with them when they let others read it, and refused when they do not (another
// load still reading it). Once released, it opens again.
TEST(WindowsFileStream, HoldsTheFileAloneUntilShared)
{
    QTemporaryDir dir;
    const QString path = Regular(dir);
    const QString native = QDir::toNativeSeparators(path);
    {
        TBufFileStream first(path, fmOpenReadExclusive, 16);
        ExpectRefused(path);
        ExpectRefused(native);
        QFile reader(path); // asks for reading and shares everything
        EXPECT_FALSE(reader.open(QIODevice::ReadOnly)) << "another reader got in";
    }
    {
        const auto reader = Hold(CreateFileW(Wide(native), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        TBufFileStream shared(path, fmOpenReadExclusive, 16);
        char buf[100];
        EXPECT_EQ(shared.Read(buf, 100), 100);
        EXPECT_EQ(QByteArray(buf, 100), PatternBytes(100));
    }
    {
        const auto keeper = Hold(CreateFileW(Wide(native), GENERIC_READ, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ExpectRefused(path);
    }
    TBufFileStream again(native, fmOpenReadExclusive, 16);
    char buf[100];
    EXPECT_EQ(again.Read(buf, 100), 100);
    EXPECT_EQ(QByteArray(buf, 100), PatternBytes(100));
}

// Overwrites the file, then gives it back its modification time, through a handle of
// another opener.
void RewriteWithItsTimePutBack(const QString& native, const QByteArray& bytes)
{
    const auto writer =
        Hold(CreateFileW(Wide(native), GENERIC_WRITE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    FILETIME written{};
    ASSERT_TRUE(GetFileTime(writer.get(), nullptr, nullptr, &written));
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(writer.get(), bytes.constData(), static_cast<DWORD>(bytes.size()), &done,
                          nullptr));
    ASSERT_EQ(done, static_cast<DWORD>(bytes.size()));
    ASSERT_TRUE(SetFileTime(writer.get(), nullptr, nullptr, &written));
}

// Once shared, the file is open to others as the window shows it: another load, a reader,
// a writer, a rename and a deletion all get in, the stream still reads the file it loaded,
// and its state tells the change even with the modification time put back.
TEST(WindowsFileStream, OnceSharedOthersReadWriteRenameAndDelete)
{
    QTemporaryDir dir;
    const QString path = Regular(dir);
    const QString native = QDir::toNativeSeparators(path);
    TBufFileStream stream(path, fmOpenReadExclusive, 16);
    char buf[100];
    ASSERT_EQ(stream.Read(buf, 100), 100);
    TFileState loaded;
    ASSERT_TRUE(stream.State(loaded));
    stream.Share();

    EXPECT_NO_THROW(TBufFileStream(path, fmOpenReadExclusive, 16)) << "another load";
    QFile reader(path);
    EXPECT_TRUE(reader.open(QIODevice::ReadOnly)) << "a reader";
    reader.close();
    const QByteArray other = PatternBytes(100, 2);
    RewriteWithItsTimePutBack(native, other);
    TFileState now;
    ASSERT_TRUE(stream.State(now));
    EXPECT_EQ(now.Modified, loaded.Modified) << "the time was put back";
    EXPECT_NE(now, loaded) << "the change time tells";

    auto bytes = std::make_shared_for_overwrite<std::uint8_t[]>(100);
    EXPECT_EQ(stream.ReadAt(0, bytes, 100, std::chrono::seconds(30)), 100);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.get()), 100), other);
    const QString moved = QDir::toNativeSeparators(dir.filePath(QStringLiteral("moved.bin")));
    EXPECT_TRUE(MoveFileW(Wide(native), Wide(moved))) << GetLastError();
    EXPECT_TRUE(DeleteFileW(Wide(moved))) << GetLastError();
}

struct TWindowsRefusal : TNamedCase
{
    std::function<QString(const QTemporaryDir& dir)> Path;
};

class WindowsRefusals : public testing::TestWithParam<TWindowsRefusal>
{
};

TEST_P(WindowsRefusals, NameTheFileAsItWasPassed)
{
    QTemporaryDir dir;
    ExpectRefused(GetParam().Path(dir));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowsRefusals,
    testing::Values(
        TWindowsRefusal{"FolderWithSlashes", [](const QTemporaryDir& d) { return d.path(); }},
        TWindowsRefusal{"FolderWithBackslashes",
                        [](const QTemporaryDir& d) { return QDir::toNativeSeparators(d.path()); }},
        TWindowsRefusal{"FolderWithTrailingBackslash",
                        [](const QTemporaryDir& d) {
                            return QDir::toNativeSeparators(d.path()) + QLatin1Char('\\');
                        }},
        TWindowsRefusal{"MissingWithBackslashes",
                        [](const QTemporaryDir& d) {
                            return QDir::toNativeSeparators(
                                d.filePath(QStringLiteral("no%sne.bin")));
                        }},
        TWindowsRefusal{"MissingWithMixedSlashes",
                        [](const QTemporaryDir& d) {
                            return QDir::toNativeSeparators(d.path()) +
                                   QStringLiteral("/no%1ne.bin");
                        }},
        // The null device opens like a file but is a character device that never ends.
        TWindowsRefusal{"Nul", [](const QTemporaryDir&) { return QStringLiteral("NUL"); }},
        TWindowsRefusal{"NulInLowerCase",
                        [](const QTemporaryDir&) { return QStringLiteral("nul"); }}),
    TParamName());

// A pipe with a server waiting opens like a file; the stream refuses it and lets go of it.
TEST(WindowsFileStream, ANamedPipeIsRefusedAndReleased)
{
    const QString name = QStringLiteral("\\\\.\\pipe\\quorvel-test-%1").arg(GetCurrentProcessId());
    const auto server = Hold(CreateNamedPipeW(Wide(name), PIPE_ACCESS_DUPLEX,
                                              PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT, 1,
                                              4096, 4096, 0, nullptr));
    ExpectRefused(name);
    DWORD available = 0;
    EXPECT_FALSE(PeekNamedPipe(server.get(), nullptr, 0, nullptr, &available, nullptr))
        << "the refused client still holds the pipe";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
}

// The read-only attribute forbids writing, not reading: such a file opens and reads.
TEST(WindowsFileStream, AReadOnlyFileOpens)
{
    QTemporaryDir dir;
    const QString path = Regular(dir);
    ASSERT_TRUE(SetFileAttributesW(Wide(QDir::toNativeSeparators(path)), FILE_ATTRIBUTE_READONLY));
    {
        TBufFileStream stream(path, fmOpenReadExclusive, 16);
        EXPECT_EQ(stream.Size(), 100);
        char buf[100];
        EXPECT_EQ(stream.Read(buf, 100), 100);
        EXPECT_EQ(QByteArray(buf, 100), PatternBytes(100));
    }
    SetFileAttributesW(Wide(QDir::toNativeSeparators(path)), FILE_ATTRIBUTE_NORMAL);
}

} // namespace

#endif
