// TFileStream: what the stream does the same on every system; opening, the state and
// the reads by position are each system's own (system/FileStreamPosix.cpp,
// system/FileStreamWindows.cpp).
#include "FileStream.h"

#include "Exception.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace {
const QString kOpenError = QStringLiteral("ファイル %s は開けません");
const QString kReadError = QStringLiteral("ファイル %s は読み込めません");
} // namespace

void TFileStream::RaiseOpenError()
{
    throw EFOpenError(kOpenError, FFileName);
}

TFileStream::TFileStream(const QString& fileName, std::uint16_t mode)
    : TFileStream(fileName, mode, nullptr)
{}

TFileStream::TFileStream(const QString& fileName, std::uint16_t mode, const TFileStream* heldBy)
    : FFileName(fileName)
{
    if (fileName.contains(QChar(u'\0'))) {
        RaiseOpenError(); // no system call takes it, and cut short it names another file
    }
    if (mode != fmOpenReadExclusive) {
        RaiseOpenError();
    }
    Open(heldBy);
}

TFileStream::TFileStream(const QString& fileName, std::shared_ptr<TSystemFile> file,
                         std::shared_ptr<TFileReader> reader)
    : FFileName(fileName), FFile(std::move(file)), FReader(std::move(reader))
{}

TFileStream::~TFileStream() = default;

