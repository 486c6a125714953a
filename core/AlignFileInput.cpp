#include "AlignFileInput.h"

#include "Exception.h"

#include <algorithm>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QString kOpenError = QStringLiteral("ファイル %s は開けません");
const QString kReadError = QStringLiteral("ファイル %s は読み込めません");
// One system call reads at most this much, which every system accepts.
constexpr std::int64_t kMaxSysRead = std::int64_t{1} << 30;
} // namespace

#ifdef _WIN32

TFileAlignInput::TFileAlignInput(const QString& fileName) : FFileName(fileName)
{
    if (fileName.contains(QChar(u'\0'))) {
        throw EFOpenError(FormatText(kOpenError, fileName));
    }
    HANDLE h = CreateFileW(reinterpret_cast<LPCWSTR>(fileName.utf16()), GENERIC_READ,
                           FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        throw EFOpenError(FormatText(kOpenError, fileName));
    }
    LARGE_INTEGER size;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
        CloseHandle(h);
        throw EFOpenError(FormatText(kOpenError, fileName));
    }
    FHandle = h;
    FSize = size.QuadPart;
}

TFileAlignInput::~TFileAlignInput()
{
    CloseHandle(static_cast<HANDLE>(FHandle));
}

std::int64_t TFileAlignInput::SysReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(pos) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(pos) >> 32);
    DWORD done = 0;
    if (!ReadFile(static_cast<HANDLE>(FHandle), dst, static_cast<DWORD>(n), &done, &at)) {
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    }
    return static_cast<std::int64_t>(done);
}

#else // POSIX

TFileAlignInput::TFileAlignInput(const QString& fileName) : FFileName(fileName)
{
    if (fileName.contains(QChar(u'\0'))) {
        throw EFOpenError(FormatText(kOpenError, fileName));
    }
    const QByteArray native = QFile::encodeName(fileName);
    // O_NONBLOCK so that a FIFO without a writer cannot hold the open; it is refused below.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        throw EFOpenError(FormatText(kOpenError, fileName));
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        ::close(fd);
        throw EFOpenError(FormatText(kOpenError, fileName));
    }
    off_t size = st.st_size;
    if (S_ISBLK(st.st_mode)) {
        size = ::lseek(fd, 0, SEEK_END);
    }
    if (size < 0) {
        ::close(fd);
        throw EFOpenError(FormatText(kOpenError, fileName));
    }
    FHandle = fd;
    FSize = static_cast<std::int64_t>(size);
}

TFileAlignInput::~TFileAlignInput()
{
    ::close(FHandle);
}

std::int64_t TFileAlignInput::SysReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    for (;;) {
        const ssize_t got = ::pread(FHandle, dst, static_cast<size_t>(n), static_cast<off_t>(pos));
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

#endif

std::int64_t TFileAlignInput::ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const
{
    // A system read may stop short before the end; keep reading so that a short result
    // always means the end of the file.
    std::int64_t done = 0;
    while (done < n) {
        const std::int64_t got = SysReadAt(pos + done, dst + done, std::min(n - done, kMaxSysRead));
        if (got < 0) {
            throw EReadError(FormatText(kReadError, FFileName));
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}
