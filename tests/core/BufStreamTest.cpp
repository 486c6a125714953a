#include "BufStream.h"
#include "Exception.h"
#include "NamedCase.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace {

// One step of a scripted session with the stream. Read: `arg` bytes asked, `expect`
// bytes delivered (checked against the file at the stream's position), `repeat` times.
// Seek: to `arg` from `origin`, `expect` the returned position. TooLarge: a request of
// `arg` bytes that must fail and change nothing.
struct TOp
{
    enum TKind
    {
        Read,
        Seek,
        TooLarge
    } Kind;
    std::int64_t Arg;
    std::int64_t Expect;
    int Repeat = 1;
    // 0 counts from the beginning, 1 from the current position and 2 from the end: in a file of
    // 100 bytes, S(-4, 2, 96) lands on 96.
    std::uint16_t Origin = 0;
};

struct TCase : TNamedCase
{
    std::int64_t FileSize;
    // In units of 1024 bytes. With 0 there is no buffer, so a request of even 1 byte is already
    // too large.
    std::uint8_t BufKB;
    std::vector<TOp> Ops;
};

TOp R(std::int64_t ask, std::int64_t expect, int repeat = 1)
{
    return {TOp::Read, ask, expect, repeat};
}
TOp S(std::int64_t offset, std::uint16_t origin, std::int64_t expect)
{
    return {TOp::Seek, offset, expect, 1, origin};
}
TOp Big(std::int64_t ask)
{
    return {TOp::TooLarge, ask, 0};
}

class BufStreamTable : public testing::TestWithParam<TCase>
{
};

TEST_P(BufStreamTable, DeliversTheFileInOrder)
{
    const TCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    const QByteArray content = PatternBytes(c.FileSize);
    WriteFile(path, content);

    TBufFileStream stream(path, fmOpenReadExclusive, c.BufKB);
    std::int64_t pos = 0;
    // BufKB is at most 255, so a request that fits the stream's buffer also fits these 256 KB.
    std::vector<char> buf(256 * 1024);
    // Counts each repetition separately, so the trace names the exact read that failed and not
    // just its table entry.
    int step = 0;
    for (const TOp& op : c.Ops) {
        for (int k = 0; k < op.Repeat; ++k, ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            switch (op.Kind) {
            case TOp::Read: {
                const std::int32_t n = stream.Read(buf.data(), static_cast<std::int32_t>(op.Arg));
                // The count must be checked before the bytes: QByteArray takes a negative length
                // as an order to measure a null-terminated string.
                ASSERT_EQ(n, op.Expect);
                ASSERT_EQ(QByteArray(buf.data(), n), content.mid(pos, n));
                pos += n;
                break;
            }
            case TOp::Seek:
                ASSERT_EQ(stream.Seek(op.Arg, op.Origin), op.Expect);
                // A refused seek returns -1 and leaves pos alone, so the next Read step is checked
                // against the old position.
                if (op.Expect >= 0) {
                    pos = op.Expect;
                }
                break;
            case TOp::TooLarge:
                // pos stays as it was, so a Read step that follows also shows that the refused
                // request consumed nothing.
                try {
                    stream.Read(buf.data(), static_cast<std::int32_t>(op.Arg));
                    FAIL() << "a request larger than the buffer was served";
                } catch (const Exception& e) {
                    EXPECT_EQ(e.Message(), QStringLiteral("バッファの大きさを越えています。"));
                }
                break;
            }
        }
    }
}

// The bytes in a 16 KB buffer; it describes the buffer only in cases whose BufKB is 16.
const std::int64_t kBuf = 16384;

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, BufStreamTable,
    testing::Values(
        TCase{"EmptyFile", 0, 16, {R(16, 0), R(16, 0)}},
        TCase{"TenBytes", 10, 16, {R(16, 10), R(16, 0)}},
        TCase{"ExactlyOneBuffer", kBuf, 16, {R(16, 16, 1024), R(16, 0), R(16, 0)}},
        TCase{"OneByteOver", kBuf + 1, 16, {R(16, 16, 1024), R(16, 1), R(16, 0)}},
        TCase{"FifteenOver", kBuf + 15, 16, {R(16, 16, 1024), R(16, 15), R(16, 0), R(16, 0)}},
        // 10 does not divide 16384: 4 bytes are carried to the front at each refill.
        TCase{
            "RequestsAcrossTheBufferEnd", 3 * kBuf + 7, 16, {R(10, 10, 4915), R(10, 9), R(10, 0)}},
        TCase{"SeekFromCurrentCountsLogicalPosition", 100, 16, {R(20, 20), S(0, 1, 20), R(16, 16)}},
        TCase{"SeekFromCurrentBackwards", 100, 1, {R(16, 16, 2), S(-30, 1, 2), R(16, 16)}},
        TCase{"SeekFromBeginning", 100, 16, {S(5, 0, 5), R(16, 16)}},
        TCase{"SeekFromEnd", 100, 16, {R(16, 16), S(-4, 2, 96), R(16, 4), R(16, 0)}},
        TCase{"SeekBeforeStartIsRefused", 100, 16, {R(16, 16), S(-1, 0, -1), R(16, 16)}},
        TCase{"TooLargeThenValid", 100, 1, {R(16, 16), Big(1025), R(16, 16)}},
        TCase{"NoBuffer", 100, 0, {Big(1), R(0, 0)}},
        TCase{"NegativeCountChangesNothing", 100, 16, {R(7, 7), R(-5, 0), S(0, 1, 7), R(16, 16)}}),
    TParamName());

