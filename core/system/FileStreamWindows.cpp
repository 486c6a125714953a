// TFileStream's Windows part: the handle, opened with no sharing until it is shared, and its
// reads by position. The rest of the stream is the same on every system (FileStream.cpp).
#ifdef _WIN32
#include "FileStream.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

// The open file: its handle, which the streams and the reads that still use it share.
// Share replaces the handle, so a read takes it under the lock and counts itself as
// running meanwhile; the handle is only replaced while no read runs.
class TSystemFile final : public TFileReader
{
public:
    TSystemFile(HANDLE handle, bool shared) : FHandle(handle), FShared(shared) {}
    ~TSystemFile() override { CloseHandle(FHandle); }
    TSystemFile(const TSystemFile&) = delete;
    TSystemFile& operator=(const TSystemFile&) = delete;
    HANDLE Handle() const
    {
        const std::lock_guard lock(FLock);
        return FHandle;
    }
    void Share();

    // The handle is asynchronous (FILE_FLAG_OVERLAPPED): a synchronous one lets one call
    // at a time use the file, so a read that hangs would hang every other call on it,
    // even a look at its size. Each read says where it reads and waits for itself.
    std::int64_t ReadAt(std::int64_t pos, void* buffer, std::int64_t count) override
    {
        const TRunning running(*this);
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(pos) & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(pos) >> 32);
        at.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (at.hEvent == nullptr) {
            return -1;
        }
        const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(count, 1 << 30));
        DWORD got = 0;
        BOOL ok = ReadFile(running.Handle, buffer, want, nullptr, &at);
        if (ok || GetLastError() == ERROR_IO_PENDING) {
            ok = GetOverlappedResult(running.Handle, &at, &got, TRUE);
        }
        const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
        CloseHandle(at.hEvent);
        if (!ok) {
            return error == ERROR_HANDLE_EOF ? 0 : -1;
        }
        return static_cast<std::int64_t>(got);
    }

private:
    // A read that runs, with the handle it uses.
    struct TRunning
    {
        explicit TRunning(TSystemFile& file) : File(file)
        {
            const std::lock_guard lock(File.FLock);
            ++File.FReading;
            Handle = File.FHandle;
        }
        ~TRunning()
        {
            {
                const std::lock_guard lock(File.FLock);
                --File.FReading;
            }
            File.FIdle.notify_all();
        }
        TRunning(const TRunning&) = delete;
        TRunning& operator=(const TRunning&) = delete;
        TSystemFile& File;
        HANDLE Handle = nullptr;
    };

    mutable std::mutex FLock;
    std::condition_variable FIdle; // the last running read ended
    HANDLE FHandle;
    int FReading = 0;
    bool FShared; // others may read, write and delete the file
};

namespace {
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// How long Share waits for the reads that still run on the handle: one that comes back at
// all does so in far less; one that does not keeps the file held.
constexpr std::chrono::milliseconds kReadsEndWithin{200};

std::int64_t SizeOf(const TSystemFile& file)
{
    LARGE_INTEGER zero{};
    LARGE_INTEGER end{};
    // The handle's pointer is used by no read, so moving it to the end moves nothing.
    if (!SetFilePointerEx(file.Handle(), zero, &end, FILE_END)) {
        return -1;
    }
    return end.QuadPart;
}

std::int64_t Ticks(const FILETIME& t)
{
    return static_cast<std::int64_t>((std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime);
}

bool StateOf(HANDLE h, TFileState& state)
{
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO times;
    if (!GetFileInformationByHandle(h, &info) ||
        !GetFileInformationByHandleEx(h, FileBasicInfo, &times, sizeof times)) {
        return false;
    }
    state.Device = info.dwVolumeSerialNumber;
    state.File = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    state.Size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) |
                                           info.nFileSizeLow);
    state.Modified = Ticks(info.ftLastWriteTime);
    // Set by the system on every change of the file, one of its times included.
    state.StatusChanged = times.ChangeTime.QuadPart;
    state.Links = info.nNumberOfLinks;
    return true;
}

