/*
 * Collects text for standard output or error and writes it in large blocks. The first Write
 * settles the destination, and from then on text gathers in one of two buffers: UTF-16 for a
 * Windows console, UTF-8 bytes otherwise. Flush empties the one in use, through WriteBytes for the
 * UTF-8 bytes. A failed write is permanent: later Write calls drop their text and Flush returns
 * false.
 */
#include "ConsoleOutput.h"

#include <algorithm>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <unistd.h>
#endif

namespace {
// Large enough that a long report costs few system calls, small enough that a reader
// sees rows while the comparison goes on.
constexpr qsizetype kFlushBytes = 64 * 1024;

#ifdef _WIN32
// The standard handle of the stream, or the console of the process that started this
// one when it handed down none (a windowed program started from a console).
HANDLE StandardHandle(TConsoleOutput::TStream stream)
{
    const DWORD which =
        stream == TConsoleOutput::TStream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
    HANDLE h = GetStdHandle(which);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) {
        return h;
    }
    // Static, so the attach is tried once per process and both streams share the result, even when
    // it is INVALID_HANDLE_VALUE. ERROR_ACCESS_DENIED means a console is already attached, which
    // serves as well.
    static HANDLE console = [] {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
            return INVALID_HANDLE_VALUE;
        }
        return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }();
    return console;
}
#endif
} // namespace

TConsoleOutput::TConsoleOutput(TStream stream) : FStream(stream) {}

TConsoleOutput::~TConsoleOutput()
{
    // The result is lost here, so a caller that needs it must call Flush itself first.
    Flush();
}

void TConsoleOutput::IgnoreBrokenPipe()
{
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

void TConsoleOutput::Write(const QString& text)
{
    if (FFailed) {
        return;
    }
    Resolve();
    if (FConsole) {
        FConsoleText += text;
        if (FConsoleText.size() >= kFlushBytes) {
            Flush();
        }
        return;
    }
    FBuffer += text.toUtf8();
    if (FBuffer.size() >= kFlushBytes) {
        Flush();
    }
}

bool TConsoleOutput::Flush()
{
    if (FFailed) {
        return false;
    }
#ifdef _WIN32
    // FBuffer is empty whenever this holds text, since FConsole never changes once resolved. The
    // size counts UTF-16 units, as WriteConsoleW expects.
    if (!FConsoleText.isEmpty()) {
        DWORD written = 0;
        const bool ok =
            WriteConsoleW(FHandle, FConsoleText.utf16(), static_cast<DWORD>(FConsoleText.size()),
                          &written, nullptr) != 0;
        FConsoleText.clear();
        FFailed = !ok;
        return ok;
    }
#endif
    // An empty buffer succeeds without a system call, so FHandle is never used before Resolve has
    // set it.
    const bool ok = FBuffer.isEmpty() || WriteBytes(FBuffer.constData(), FBuffer.size());
    FBuffer.clear();
    return ok;
}

void TConsoleOutput::Resolve()
{
    if (FResolved) {
        return;
    }
    FResolved = true;
#ifdef _WIN32
    FHandle = StandardHandle(FStream);
    DWORD mode = 0;
    FConsole = FHandle != INVALID_HANDLE_VALUE && GetConsoleMode(FHandle, &mode) != 0;
#endif
}

bool TConsoleOutput::WriteBytes(const char* data, qsizetype size)
{
#ifdef _WIN32
    const HANDLE h = FHandle;
    while (size > 0) {
        DWORD written = 0;
        // WriteFile takes a 32-bit length, so each call is capped at 1 GiB; a 2.5 GiB buffer needs
        // at least three.
        if (h == INVALID_HANDLE_VALUE ||
            !WriteFile(h, data, static_cast<DWORD>(std::min<qsizetype>(size, 1 << 30)), &written,
                       nullptr)) {
            const DWORD error = GetLastError();
            FClosed = error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE;
            FFailed = true;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
#else
    const int fd = FStream == TStream::Out ? STDOUT_FILENO : STDERR_FILENO;
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, or the loop could spin without progress.
        if (n <= 0) {
            FClosed = n < 0 && errno == EPIPE;
            FFailed = true;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
#endif
}
