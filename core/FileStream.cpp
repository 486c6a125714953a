#include "FileStream.h"

#include "Exception.h"

#include <algorithm>
#include <cstring>
#include <limits>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "NativeName.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#ifdef _WIN32

// The open file: its handle, which the stream and the reads that still use it share.
class TSystemFile final : public TFileReader
{
public:
    explicit TSystemFile(HANDLE handle) : FHandle(handle) {}
    ~TSystemFile() override { CloseHandle(FHandle); }
    TSystemFile(const TSystemFile&) = delete;
    TSystemFile& operator=(const TSystemFile&) = delete;
    HANDLE Handle() const noexcept { return FHandle; }

    // The handle is asynchronous (FILE_FLAG_OVERLAPPED): a synchronous one lets one call
    // at a time use the file, so a read that hangs would hang every other call on it,
    // even a look at its size. Each read says where it reads and waits for itself.
    std::int64_t ReadAt(std::int64_t pos, void* buffer, std::int64_t count) override
    {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(pos) & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(pos) >> 32);
        at.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (at.hEvent == nullptr) {
            return -1;
        }
        const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(count, 1 << 30));
        DWORD got = 0;
        BOOL ok = ReadFile(FHandle, buffer, want, nullptr, &at);
        if (ok || GetLastError() == ERROR_IO_PENDING) {
            ok = GetOverlappedResult(FHandle, &at, &got, TRUE);
        }
        const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
        CloseHandle(at.hEvent);
        if (!ok) {
            return error == ERROR_HANDLE_EOF ? 0 : -1;
        }
        return static_cast<std::int64_t>(got);
    }

private:
    HANDLE FHandle;
};

namespace {
std::int64_t SystemSize(const TSystemFile& file)
{
    LARGE_INTEGER zero{};
    LARGE_INTEGER end{};
    // The handle's pointer is used by no read, so moving it to the end moves nothing.
    if (!SetFilePointerEx(file.Handle(), zero, &end, FILE_END)) {
        return -1;
    }
    return end.QuadPart;
}

bool StateOf(HANDLE h, TFileState& state)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) {
        return false;
    }
    state.Device = info.dwVolumeSerialNumber;
    state.File = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    state.Size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) |
                                           info.nFileSizeLow);
    state.Modified = static_cast<std::int64_t>(
        (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
        info.ftLastWriteTime.dwLowDateTime);
    return true;
}

// The handle of `heldBy` again when it holds the file named `name`: the file is open
// shared with nobody, so only a look at its attributes (which sharing does not
// govern) can tell which file the name means.
HANDLE SharedHandle(const QString& name, const TFileStream* heldBy, HANDLE held)
{
    if (heldBy == nullptr || held == nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE probe = CreateFileW(reinterpret_cast<LPCWSTR>(name.utf16()), FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return INVALID_HANDLE_VALUE;
    }
    TFileState a;
    TFileState b;
    const bool same = StateOf(probe, a) && StateOf(held, b) && a.Device == b.Device &&
                      a.File == b.File;
    CloseHandle(probe);
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (same && !DuplicateHandle(GetCurrentProcess(), held, GetCurrentProcess(), &copy, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS)) {
        copy = INVALID_HANDLE_VALUE;
    }
    return copy;
}
} // namespace

void TFileStream::Open(const TFileStream* heldBy)
{
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(FFileName.utf16()), GENERIC_READ,
                           0 /* shared with nobody */, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
        h = SharedHandle(FFileName, heldBy,
                         heldBy != nullptr && heldBy->FFile ? heldBy->FFile->Handle() : nullptr);
    }
    if (h == INVALID_HANDLE_VALUE) {
        RaiseOpenError();
    }
    // Pipes and character devices (CON, COM1, ...) could block or never end.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        RaiseOpenError();
    }
    FFile = std::make_shared<TSystemFile>(h);
    FReader = FFile;
}

