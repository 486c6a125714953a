// The wall clock on every system but Linux: the standard library's system clock.
#ifndef __linux__
#include "SystemClock.h"

#include <chrono>

std::int64_t SecondsSinceEpoch() noexcept
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

#endif // !__linux__