bool SameFile(HANDLE a, HANDLE b)
{
    TFileState x;
    TFileState y;
    return StateOf(a, x) && StateOf(b, y) && x.Device == y.Device && x.File == y.File;
}

// A new handle for reading the file that `from` has open, or INVALID_HANDLE_VALUE.
HANDLE ReadHandle(HANDLE from, DWORD share)
{
    HANDLE h = ReOpenFile(from, GENERIC_READ, share, FILE_FLAG_OVERLAPPED);
    if (h != INVALID_HANDLE_VALUE && !SameFile(h, from)) {
        CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
    return h;
}

// Whether `name` means the file `held` has open: it may be open with no sharing, so only a
// look at its attributes (which sharing does not govern) can tell.
bool Holds(const std::shared_ptr<TSystemFile>& held, const QString& name)
{
    if (!held) {
        return false;
    }
    HANDLE probe = CreateFileW(reinterpret_cast<LPCWSTR>(name.utf16()), FILE_READ_ATTRIBUTES,
                               kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool same = SameFile(probe, held->Handle());
    CloseHandle(probe);
    return same;
}

HANDLE OpenForReading(const QString& name, DWORD share)
{
    return CreateFileW(reinterpret_cast<LPCWSTR>(name.utf16()), GENERIC_READ, share, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
}
} // namespace

void TSystemFile::Share()
{
    std::unique_lock lock(FLock);
    if (FShared || !FIdle.wait_for(lock, kReadsEndWithin, [this] { return FReading == 0; })) {
        return;
    }
    // While this handle is open nobody else may read the file, not even through another
    // handle of this process, so it is closed before the shared one is opened: meanwhile a
    // handle that reads no data keeps the file (and writers and deleters out), and the new
    // one is opened through it, so it is the file loaded whatever its name means now.
    HANDLE keep = ReOpenFile(FHandle, FILE_READ_ATTRIBUTES, FILE_SHARE_READ, 0);
    if (keep == INVALID_HANDLE_VALUE) {
        return;
    }
    CloseHandle(FHandle);
    HANDLE shared = ReadHandle(keep, kShareAll);
    if (shared == INVALID_HANDLE_VALUE) {
        // Someone came in meanwhile who keeps other readers out. No read of the file
        // succeeds from now on, and the pane says the file changed as soon as it reads it
        // again.
        FHandle = keep;
        return;
    }
    CloseHandle(keep);
    FHandle = shared;
    FShared = true;
}

void TFileStream::Open(const TFileStream* heldBy)
{
    HANDLE h = OpenForReading(FFileName, 0 /* held alone */);
    bool shared = false;
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
        // The file `heldBy` has open is read through that very handle, held or shared as it
        // is: Share replaces it for both at once, where a duplicate would keep it held.
        if (heldBy != nullptr && Holds(heldBy->FFile, FFileName)) {
            FFile = heldBy->FFile;
            FReader = FFile;
            return;
        }
        // Someone else has the file open: it cannot be held alone, and is shared with them,
        // unless they keep others from reading it (a load of it that is still reading).
        h = OpenForReading(FFileName, kShareAll);
        shared = true;
    }
    if (h == INVALID_HANDLE_VALUE) {
        RaiseOpenError();
    }
    // Pipes and character devices (CON, COM1, ...) could block or never end.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        RaiseOpenError();
    }
    FFile = std::make_shared<TSystemFile>(h, shared);
    FReader = FFile;
}

void TFileStream::Share()
{
    FFile->Share();
}

bool TFileStream::State(TFileState& state) const
{
    return SystemState(*FFile, state);
}

bool TFileStream::SystemState(const TSystemFile& file, TFileState& state)
{
    return StateOf(file.Handle(), state);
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

std::int64_t TFileStream::SystemSize() const
{
    return SizeOf(*FFile);
}

#endif // _WIN32
