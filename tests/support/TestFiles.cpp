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
    std::uint32_t x = seed * 2654435761u + 1;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        x = x * 1664525u + 1013904223u; // a plain LCG: enough to vary every byte
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

#ifndef _WIN32
namespace {
// Where a descriptor leads: a path for a file, or the system's word for what has none
// ("socket:[…]", "pipe:[…]", "anon_inode:…").
QByteArray DescriptorTarget(const QByteArray& fd)
{
    char target[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + fd).constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, static_cast<qsizetype>(n)) : QByteArray();
}
} // namespace
#endif

int SettledDescriptorCount(int expected)
{
    int seen = OpenDescriptorCount();
    if (!Eventually([&] { return (seen = OpenDescriptorCount()) == expected; })) {
#ifndef _WIN32
        // What is open, for the failure's reader.
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            std::fprintf(stderr, "open: %s -> %s\n", qPrintable(fd),
                         DescriptorTarget(fd.toLatin1()).constData());
        }
#endif
    }
    return seen;
}

// Only descriptors of files count: the toolkit opens and closes sockets, pipes and event
// descriptors of its own at moments that no test controls (a bus it tries to reach, a
// thread's wake-up), and the test's checks are about the files that the program opens.
int OpenDescriptorCount()
{
#ifdef _WIN32
    return -1;
#else
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        count += DescriptorTarget(fd.toLatin1()).startsWith('/') ? 1 : 0;
    }
    return count;
#endif
}
