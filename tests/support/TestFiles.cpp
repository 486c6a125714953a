/*
 * Makes fixture files from reproducible bytes, aborting when an open or write reports failure, and
 * counts open descriptors, polling through Eventually when a count needs time to settle.
 */
#include "TestFiles.h"

#include "Eventually.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write fixture %s\n", qPrintable(path));
        std::abort();
    }
}

#ifndef _WIN32
void WriteNativeFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // One write call must take all the bytes; a short count is a failure, not resumed.
    const bool written = fd >= 0 && ::write(fd, bytes.constData(),
                                            static_cast<size_t>(bytes.size())) == bytes.size();
    if (fd >= 0) {
        ::close(fd);
    }
    if (!written) {
        std::fprintf(stderr, "cannot write fixture %s\n", path.constData());
        std::abort();
    }
}
#endif

QByteArray PatternBytes(std::int64_t size, std::uint32_t seed)
{
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    // The odd multiplier gives each seed its own start; seed 0 starts at 1, making the first byte
    // 0x3C.
    std::uint32_t x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        x = x * 1664525u + 1013904223u; // a plain LCG: enough to vary every byte
        // The top byte is used because an LCG's low bits repeat after short periods.
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

int SettledDescriptorCount(int expected)
{
    int seen = OpenDescriptorCount();
    // Each poll stores its count, so a timeout still returns the last one seen.
    Eventually([&] { return (seen = OpenDescriptorCount()) == expected; });
    return seen;
}

int OpenDescriptorCount()
{
#ifdef _WIN32
    return -1;
#else
    // System adds pipes and sockets, which Files alone omits.
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
#endif
}