bool TFileStream::State(TFileState& state) const
{
    return StateOf(FFile->Handle(), state);
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0) {
        return 0;
    }
    // An asynchronous handle says where each call writes: at the stream's position.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(FNext) & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(FNext) >> 32);
    DWORD done = 0;
    if (!WriteFile(FFile->Handle(), buffer, static_cast<DWORD>(count), nullptr, &at) &&
        GetLastError() != ERROR_IO_PENDING) {
        return 0;
    }
    if (!GetOverlappedResult(FFile->Handle(), &at, &done, TRUE)) {
        return 0;
    }
    return static_cast<std::int32_t>(done);
}

#else // POSIX

// The open file: its descriptor, which the stream and the reads that still use it share.
// Closing it (when the last of them lets it go) also releases the flock.
class TSystemFile final : public TFileReader
{
public:
    explicit TSystemFile(int fd) : FHandle(fd) {}
    ~TSystemFile() override { ::close(FHandle); }
    TSystemFile(const TSystemFile&) = delete;
    TSystemFile& operator=(const TSystemFile&) = delete;
    int Handle() const noexcept { return FHandle; }

    // By position, never through the descriptor's own offset: a read that hangs in the
    // system holds the offset's lock, which would hang every seek on the descriptor (and
    // on the other pane's duplicate of it). A file that cannot be read by position (some
    // /proc and FUSE files) is read in order instead; such files have no size, so they
    // are only ever read in order.
    std::int64_t ReadAt(std::int64_t pos, void* buffer, std::int64_t count) override
    {
        const auto want = static_cast<size_t>(std::min<std::int64_t>(count, 1 << 30));
        for (;;) {
            const ssize_t n = FInOrder ? ::read(FHandle, buffer, want)
                                       : ::pread(FHandle, buffer, want, static_cast<off_t>(pos));
            if (n >= 0) {
                return n;
            }
            if (errno == ESPIPE && !FInOrder) {
                FInOrder = true;
            } else if (errno != EINTR) {
                return -1;
            }
        }
    }

private:
    const int FHandle;
    std::atomic<bool> FInOrder{false};
};

namespace {
std::int64_t SystemSize(const TSystemFile& file)
{
    // Block devices report no size through stat; their end is where a seek puts it. No
    // read uses the descriptor's offset, so moving it moves nothing.
    const off_t end = ::lseek(file.Handle(), 0, SEEK_END);
    return end < 0 ? -1 : static_cast<std::int64_t>(end);
}
} // namespace

void TFileStream::Open(const TFileStream* heldBy)
{
    // The name's own bytes, also where they are not UTF-8 (kept as escapes in the string).
    const std::optional<QByteArray> native = NativeName(FFileName);
    if (!native) {
        RaiseOpenError(); // no bytes give this name, so no file has it
    }
    // O_NONBLOCK so that opening a FIFO without a writer returns at once; it is refused
    // below and cleared for regular files.
    const int fd = ::open(native->constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        RaiseOpenError();
    }
    const auto fail = [&]() {
        ::close(fd);
        RaiseOpenError();
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        fail();
    }
    // Another holder of the lock means the file is in use: refuse, unless the holder is
    // `heldBy`, whose open file (and lock) is then shared. A file system that cannot lock
    // at all (some network mounts) is not a reason to refuse the file.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
        struct stat held {};
        if (heldBy == nullptr || !heldBy->FFile || ::fstat(heldBy->FFile->Handle(), &held) != 0 ||
            held.st_dev != st.st_dev || held.st_ino != st.st_ino) {
            fail();
        }
        const int copy = ::fcntl(heldBy->FFile->Handle(), F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            fail();
        }
        ::close(fd);
        FFile = std::make_shared<TSystemFile>(copy);
        FReader = FFile;
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        fail();
    }
    FFile = std::make_shared<TSystemFile>(fd);
    FReader = FFile;
}

