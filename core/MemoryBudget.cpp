#include "MemoryBudget.h"

std::function<void()> PaneBlockAllocationHook;

#include <QByteArray>
#include <QFile>
#include <QList>
#include <algorithm>
#include <limits>
#include <new>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
// psapi.h needs the types that windows.h declares.
#include <windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

constexpr std::int64_t kMaxSlack = std::int64_t{64} << 20;

// The least of the figures seen; a figure below zero means no room at all.
class TLeast
{
public:
    void Consider(std::int64_t room)
    {
        FRoom = FRoom < 0 ? std::max<std::int64_t>(room, 0)
                          : std::min(FRoom, std::max<std::int64_t>(room, 0));
    }
    std::int64_t Room() const { return FRoom; }

private:
    std::int64_t FRoom = -1;
};

#ifndef _WIN32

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
    const char* Inactive; // the droppable file cache in memory.stat
    bool Cgroup2;
};

// Limit less use at each level from this process's cgroup up to the hierarchy's root.
void ConsiderCgroup(const QString& root, const QByteArray& table, const TCgroupFiles& f,
                    TLeast& least)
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
            const std::int64_t inactive = StatValue(
                ReadSmallFile(dir + QStringLiteral("/memory.stat")), QByteArray(f.Inactive));
            if (usage >= 0) {
                least.Consider(limit - std::max<std::int64_t>(0, usage - inactive));
            }
        }
        if (dir.size() <= base.size()) {
            break;
        }
        dir.truncate(std::max<qsizetype>(dir.lastIndexOf(QLatin1Char('/')), base.size()));
    }
}

#endif

} // namespace

TMemoryBudget::TMemoryBudget(QString root) : FRoot(std::move(root)) {}

TMemoryBudget& TMemoryBudget::Process()
{
    static TMemoryBudget budget;
    return budget;
}

std::int64_t TMemoryBudget::Room() const
{
    TLeast least;
#ifdef _WIN32
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        // Physical memory left, as MemAvailable on Linux: past it the system pages hard.
        least.Consider(static_cast<std::int64_t>(status.ullAvailPhys));
        least.Consider(static_cast<std::int64_t>(status.ullAvailPageFile));
        least.Consider(static_cast<std::int64_t>(status.ullAvailVirtual));
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION job{};
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &job, sizeof job,
                                  nullptr) &&
        GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters)) {
        // The job's own total use is not reported; this process's share stands for it.
        const auto used = static_cast<std::int64_t>(counters.PrivateUsage);
        const DWORD flags = job.BasicLimitInformation.LimitFlags;
        if ((flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) != 0) {
            least.Consider(static_cast<std::int64_t>(job.ProcessMemoryLimit) - used);
        }
        if ((flags & JOB_OBJECT_LIMIT_JOB_MEMORY) != 0) {
            least.Consider(static_cast<std::int64_t>(job.JobMemoryLimit) - used);
        }
    }
#else
    const QByteArray table = ReadSmallFile(FRoot + QStringLiteral("/proc/self/cgroup"));
    ConsiderCgroup(FRoot, table,
                   {"/sys/fs/cgroup", "memory.max", "memory.current", "inactive_file", true},
                   least);
    ConsiderCgroup(FRoot, table,
                   {"/sys/fs/cgroup/memory", "memory.limit_in_bytes", "memory.usage_in_bytes",
                    "total_inactive_file", false},
                   least);
    const QByteArray meminfo = ReadSmallFile(FRoot + QStringLiteral("/proc/meminfo"));
    for (const QByteArray& line : meminfo.split('\n')) {
        if (line.startsWith("MemAvailable:")) {
            least.Consider(line.mid(13).simplified().split(' ').first().toLongLong() * 1024);
        }
    }
    rlimit limit{};
    if (FRoot.isEmpty() && ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const QByteArray statm = ReadSmallFile(QStringLiteral("/proc/self/statm"));
        const std::int64_t pages = statm.split(' ').first().toLongLong();
        const std::int64_t inUse = pages * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE));
        const auto cap = static_cast<std::int64_t>(
            std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<std::int64_t>::max()));
        least.Consider(cap - inUse);
    }
#endif
    return least.Room();
}

void TMemoryBudget::Take(std::int64_t bytes, std::int64_t keep)
{
    if (bytes <= 0) {
        return;
    }
    keep = std::max<std::int64_t>(keep, 0);
    std::lock_guard lock(FMutex);
    if (keep <= FSlackKeep && FSinceRead + bytes <= FSlack) {
        FSinceRead += bytes;
        return;
    }
    const std::int64_t room = Room();
    const std::int64_t floor = kReserve + keep;
    if (room >= 0 && room - bytes < floor) {
        FSlack = 0; // read again next time: memory may have been freed meanwhile
        throw std::bad_alloc();
    }
    // The figures just read do not yet hold this allocation; a quarter of what is left
    // above the floor may be taken before they are read again.
    FSlack = room < 0 ? kMaxSlack : std::min(kMaxSlack, (room - bytes - floor) / 4);
    FSlackKeep = keep;
    FSinceRead = 0;
}
