// The memory figures of Windows: physical memory, commit room and address space, and the
// job's limits.
#ifdef _WIN32
#include "MemoryRoom.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
// psapi.h needs the types that windows.h declares.
#include <windows.h>

#include <psapi.h>

void SystemRoom(const QString& /*root*/, const std::function<void(std::int64_t)>& consider)
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) {
        // Physical memory left, as MemAvailable on Linux: past it the system pages hard.
        consider(static_cast<std::int64_t>(status.ullAvailPhys));
        consider(static_cast<std::int64_t>(status.ullAvailPageFile));
        consider(static_cast<std::int64_t>(status.ullAvailVirtual));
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
            consider(static_cast<std::int64_t>(job.ProcessMemoryLimit) - used);
        }
        if ((flags & JOB_OBJECT_LIMIT_JOB_MEMORY) != 0) {
            consider(static_cast<std::int64_t>(job.JobMemoryLimit) - used);
        }
    }
}

#endif // _WIN32
