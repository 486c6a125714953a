// The wall clock as the log's time stamps read it. A port provides SecondsSinceEpoch in a
// file of its own: SystemClockLinux.cpp reads the coarse clock, which costs a memory read
// instead of a clock read; SystemClockPortable.cpp, which every other system builds
// (Windows among them), reads the standard library's system clock.
#pragma once

#include <cstdint>

// Whole seconds since 1970-01-01 00:00:00 UTC. It may lag the precise clock by a few
// milliseconds, which no time to the second can show.
std::int64_t SecondsSinceEpoch() noexcept;