// The buffered reader against reading the whole file, over random buffer sizes,
// request sizes and seeks, by copies and by views. Every fifth file runs over several
// read-ahead blocks with the loads' buffer.
TEST(BufStream, MatchesWholeFileReadForRandomRequests)
{
    QTemporaryDir dir;
    std::mt19937_64 rng(20261214);
    std::vector<char> buf(16 * 1024);
    for (int round = 0; round < 60; ++round) {
        const bool manyBlocks = round % 5 == 0;
        const std::int64_t size = std::uniform_int_distribution<std::int64_t>(
            0, manyBlocks ? 3 * (std::int64_t{1} << 20) + 100 : 40000)(rng);
        const auto bufKB = static_cast<std::uint8_t>(
            manyBlocks ? 16 : std::uniform_int_distribution<int>(0, 8)(rng));
        const std::int32_t bufSize = bufKB * 1024;
        const QByteArray content = PatternBytes(size, static_cast<std::uint32_t>(round));
        const QString path = dir.filePath(QStringLiteral("r%1.bin").arg(round));
        WriteFile(path, content);
        SCOPED_TRACE(testing::Message()
                     << "round " << round << " size " << size << " buffer " << bufSize);

        TBufFileStream stream(path, fmOpenReadExclusive, bufKB);
        std::int64_t pos = 0;
        for (int op = 0; op < (manyBlocks ? 600 : 400); ++op) {
            const int kind = std::uniform_int_distribution<int>(0, 19)(rng);
            if (kind == 0) {
                const std::int64_t target =
                    std::uniform_int_distribution<std::int64_t>(0, size + 10)(rng);
                const auto origin = static_cast<std::uint16_t>(op % 3);
                const std::int64_t offset = origin == 0   ? target
                                            : origin == 1 ? target - pos
                                                          : target - size;
                ASSERT_EQ(stream.Seek(offset, origin), target);
                pos = target;
            } else if (kind == 1) {
                EXPECT_THROW(stream.Read(buf.data(), bufSize + 1), Exception);
            } else {
                // Mostly whole buffers in the long files, as a load asks.
                const std::int32_t ask =
                    manyBlocks && kind > 5
                        ? bufSize
                        : std::uniform_int_distribution<std::int32_t>(0, bufSize)(rng);
                const std::uint8_t* view = nullptr;
                const std::int32_t n =
                    kind % 2 == 0 ? stream.ReadView(view, ask) : stream.Read(buf.data(), ask);
                const std::int64_t expect = std::clamp<std::int64_t>(size - pos, 0, ask);
                ASSERT_EQ(n, expect);
                const QByteArray got = view != nullptr
                                           ? QByteArray(reinterpret_cast<const char*>(view), n)
                                           : QByteArray(buf.data(), n);
                ASSERT_EQ(got, content.mid(pos, n));
                pos += n;
            }
        }
    }
}

// Positions past 2 GiB and 4 GiB stay exact (a sparse file costs no disk).
TEST(BufStream, PositionsPastFourGiBAreExact)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.bin"));
    // 5 GiB and 3 bytes, too large for 32 bits, so a position cut to 32 bits anywhere would show.
    const std::int64_t far = (std::int64_t{5} << 30) + 3;
    {
        // The inner block destroys the QFile, which flushes the two bytes and closes the file
        // before the stream opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.seek(far));
        ASSERT_EQ(f.write("\x4D\x5A", 2), 2);
    }
    TBufFileStream stream(path, fmOpenReadExclusive, 16);
    EXPECT_EQ(stream.Size(), far + 2);
    EXPECT_EQ(stream.Seek(far - 1, 0), far - 1);
    char buf[16];
    // Starting one byte before the written pair, the read finds one zero from the hole and the two
    // bytes, then the end.
    ASSERT_EQ(stream.Read(buf, 16), 3);
    // The explicit length is needed because the literal starts with a null character.
    EXPECT_EQ(QByteArray(buf, 3), QByteArray("\0\x4D\x5A", 3));
    EXPECT_EQ(stream.Seek(0, 1), far + 2);
    // The offset itself exceeds 32 bits, and the result, 2 GiB + 5, is still above the signed
    // 32-bit limit.
    EXPECT_EQ(stream.Seek(-(std::int64_t{3} << 30), 1), far + 2 - (std::int64_t{3} << 30));
}

