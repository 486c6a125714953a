// The stream's own rules. What it refuses, the program says in its error box: those cases
// are the table of load failures (tests/ui/HostileFilesTest.cpp), which checks the
// stream's message and that a refusal leaves nothing open.
#include "BufStream.h"
#include "Exception.h"
#include "FileByteSource.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32

QString Regular(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("使用中 file.bin"));
    WriteFile(path, PatternBytes(100));
    return path;
}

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

// A stream holds its file alone until it is shared. Streams opened over it (the other
// pane's, the list of differences') share its open file as it is, so that once it is
// shared none of them keeps another load out, and that load holds the file in turn.
TEST(FileStream, HeldAloneUntilShared)
{
    QTemporaryDir dir;
    const QString path = Regular(dir);
    TBufFileStream pane(path, fmOpenReadExclusive, 16);
    EXPECT_THROW(TBufFileStream(path, fmOpenReadExclusive, 16), EFOpenError);
    pane.Share();
    TBufFileStream other(path, fmOpenReadExclusive, 16, &pane);
    TFileByteSource list(path, &pane);
    TBufFileStream load(path, fmOpenReadExclusive, 16);
    EXPECT_THROW(TBufFileStream(path, fmOpenReadExclusive, 16), EFOpenError);
    char buf[100];
    EXPECT_EQ(other.Read(buf, 100), 100);
    EXPECT_EQ(QByteArray(buf, 100), PatternBytes(100));
}

TEST(FileStream, ALinkToARegularFileOpens)
{
    QTemporaryDir dir;
    const QString path = Regular(dir);
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()),
              0);
    TBufFileStream stream(link, fmOpenReadExclusive, 16);
    EXPECT_EQ(stream.Size(), 100);
}

#endif

// A read that compares: the count a read would give, and whether those bytes are the
// ones expected, across the read ahead's pieces and at the end of the file.
TEST(FileStream, ReadEqualsSaysWhatAReadWouldHaveGiven)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    const QByteArray bytes = PatternBytes(3 << 20, 7);
    WriteFile(path, bytes);
    TFileStream stream(path, fmOpenReadExclusive);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    struct
    {
        std::int64_t At;
        std::int32_t Count;
        qsizetype Changed; // a byte of the expected ones changed, or -1
        std::int32_t Read;
        bool Equal;
    } cases[] = {
        {0, 4096, -1, 4096, true},
        {(1 << 20) - 7, 64 << 10, -1, 64 << 10, true},     // across the read ahead's pieces
        {(1 << 20) - 7, 64 << 10, 30000, 64 << 10, false}, // a difference after the piece's end
        {bytes.size() - 10, 100, -1, 10, true},            // the end: fewer, those equal
        {bytes.size() - 10, 100, 9, 10, false},
        {bytes.size(), 16, -1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.At << " " << c.Count << " " << c.Changed);
        std::vector<std::uint8_t> expected(data + c.At, data + c.At + c.Read);
        expected.resize(static_cast<std::size_t>(c.Count), 0);
        if (c.Changed >= 0) {
            expected[static_cast<std::size_t>(c.Changed)] ^= 1;
        }
        ASSERT_EQ(stream.Seek(c.At, soFromBeginning), c.At);
        bool equal = !c.Equal;
        EXPECT_EQ(stream.ReadEquals(expected.data(), c.Count, equal), c.Read);
        EXPECT_EQ(equal, c.Equal);
    }
}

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
