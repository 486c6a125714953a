#include "FileStream.h"

#include "Exception.h"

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

#ifdef _WIN32

TFileStream::TFileStream(const QString& fileName, std::uint16_t mode) : FFileName(fileName)
{
    if (fileName.contains(QChar(u'\0'))) {
        RaiseOpenError(); // no system call takes it, and cut short it names another file
    }
    if (mode != fmOpenReadExclusive) {
        RaiseOpenError();
    }
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(fileName.utf16()), GENERIC_READ,
                           0 /* shared with nobody */, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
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

TFileStream::TFileStream(const QString& fileName, std::uint16_t mode) : FFileName(fileName)
{
    if (fileName.contains(QChar(u'\0'))) {
        RaiseOpenError(); // no system call takes it, and cut short it names another file
    }
    if (mode != fmOpenReadExclusive) {
        RaiseOpenError();
    }
    // The name's own bytes, also where they are not UTF-8 (kept as escapes in the string).
    const std::optional<QByteArray> native = NativeName(fileName);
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
    // Another holder of the lock means the file is in use: refuse. A file system that
    // cannot lock at all (some network mounts) is not a reason to refuse the file.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR)) {
        fail();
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
