// A read that does not come back never holds the caller: a stop ends the wait and leaves
// the read to finish alone, owning what it uses, and a positional read gives up after its
// bound. The system read is a stand-in here that waits until the test lets it go.
#include "BufStream.h"
#include "Eventually.h"
#include "Exception.h"
#include "FileBytes.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Where reads wait until the test opens it.
struct TGate
{
    std::mutex Lock;
    std::condition_variable Changed;
    bool Open = false;
    int Waiting = 0; // reads waiting now
    int Calls = 0;   // reads that have waited

    bool Stuck()
    {
        const std::lock_guard lock(Lock);
        return Waiting > 0;
    }
    int CallsSoFar()
    {
        const std::lock_guard lock(Lock);
        return Calls;
    }
    void Release()
    {
        const std::lock_guard lock(Lock);
        Open = true;
        Changed.notify_all();
    }
};

// Reads before `at` give the file's bytes up to there; a read from `at` on waits at the
// gate first.
class TGatedReader : public TFileReader
{
public:
    TGatedReader(std::shared_ptr<TFileReader> file, std::int64_t at, std::shared_ptr<TGate> gate)
        : FFile(std::move(file)), FAt(at), FGate(std::move(gate))
    {
    }

    std::int64_t ReadAt(std::int64_t pos, void* buffer, std::int64_t count) override
    {
        if (pos < FAt) {
            return FFile->ReadAt(pos, buffer, std::min(count, FAt - pos));
        }
        {
            std::unique_lock lock(FGate->Lock);
            ++FGate->Waiting;
            ++FGate->Calls;
            FGate->Changed.wait(lock, [this] { return FGate->Open; });
            --FGate->Waiting;
        }
        return FFile->ReadAt(pos, buffer, count);
    }

private:
    std::shared_ptr<TFileReader> FFile;
    std::int64_t FAt;
    std::shared_ptr<TGate> FGate;
};

std::shared_ptr<std::uint8_t[]> Buffer(std::int64_t n)
{
    return std::make_shared_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(n));
}

TEST(StuckRead, AStopLeavesTheReadToFinishAloneWithWhatItUses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hangs.bin"));
    const QByteArray content = PatternBytes(100000, 5);
    WriteFile(path, content);
    const int descriptors = OpenDescriptorCount(); // -1 where the system cannot count them
    constexpr std::int64_t kStuckAt = 40000;

    auto gate = std::make_shared<TGate>();
    auto stream = std::make_unique<TBufFileStream>(path, fmOpenReadExclusive, 16);
    auto reader = std::make_shared<TGatedReader>(stream->Reader(), kStuckAt, gate);
    const std::weak_ptr<TFileReader> watched = reader;
    stream->SetReader(std::move(reader));
    // The user stops once the read is stuck.
    int hooks = 0;
    stream->SetWaiting([&] {
        ++hooks;
        return !gate->Stuck();
    });

    // Every whole buffer before the stuck read comes; then the stop.
    QByteArray got;
    char buf[16];
    try {
        for (;;) {
            const std::int32_t n = stream->Read(buf, 16);
            ASSERT_EQ(n, 16);
            got.append(buf, n);
        }
    } catch (const EAbort&) {
    }
    EXPECT_GT(hooks, 0);
    EXPECT_EQ(got, content.left(32768));
    EXPECT_EQ(stream->Seek(0, soFromCurrent), 32768) << "a stop moves nothing";
    // Asked again, the stream waits for the same read rather than start another.
    EXPECT_THROW(stream->Read(buf, 16), EAbort);
    EXPECT_EQ(gate->CallsSoFar(), 1);

    // Reads by position go on beside the stuck one, and give up on one that is stuck.
    const auto first = Buffer(1000);
    ASSERT_EQ(stream->ReadAt(0, first, 1000, 30s), 1000);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(first.get()), 1000), content.left(1000));
    EXPECT_EQ(stream->ReadAt(kStuckAt, Buffer(1000), 1000, 50ms), TFileStream::kReadStuck);
    EXPECT_TRUE(Eventually([&] { return gate->CallsSoFar() == 2; }));
    // While that one waits, no other is waited for.
    EXPECT_EQ(stream->ReadAt(0, Buffer(1000), 1000, 30s), TFileStream::kReadStuck);

    // The stream goes while its reads wait: they keep the reader, and with it the file.
    stream.reset();
    EXPECT_FALSE(watched.expired());
    EXPECT_TRUE(descriptors < 0 || OpenDescriptorCount() > descriptors);
    gate->Release();
    EXPECT_TRUE(Eventually([&] { return watched.expired(); }))
        << "the reads let the reader go once they end";
    EXPECT_TRUE(Eventually([&] { return OpenDescriptorCount() == descriptors; }));
    // The file is free again: its lock went with the last descriptor.
    EXPECT_NO_THROW(TFileStream again(path, fmOpenReadExclusive));
}

// A pane's block whose read hangs shows as unreadable without the file counting as
// changed, costs one wait, and is read once the read comes back.
TEST(StuckRead, AHungBlockIsUnreadableForNowNotChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pane.bin"));
    const QByteArray content = PatternBytes(3000, 6);
    WriteFile(path, content);
    auto gate = std::make_shared<TGate>();
    auto stream = std::make_unique<TBufFileStream>(path, fmOpenReadExclusive, 16);
    stream->SetReader(std::make_shared<TGatedReader>(stream->Reader(), 0, gate));
    TFileBytes bytes(std::move(stream));
    bytes.Loaded(reinterpret_cast<const std::uint8_t*>(content.constData()), content.size());
    bytes.EndLoad();

    std::int64_t count = 0;
    EXPECT_EQ(bytes.Bytes(16, count), nullptr);
    EXPECT_EQ(count, 3000 - 16) << "the rest of the block is unreadable";
    EXPECT_EQ(bytes.Bytes(0, count), nullptr);
    EXPECT_EQ(gate->CallsSoFar(), 1) << "a second read waits behind no stuck one";
    EXPECT_FALSE(bytes.Changed());

    gate->Release();
    const std::uint8_t* p = nullptr;
    EXPECT_TRUE(Eventually([&] { return (p = bytes.Bytes(0, count)) != nullptr; }));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(count, 3000);
    EXPECT_EQ(std::memcmp(p, content.constData(), 3000), 0);
    EXPECT_FALSE(bytes.Changed());
}

} // namespace
