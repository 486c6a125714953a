// A pane that reads its file where it lies shows, and compares, exactly what a pane that
// copied the file shows; a file changed after its load is noticed and never shown as if
// it were the bytes loaded.
#include "FileBytes.h"
#include "BufStream.h"
#include "DumpFormat.h"
#include "DumpLoader.h"
#include "Exception.h"
#include "FileByteSource.h"
#include "NamedCase.h"
#include "PaneFill.h"
#include "PaneStore.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::int64_t kBlock = TFileBytes::kBlockBytes;

void ExpectSameText(const TPaneStore& a, const TPaneStore& b)
{
    ASSERT_EQ(a.RowCount(), b.RowCount());
    for (std::int64_t r = 0; r < a.RowCount(); ++r) {
        ASSERT_EQ(a.RowText(r), b.RowText(r)) << "row " << r;
        const std::uint8_t* x = a.DumpBytes(r);
        const std::uint8_t* y = b.DumpBytes(r);
        ASSERT_EQ(x == nullptr, y == nullptr) << "row " << r;
        if (x != nullptr) {
            ASSERT_EQ(std::memcmp(x, y, 16), 0) << "row " << r;
        }
    }
}

struct TSizeCase : TNamedCase
{
    std::int64_t Size;
};

class ReadInPlace : public testing::TestWithParam<TSizeCase>
{
protected:
    QTemporaryDir FDir;
    QString FPath = FDir.filePath(QStringLiteral("f.bin"));
};

// Every size around a line, a stream buffer and a block, loaded a line at a time and in
// large steps, against the copying pane; then edits at the block's edges on both.
TEST_P(ReadInPlace, ShowsWhatACopyShowsAndEditsTheSame)
{
    const QByteArray bytes = PatternBytes(GetParam().Size, 3);
    WriteFile(FPath, bytes);
    TPaneStore copy;
    CopyInto(copy, bytes);
    for (const std::int64_t most : {std::int64_t{1}, std::int64_t{1} << 16}) {
        TPaneStore inPlace;
        LoadInto(inPlace, FPath, most);
        EXPECT_EQ(inPlace.File() != nullptr, GetParam().Size > 0);
        ExpectSameText(inPlace, copy);
        if (HasFailure()) {
            return;
        }
    }
    TPaneStore inPlace;
    LoadInto(inPlace, FPath, 4096);
    const std::int64_t edge = kBlock / 16;
    for (TPaneStore* s : {&inPlace, &copy}) {
        s->Replace({edge - 1, 45}, {edge, 3}, QStringLiteral("xy"));
        s->Replace({0, 0}, {0, 6}, QString());
    }
    ExpectSameText(inPlace, copy);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadInPlace,
                         testing::Values(TSizeCase{"Empty", 0}, TSizeCase{"Fifteen", 15},
                                         TSizeCase{"Sixteen", 16}, TSizeCase{"Seventeen", 17},
                                         TSizeCase{"BufferAndFifteen", 16384 + 15},
                                         TSizeCase{"BlockLessOne", kBlock - 1},
                                         TSizeCase{"Block", kBlock},
                                         TSizeCase{"TwoBlocksAndFifteen", 2 * kBlock + 15}),
                         TParamName());

// What a pane shows of its file after the file was changed behind it.
class ChangedFile : public testing::Test
{
protected:
    void SetUp() override
    {
        WriteFile(FPath, FBytes);
        LoadInto(FStore, FPath, 4096);
        FStore.File()->OnChanged = [this] { ++FReports; };
    }
    // Two bytes of the second block written over behind the pane, in place.
    void WriteInTheSecondBlock() const
    {
        QFile f(FPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(kBlock + 5));
        ASSERT_EQ(f.write("\x01\x02", 2), 2);
    }
    // Rows whose text is the unreadable mark.
    std::int64_t Unreadable() const
    {
        std::int64_t n = 0;
        for (std::int64_t r = 0; r < FStore.RowCount(); ++r) {
            n += FStore.RowText(r) == UnreadableDumpText() ? 1 : 0;
        }
        return n;
    }

    QTemporaryDir FDir;
    QString FPath = FDir.filePath(QStringLiteral("f.bin"));
    QByteArray FBytes = PatternBytes(2 * kBlock + 100, 5);
    TPaneStore FStore;
    int FReports = 0;
};

// On Windows the file is held with no sharing while its pane shows it: nobody can write,
// truncate, rename or delete it, so only this system has these cases.
#ifndef _WIN32
TEST_F(ChangedFile, WrittenInPlaceShowsMarksOverTheChangedBlockOnly)
{
    WriteInTheSecondBlock();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(FStore.Line(0),
              DumpText(reinterpret_cast<const std::uint8_t*>(FBytes.constData()), 16));
    EXPECT_EQ(FStore.Line(kBlock / 16), UnreadableDumpText());
    EXPECT_EQ(FStore.DumpBytes(kBlock / 16), nullptr) << "no untouched line for the comparison";
    EXPECT_EQ(Unreadable(), kBlock / 16) << "one block of marks";
    EXPECT_TRUE(FStore.File()->Changed());
    EXPECT_EQ(FReports, 1) << "said once";
}

