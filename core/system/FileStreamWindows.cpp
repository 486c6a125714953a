// TFileStream's Windows part: the handle, opened with no sharing, and its reads by
// position. The rest of the stream is the same on every system (FileStream.cpp).
#ifdef _WIN32
#include "FileStream.h"


#include <algorithm>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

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

std::int64_t TFileStream::SystemSize() const
{
    return SizeOf(*FFile);
}

#endif // _WIN32
