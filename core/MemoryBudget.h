// TMemoryBudget: how much more memory this process can really take, so that a load stops
// with a message before the system kills the program or Qt runs dry.
//
// The room is the least of what the system reports for this process:
// - Linux: the memory cgroup's limit less its use, at every level up to the root (v2
//   memory.max − memory.current, v1 memory.limit_in_bytes − memory.usage_in_bytes),
//   where the file cache, which the system drops before it would end the process
//   (inactive_file and active_file), does not count as use;
//   MemAvailable of /proc/meminfo; and RLIMIT_AS less the address space in use.
// - Windows: the physical memory available, the commit room and the address space left
//   (GlobalMemoryStatusEx), and the
//   job's per-process and per-job memory limits less this process's private bytes.
// A figure that is not there (no cgroup, no limit) does not count; when none is there the
// room is unknown and nothing is refused.
//
// Take(bytes) refuses, with std::bad_alloc, an allocation that would leave less than
// kReserve for the windows, the dialogs and Qt. It reads the figures again once a part of
// the room last seen has been taken, and on every call when that room is small, so a
// pool that takes a megabyte at a time pays a file read only every few dozen megabytes.
//
// Process() is the one budget of the running program, safe to use from any thread.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>

class TMemoryBudget
{
public:
    static constexpr std::int64_t kReserve = std::int64_t{256} << 20;
    static constexpr std::int64_t kAfterwards = std::int64_t{64} << 20;

    // Figures read below root: empty for the running system; a folder laid out as /proc
    // and /sys/fs/cgroup are for tests (RLIMIT_AS is then not looked at).
    explicit TMemoryBudget(QString root = QString());

    // Bytes the process can take before it reaches a limit, or -1 when nothing limits it.
    std::int64_t Room() const;
    // Throws std::bad_alloc when bytes more would leave less than kReserve + keep of the
    // room.
    void Take(std::int64_t bytes, std::int64_t keep = 0);

    static TMemoryBudget& Process();

private:
    QString FRoot;
    std::mutex FMutex;
    std::int64_t FSinceRead = 0; // bytes taken since the figures were last read
    std::int64_t FSlack = 0;     // bytes that may be taken before they are read again
    std::int64_t FSlackKeep = 0; // the `keep` that FSlack was worked out for
};

// The one call an allocator makes before it takes bytes from the system.
inline void CheckMemoryBudget(std::int64_t bytes, std::int64_t keep = 0)
{
    TMemoryBudget::Process().Take(bytes, keep);
}

// Called before a pane takes memory for another block of a file (1 MiB of bytes kept, or
// the record of 1 MiB read in place): the one seam through which tests make a load run
// out of memory (it may throw std::bad_alloc). The budget cannot stand in for it: a file
// read in place, as every regular file is, takes a few bytes a block and asks the budget
// for nothing, so that it loads however little memory is left; and on Windows no file
// with any bytes is copied into memory, so a load there never meets the budget.
extern std::function<void()> PaneBlockAllocationHook;