// Size neither discards the buffer nor moves the logical position.
TEST(BufStream, SizeAndWriteLeaveTheReadPositionAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    const QByteArray content = PatternBytes(5000);
    WriteFile(path, content);
    TBufFileStream stream(path, fmOpenReadExclusive, 1);
    char buf[32];
    ASSERT_EQ(stream.Read(buf, 10), 10);
    EXPECT_EQ(stream.Size(), 5000);
    EXPECT_EQ(stream.Write("xx", 2), 0) << "the file is open for reading only";
    // Must go on at byte 10, where the first read stopped; 10 + 32 gives the 42 expected from the
    // last Seek.
    ASSERT_EQ(stream.Read(buf, 32), 32);
    EXPECT_EQ(QByteArray(buf, 32), content.mid(10, 32));
    EXPECT_EQ(stream.Seek(0, 1), 42);
}

// A reader whose reads fail from `failAt` on, and that gives at most 1000 bytes a call
// before that, so that the stream's asking again for the rest is exercised too.
class TFailingReader : public TFileReader
{
public:
    TFailingReader(std::shared_ptr<TFileReader> file, std::int64_t failAt)
        : FFile(std::move(file)), FFailAt(failAt)
    {}

    std::int64_t ReadAt(std::int64_t pos, void* buffer, std::int64_t count) override
    {
        // Must come before the min below, which relies on FFailAt - pos being positive. A request
        // that crosses FFailAt gets a short count first, and only the next one, starting at
        // FFailAt, gets -1.
        if (pos >= FFailAt) {
            return -1;
        }
        return FFile->ReadAt(pos, buffer, std::min({count, FFailAt - pos, std::int64_t{1000}}));
    }

private:
    // Shared ownership keeps the wrapped reader alive for as long as this one forwards to it.
    std::shared_ptr<TFileReader> FFile;
    std::int64_t FFailAt;
};

class TFailingStream : public TBufFileStream
{
public:
    TFailingStream(const QString& path, std::uint8_t bufKB, std::int64_t failAt)
        : TBufFileStream(path, fmOpenReadExclusive, bufKB)
    {
        // The base constructor has already set up the real reader, so it can be wrapped here,
        // before the first Read.
        SetReader(std::make_shared<TFailingReader>(Reader(), failAt));
    }
};

// A read at the last position there is, twice: the read ahead placed there must not
// overflow its end when the next read asks where it is. Linux says the end of the file,
// Windows refuses the read; either way the stream reads on from the start.
TEST(BufStream, ReadsAtTheLastPositionThereIsAndReadsOnAfterIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    const QByteArray content = PatternBytes(100);
    WriteFile(path, content);
    TBufFileStream stream(path, fmOpenReadExclusive, 16);
    constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
    ASSERT_EQ(stream.Seek(kLast, 0), kLast);
    char buf[16];
    for (int i = 0; i < 3; ++i) {
        try {
            EXPECT_EQ(stream.Read(buf, 16), 0);
        } catch (const EReadError&) {
        }
    }
    ASSERT_EQ(stream.Seek(0, 0), 0);
    ASSERT_EQ(stream.Read(buf, 16), 16);
    EXPECT_EQ(QByteArray(buf, 16), content.left(16));
}

TEST(BufStream, ReadErrorIsRaisedNotTakenForTheEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ディスク.bin"));
    const QByteArray content = PatternBytes(3 * kBuf);
    WriteFile(path, content);

    TFailingStream stream(path, 16, kBuf + 8);
    QByteArray got;
    char buf[16];
    try {
        for (;;) {
            const std::int32_t n = stream.Read(buf, 16);
            ASSERT_GT(n, 0) << "a failing read must not look like the end of the file";
            got.append(buf, n);
        }
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("ファイル ") + path + QStringLiteral(" は読み込めません"));
    }
    // Every whole buffer that arrived was delivered, in order, before the error.
    EXPECT_EQ(got, content.left(kBuf));
    // A lasting fault keeps failing; it never turns into an end of file later.
    EXPECT_THROW(stream.Read(buf, 16), EReadError);
    EXPECT_EQ(stream.Seek(0, 1), kBuf);
}

} // namespace