// Both sources over the pane's file give the bytes loaded up to the changed block and no
// byte of it: the window's says where its unreadable part starts, the worker's refuses
// the range that holds it.
TEST_F(ChangedFile, SourcesGiveTheBytesLoadedAndNeverTheChangedBlock)
{
    WriteInTheSecondBlock();
    ASSERT_FALSE(HasFatalFailure());
    const TShownFileSource shown(FStore.File(), FStore.File()->Size());
    TFileByteSource worker(FPath, &FStore.File()->Stream());
    worker.ExpectLoaded(FStore.File()->Size(), FStore.File()->BlockSums());
    std::vector<std::uint8_t> got(64);
    const std::int64_t before = kBlock - 32;
    const TByteRead read = shown.Read(before, got.data(), 64);
    EXPECT_EQ(read.Copied, 32);
    EXPECT_EQ(read.Unreadable, 32);
    EXPECT_EQ(std::memcmp(got.data(), FBytes.constData() + before, 32), 0);
    EXPECT_THROW(shown.ReadAt(before, got.data(), 64), EReadError);
    EXPECT_EQ(worker.ReadAt(before, got.data(), 32), 32);
    EXPECT_EQ(std::memcmp(got.data(), FBytes.constData() + before, 32), 0);
    EXPECT_THROW(worker.ReadAt(before, got.data(), 64), EFileChanged);
    EXPECT_EQ(worker.Read(before, got.data(), 64).Unreadable, 64);
    EXPECT_EQ(worker.Name(), FPath);
    EXPECT_THROW(shown.CheckUnchanged(), EFileChanged);
    // Past the changed block the loaded bytes are given again.
    EXPECT_EQ(shown.Read(2 * kBlock, got.data(), 64).Copied, 64);
}

TEST_F(ChangedFile, TruncatedShowsMarksPastTheNewEndAndGrownIsNoticed)
{
    QFile f(FPath);
    ASSERT_TRUE(f.resize(kBlock + 16));
    EXPECT_TRUE(FStore.File()->Recheck());
    EXPECT_EQ(Unreadable(), kBlock / 16 + 100 / 16) << "every line of a block cut short";
    EXPECT_EQ(FReports, 1);

    TPaneStore grown;
    const QString other = FDir.filePath(QStringLiteral("grows.bin"));
    WriteFile(other, FBytes);
    LoadInto(grown, other, 4096);
    QFile g(other);
    ASSERT_TRUE(g.open(QIODevice::Append));
    g.write("more");
    g.close();
    EXPECT_TRUE(grown.File()->Recheck());
    EXPECT_EQ(grown.Line(0), FStore.Line(0));
    EXPECT_NE(grown.Line(kBlock / 16), UnreadableDumpText()) << "the bytes loaded are still there";
}

TEST_F(ChangedFile, RenamedOverOrDeletedKeepsWhatWasLoaded)
{
    const QString other = FDir.filePath(QStringLiteral("other.bin"));
    WriteFile(other, PatternBytes(FBytes.size(), 9));
    ASSERT_EQ(
        std::rename(QFile::encodeName(other).constData(), QFile::encodeName(FPath).constData()), 0);
    EXPECT_FALSE(FStore.File()->Recheck());
    TPaneStore copy;
    CopyInto(copy, FBytes);
    ExpectSameText(FStore, copy);
    ASSERT_TRUE(QFile::remove(FPath));
    EXPECT_FALSE(FStore.File()->Recheck());
    ExpectSameText(FStore, copy);
    EXPECT_EQ(FReports, 0);
}

TEST(ReadInPlaceOrNot, ASizeZeroFileOfProcIsCopied)
{
    TPaneStore store;
    LoadInto(store, QStringLiteral("/proc/self/status"), 4096);
    EXPECT_EQ(store.File(), nullptr);
    EXPECT_TRUE(store.Line(0).startsWith(QStringLiteral("4E 61 6D 65 3A "))) << "Name:";
}
#endif

TEST(ReadInPlaceOrNot, TheSameFileOpensForAStreamThatHoldsIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("same.bin"));
    WriteFile(path, PatternBytes(100, 1));
    TPaneStore left;
    LoadInto(left, path, 4096);
    EXPECT_NO_THROW(TBufFileStream(path, fmOpenReadExclusive, 16)) << "open to others once loaded";
    TPaneStore right;
    LoadInto(right, path, 4096, &left.File()->Stream());
    ExpectSameText(left, right);
    const QString line = left.Line(6);
    left.Clear();
    EXPECT_EQ(right.Line(6), line) << "the right pane keeps the file open alone";
    EXPECT_NO_THROW(TBufFileStream(path, fmOpenReadExclusive, 16));
}

} // namespace
