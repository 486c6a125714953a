#include "FileStream.h"

#include "Exception.h"

#include <algorithm>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "NativeName.h"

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

namespace {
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
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
        h = SharedHandle(FFileName, heldBy,
                         heldBy != nullptr ? static_cast<HANDLE>(heldBy->FHandle) : nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            // The handle's file pointer is the other stream's too: start from the top.
            LARGE_INTEGER zero{};
            SetFilePointerEx(h, zero, nullptr, FILE_BEGIN);
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        RaiseOpenError();
    }
    // Pipes and character devices (CON, COM1, ...) could block or never end.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        RaiseOpenError();
    }
    FHandle = h;
}

TFileStream::~TFileStream()
{
    if (FHandle != nullptr) {
        CloseHandle(static_cast<HANDLE>(FHandle));
    }
}

std::int64_t TFileStream::SysRead(void* buffer, std::int64_t count)
{
    DWORD done = 0;
    const DWORD want = static_cast<DWORD>(count);
    if (!ReadFile(static_cast<HANDLE>(FHandle), buffer, want, &done, nullptr)) {
        return -1;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t TFileStream::ReadAt(std::int64_t pos, void* buffer, std::int64_t count) const
{
    // A positional read moves a synchronous handle's pointer too: put it back, so that
    // the stream's own reads go on where they were.
    HANDLE h = static_cast<HANDLE>(FHandle);
    LARGE_INTEGER zero{};
    LARGE_INTEGER here{};
    if (!SetFilePointerEx(h, zero, &here, FILE_CURRENT)) {
        return -1;
    }
    std::int64_t done = 0;
    auto* out = static_cast<char*>(buffer);
    bool failed = false;
    while (done < count) {
        OVERLAPPED at{};
        const std::int64_t where = pos + done;
        at.Offset = static_cast<DWORD>(where & 0xFFFFFFFF);
        at.OffsetHigh = static_cast<DWORD>(where >> 32);
        const DWORD want = static_cast<DWORD>(std::min<std::int64_t>(count - done, 1 << 30));
        DWORD got = 0;
        if (!ReadFile(h, out + done, want, &got, &at)) {
            failed = GetLastError() != ERROR_HANDLE_EOF;
            break;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
    return failed ? -1 : done;
}

bool TFileStream::State(TFileState& state) const
{
    return StateOf(static_cast<HANDLE>(FHandle), state);
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count)
{
    if (count <= 0) {
        return 0;
    }
    DWORD done = 0;
    if (!WriteFile(static_cast<HANDLE>(FHandle), buffer, static_cast<DWORD>(count), &done,
                   nullptr)) {
        return 0;
    }
    return static_cast<std::int32_t>(done);
}

std::int64_t TFileStream::Seek(std::int64_t offset, std::uint16_t origin)
{
    DWORD method = 0;
    switch (origin) {
    case soFromBeginning: method = FILE_BEGIN; break;
    case soFromCurrent: method = FILE_CURRENT; break;
    case soFromEnd: method = FILE_END; break;
    default: return -1;
    }
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER result;
    if (!SetFilePointerEx(static_cast<HANDLE>(FHandle), distance, &result, method)) {
        return -1;
    }
    return result.QuadPart;
}

#else // POSIX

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
        if (heldBy == nullptr || heldBy->FHandle < 0 || ::fstat(heldBy->FHandle, &held) != 0 ||
            held.st_dev != st.st_dev || held.st_ino != st.st_ino) {
            fail();
        }
        const int copy = ::fcntl(heldBy->FHandle, F_DUPFD_CLOEXEC, 0);
        if (copy < 0) {
            fail();
        }
        ::close(fd);
        // A duplicate shares the other stream's position: start from the top. Its reads
        // are by position, so this stream may move the shared one freely.
        ::lseek(copy, 0, SEEK_SET);
        FHandle = copy;
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        fail();
    }
    FHandle = fd;
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0) {
        ::close(FHandle); // also releases the flock
    }
}

std::int64_t TFileStream::SysRead(void* buffer, std::int64_t count)
{
    for (;;) {
        const ssize_t n = ::read(FHandle, buffer, static_cast<size_t>(count));
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

std::int64_t TFileStream::ReadAt(std::int64_t pos, void* buffer, std::int64_t count) const
{
    std::int64_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::pread(FHandle, out + done, static_cast<size_t>(count - done),
                                  static_cast<off_t>(pos + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += n;
    }
    return done;
}

bool TFileStream::State(TFileState& state) const
{
    struct stat st {};
    if (::fstat(FHandle, &st) != 0) {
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
    const ssize_t n = ::write(FHandle, buffer, static_cast<size_t>(count));
    return n < 0 ? 0 : static_cast<std::int32_t>(n);
}

std::int64_t TFileStream::Seek(std::int64_t offset, std::uint16_t origin)
{
    int whence = 0;
    switch (origin) {
    case soFromBeginning: whence = SEEK_SET; break;
    case soFromCurrent: whence = SEEK_CUR; break;
    case soFromEnd: whence = SEEK_END; break;
    default: return -1;
    }
    const off_t result = ::lseek(FHandle, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

#endif

std::int32_t TFileStream::Read(void* buffer, std::int32_t count)
{
    // A system read may return less than asked before the end (signals, some file
    // systems); keep reading so that a short result always means the end of the file.
    std::int32_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        const std::int64_t n = SysRead(out + done, count - done);
        if (n < 0) {
            // Put the handle back where this call found it, so the caller's idea of
            // the position stays true; then fail loudly.
            if (done > 0) {
                TFileStream::Seek(-done, soFromCurrent);
            }
            throw EReadError(FormatText(kReadError, FFileName));
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::int32_t>(n);
    }
    return done;
}

std::int64_t TFileStream::Size()
{
    // Block devices report no size through stat, so ask the handle where its end is.
    // Qualified calls: a derived stream's Seek would discard its buffer.
    const std::int64_t here = TFileStream::Seek(0, soFromCurrent);
    const std::int64_t end = TFileStream::Seek(0, soFromEnd);
    TFileStream::Seek(here, soFromBeginning);
    return end < 0 ? 0 : end;
}
