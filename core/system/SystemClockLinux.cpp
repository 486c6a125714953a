// The wall clock on Linux: the coarse clock, read from memory the kernel keeps up to date
// (it may lag by one scheduler tick).
#ifdef __linux__
#include "SystemClock.h"

#include <time.h>

std::int64_t SecondsSinceEpoch() noexcept
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME_COARSE, &ts);
    return ts.tv_sec;
}

#endif // __linux__
