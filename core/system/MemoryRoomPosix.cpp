// The memory figures of Linux: the memory cgroup at every level (v1 and v2), MemAvailable,
// and the address-space limit.
#ifndef _WIN32
#include "MemoryRoom.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <algorithm>
#include <limits>
#include <sys/resource.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
// The C library gives every thread that allocates an arena of its own, up to eight per
// processor, and reserves 64 MiB of address space for each. The program's threads (reads
// that may hang, the list's worker, the toolkit's own) allocate little, but on a machine
// of many processors their reservations alone take hundreds of megabytes of an
// address-space limit, and the budget then refuses a load that would fit many times over.
// Two arenas serve the main thread and the rest; set before main, before any thread.
[[maybe_unused]] const bool kFewArenas = [] { return mallopt(M_ARENA_MAX, 2) == 1; }();
#endif

QByteArray ReadSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.read(64 * 1024);
}

// A number alone in a file ("max" and the like give -1).
std::int64_t ReadNumber(const QString& path)
{
    bool ok = false;
    const std::int64_t n = ReadSmallFile(path).trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// The value of "key value" in a statistics file, or 0.
std::int64_t StatValue(const QByteArray& stat, const QByteArray& key)
{
    for (const QByteArray& line : stat.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() == 2 && fields[0] == key) {
            return fields[1].toLongLong();
        }
    }
    return 0;
}

// The cgroup path of this process for the memory controller: v2's "0::path" when
// cgroup2 is true, else the v1 line whose controllers include "memory". Empty if none.
QByteArray CgroupPath(const QByteArray& table, bool cgroup2)
{
    for (const QByteArray& line : table.split('\n')) {
        const int first = line.indexOf(':');
        const int second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0) {
            continue;
        }
        const QByteArray controllers = line.mid(first + 1, second - first - 1);
        const bool match = cgroup2 ? line.left(first) == "0" && controllers.isEmpty()
                                   : controllers.split(',').contains("memory");
        if (match) {
            return line.mid(second + 1);
        }
    }
    return QByteArray();
}

struct TCgroupFiles
{
    const char* Mount; // below the root
    const char* Limit;
    const char* Usage;
    const char* Inactive; // the file cache in memory.stat, not used of late
    const char* Active;   // and used of late (read twice, as a pair's first file is)
    bool Cgroup2;
};

// Limit less use at each level from this process's cgroup up to the hierarchy's root.
void ConsiderCgroup(const QString& root, const QByteArray& table, const TCgroupFiles& f,
                    const std::function<void(std::int64_t)>& consider)
{
    const QByteArray path = CgroupPath(table, f.Cgroup2);
    if (path.isEmpty()) {
        return;
    }
    const QString base = root + QLatin1String(f.Mount);
    QString dir = base + QString::fromUtf8(path);
    while (dir.endsWith(QLatin1Char('/'))) {
        dir.chop(1);
    }
    // Inside a cgroup namespace the path may not exist below the mount: the mount is it.
    if (!QFile::exists(dir + QLatin1Char('/') + QLatin1String(f.Limit))) {
        dir = base;
    }
    for (;;) {
        const std::int64_t limit = ReadNumber(dir + QLatin1Char('/') + QLatin1String(f.Limit));
        // v1 writes "no limit" as a number near 2^63.
        if (limit >= 0 && limit < (std::int64_t{1} << 60)) {
            const std::int64_t usage = ReadNumber(dir + QLatin1Char('/') + QLatin1String(f.Usage));
            // The file cache is the system's to drop, the recently used part too, before it
            // would end the process: a pair of files larger than the limit, read twice,
            // fills it with the files' pages, and that is no memory the program holds.
            const QByteArray stat = ReadSmallFile(dir + QStringLiteral("/memory.stat"));
            const std::int64_t cache =
                StatValue(stat, QByteArray(f.Inactive)) + StatValue(stat, QByteArray(f.Active));
            if (usage >= 0) {
                consider(limit - std::max<std::int64_t>(0, usage - cache));
            }
        }
        if (dir.size() <= base.size()) {
            break;
        }
        dir.truncate(std::max<qsizetype>(dir.lastIndexOf(QLatin1Char('/')), base.size()));
    }
}
} // namespace

void SystemRoom(const QString& root, const std::function<void(std::int64_t)>& consider)
{
    const QByteArray table = ReadSmallFile(root + QStringLiteral("/proc/self/cgroup"));
    ConsiderCgroup(
        root, table,
        {"/sys/fs/cgroup", "memory.max", "memory.current", "inactive_file", "active_file", true},
        consider);
    ConsiderCgroup(root, table,
                   {"/sys/fs/cgroup/memory", "memory.limit_in_bytes", "memory.usage_in_bytes",
                    "total_inactive_file", "total_active_file", false},
                   consider);
    const QByteArray meminfo = ReadSmallFile(root + QStringLiteral("/proc/meminfo"));
    for (const QByteArray& line : meminfo.split('\n')) {
        if (line.startsWith("MemAvailable:")) {
            consider(line.mid(13).simplified().split(' ').first().toLongLong() * 1024);
        }
    }
    rlimit limit{};
    if (root.isEmpty() && ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const QByteArray statm = ReadSmallFile(QStringLiteral("/proc/self/statm"));
        const std::int64_t pages = statm.split(' ').first().toLongLong();
        const std::int64_t inUse = pages * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
        const auto cap = static_cast<std::int64_t>(
            std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<std::int64_t>::max()));
        consider(cap - inUse);
    }
}

#endif // !_WIN32