bool TFileStream::StateWithin(TFileState& state, std::chrono::milliseconds most, bool& late) const
{
    // Owned by the question as much as by this call, which may give up on it.
    struct TAsked
    {
        std::mutex Mutex;
        std::condition_variable Answered;
        bool Done = false;
        bool Known = false;
        TFileState State;
    };
    auto asked = std::make_shared<TAsked>();
    std::thread([asked, file = FFile] {
        TFileState now;
        const bool known = SystemState(*file, now);
        const std::lock_guard<std::mutex> lock(asked->Mutex);
        asked->State = now;
        asked->Known = known;
        asked->Done = true;
        asked->Answered.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(asked->Mutex);
    late = !asked->Answered.wait_for(lock, most, [&] { return asked->Done; });
    if (late || !asked->Known) {
        return false;
    }
    state = asked->State;
    return true;
}

std::unique_ptr<TFileStream> TFileStream::AnotherReader() const
{
    return std::unique_ptr<TFileStream>(new TFileStream(FFileName, FFile, FReader));
}

std::int64_t TFileStream::Seek(std::int64_t offset, std::uint16_t origin)
{
    std::int64_t base = 0;
    switch (origin) {
    case soFromBeginning:
        break;
    case soFromCurrent:
        base = FNext;
        break;
    case soFromEnd:
        base = SystemSize();
        break;
    default:
        return -1;
    }
    if (base < 0 || (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) ||
        base + offset < 0) {
        return -1;
    }
    FNext = base + offset;
    return FNext;
}

std::int64_t TFileStream::Size()
{
    return std::max<std::int64_t>(SystemSize(), 0);
}

void TFileStream::LetGo(const TAhead& ahead)
{
    ahead.Lane->Drop(ahead.Job);
    // A buffer that no read holds any more serves a later block: a load then keeps a few
    // buffers, rather than taking and giving back one per block.
    if (ahead.Job.use_count() == 1 && FSpare.size() < kAheadLanes + 1) {
        FSpare.push_back(ahead.Job->Buffer);
    }
}

TFileStream::TAhead TFileStream::StartAhead(std::int64_t pos)
{
    std::unique_ptr<TReadLane>& lane = FAheadLanes[FNextLane];
    FNextLane = (FNextLane + 1) % kAheadLanes;
    if (!lane) {
        lane = std::make_unique<TReadLane>(FReader);
    }
    std::shared_ptr<std::uint8_t[]> buffer;
    if (!FSpare.empty()) {
        buffer = std::move(FSpare.back());
        FSpare.pop_back();
    }
    return {lane->Start(pos, kAheadBytes, std::move(buffer)), lane.get()};
}

void TFileStream::ReadOnAhead()
{
    while (FAhead.size() < kAheadLanes + 1) {
        const TReadJob& last = *FAhead.back().Job;
        FAhead.push_back(StartAhead(last.Pos + last.Capacity));
    }
}

void TFileStream::DropAhead()
{
    for (const TAhead& ahead : FAhead) {
        LetGo(ahead);
    }
    FAhead.clear();
}

const TFileStream::TAhead& TFileStream::AheadAt(std::int64_t pos)
{
    // pos - Pos, not Pos + Capacity: a seek may have put a read ahead at the last position
    // there is.
    while (!FAhead.empty() && !(FAhead.front().Job->Pos <= pos &&
                                pos - FAhead.front().Job->Pos < FAhead.front().Job->Capacity)) {
        LetGo(FAhead.front());
        FAhead.pop_front();
    }
    if (FAhead.empty()) {
        FAhead.push_back(StartAhead(pos));
    }
    return FAhead.front();
}

template <class TTake> std::int32_t TFileStream::Consume(std::int32_t count, const TTake& take)
{
    std::int32_t done = 0;
    while (done < count) {
        const std::int64_t pos = FNext + done;
        const TAhead& ahead = AheadAt(pos);
        const TReadJob& job = *ahead.Job;
        const std::int64_t at = pos - job.Pos;
        bool stopped = false;
        const TJobState state = ahead.Lane->Wait(job, at, FWaiting, stopped);
        if (stopped) {
            // The read goes on alone; asked again, this stream waits for it again.
            throw EAbort(QString());
        }
        if (state.Filled > at) {
            const std::int64_t n = std::min<std::int64_t>(state.Filled - at, count - done);
            take(job.Buffer.get() + at, n, done);
            done += static_cast<std::int32_t>(n);
            // A whole block has come: read the next ones while this one is used.
            if (state.Done && state.Filled == job.Capacity) {
                ReadOnAhead();
            }
            continue;
        }
        // Nothing more at pos: the end of the file, or a failure there. Either way the next
        // call asks the system again, so a lasting fault keeps failing and a file that grew
        // gives its new bytes.
        DropAhead();
        if (state.Failed) {
            // The position stays where this call found it.
            throw EReadError(FormatText(kReadError, FFileName));
        }
        break;
    }
    FNext += done;
    return done;
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    return Consume(count, [out](const std::uint8_t* bytes, std::int64_t n, std::int32_t done) {
        std::memcpy(out + done, bytes, static_cast<std::size_t>(n));
    });
}

std::int32_t TFileStream::ReadEquals(const std::uint8_t* expected, std::int32_t count, bool& equal)
{
    equal = true;
    return Consume(count, [&](const std::uint8_t* bytes, std::int64_t part, std::int32_t done) {
        equal = equal && std::memcmp(expected + done, bytes, static_cast<std::size_t>(part)) == 0;
    });
}

TReadLane& TFileStream::AtLane() const
{
    if (!FAtLane) {
        FAtLane = std::make_unique<TReadLane>(FReader);
    }
    return *FAtLane;
}

std::int64_t TFileStream::ReadAt(std::int64_t pos, const std::shared_ptr<std::uint8_t[]>& buffer,
                                 std::int64_t count, std::chrono::milliseconds most) const
{
    TReadLane& lane = AtLane();
    if (!lane.Idle()) {
        // An earlier read still waits for the system: one stuck read per stream is enough,
        // and this one would only queue behind it.
        return kReadStuck;
    }
    const auto job = lane.Start(pos, count, buffer);
    bool timedOut = false;
    const TJobState state = lane.WaitDone(*job, most, timedOut);
    if (timedOut) {
        return kReadStuck;
    }
    return state.Failed ? -1 : state.Filled;
}

std::int64_t TFileStream::ReadAt(std::int64_t pos, const std::shared_ptr<std::uint8_t[]>& buffer,
                                 std::int64_t count, const TWaitHook& waiting) const
{
    TReadLane& lane = AtLane();
    const auto job = lane.Start(pos, count, buffer);
    TJobState state;
    bool stopped = false;
    while (!state.Done && !stopped) {
        state = lane.Wait(*job, state.Filled, waiting, stopped);
    }
    if (!state.Done) {
        lane.Drop(job);
        return kReadStuck;
    }
    return state.Failed ? -1 : state.Filled;
}