bool TFileStream::State(TFileState& state) const
{
    struct stat st {};
    if (::fstat(FFile->Handle(), &st) != 0) {
        return false;
    }
    state.Device = static_cast<std::uint64_t>(st.st_dev);
    state.File = static_cast<std::uint64_t>(st.st_ino);
    state.Size = static_cast<std::int64_t>(st.st_size);
    state.Modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0) {
        return 0;
    }
    const ssize_t n =
        ::pwrite(FFile->Handle(), buffer, static_cast<size_t>(count), static_cast<off_t>(FNext));
    return n < 0 ? 0 : static_cast<std::int32_t>(n);
}

#endif

TFileStream::~TFileStream() = default;

std::int64_t TFileStream::Seek(std::int64_t offset, std::uint16_t origin)
{
    std::int64_t base = 0;
    switch (origin) {
    case soFromBeginning: break;
    case soFromCurrent: base = FNext; break;
    case soFromEnd: base = SystemSize(*FFile); break;
    default: return -1;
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
    return std::max<std::int64_t>(SystemSize(*FFile), 0);
}

void TFileStream::LetGo(const std::shared_ptr<const TReadJob>& job)
{
    FAheadLane->Drop(job);
    // A buffer that no read holds any more serves the next block: a load then keeps
    // two buffers, rather than taking and giving back one per block.
    if (job.use_count() == 1 && FSpare.size() < 2) {
        FSpare.push_back(job->Buffer);
    }
}

std::shared_ptr<const TReadJob> TFileStream::StartAhead(std::int64_t pos)
{
    if (!FAheadLane) {
        FAheadLane = std::make_unique<TReadLane>(FReader);
    }
    std::shared_ptr<std::uint8_t[]> buffer;
    if (!FSpare.empty()) {
        buffer = std::move(FSpare.back());
        FSpare.pop_back();
    }
    return FAheadLane->Start(pos, kAheadBytes, std::move(buffer));
}

void TFileStream::DropAhead()
{
    for (const auto& job : FAhead) {
        LetGo(job);
    }
    FAhead.clear();
}

const TReadJob& TFileStream::AheadAt(std::int64_t pos)
{
    while (!FAhead.empty() &&
           !(FAhead.front()->Pos <= pos && pos < FAhead.front()->Pos + FAhead.front()->Capacity)) {
        LetGo(FAhead.front());
        FAhead.pop_front();
    }
    if (FAhead.empty()) {
        FAhead.push_back(StartAhead(pos));
    }
    return *FAhead.front();
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count)
{
    std::int32_t done = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    while (done < count) {
        const std::int64_t pos = FNext + done;
        const TReadJob& job = AheadAt(pos);
        const std::int64_t at = pos - job.Pos;
        bool stopped = false;
        const TJobState state = FAheadLane->Wait(job, at, FWaiting, stopped);
        if (stopped) {
            // The read goes on alone; asked again, this stream waits for it again.
            throw EAbort(QString());
        }
        if (state.Filled > at) {
            const std::int64_t n = std::min<std::int64_t>(state.Filled - at, count - done);
            std::memcpy(out + done, job.Buffer.get() + at, static_cast<std::size_t>(n));
            done += static_cast<std::int32_t>(n);
            // A whole block has come: read the next one while this one is used.
            if (state.Done && state.Filled == job.Capacity && FAhead.size() == 1) {
                FAhead.push_back(StartAhead(job.Pos + job.Capacity));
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

std::int64_t TFileStream::ReadAt(std::int64_t pos, const std::shared_ptr<std::uint8_t[]>& buffer,
                                 std::int64_t count, std::chrono::milliseconds most) const
{
    if (!FAtLane) {
        FAtLane = std::make_unique<TReadLane>(FReader);
    } else if (!FAtLane->Idle()) {
        // An earlier read still waits for the system: one stuck read per stream is enough,
        // and this one would only queue behind it.
        return kReadStuck;
    }
    const auto job = FAtLane->Start(pos, count, buffer);
    bool timedOut = false;
    const TJobState state = FAtLane->WaitDone(*job, most, timedOut);
    if (timedOut) {
        return kReadStuck;
    }
    return state.Failed ? -1 : state.Filled;
}
