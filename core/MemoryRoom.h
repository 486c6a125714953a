// What each system reports of the memory this process may still take: every figure it has
// goes to `consider` (the budget keeps the least). `root` is where a test laid out the
// figure files; the running system's own are read when it is empty. One definition a
// system: MemoryRoomPosix.cpp, MemoryRoomWindows.cpp.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

void SystemRoom(const QString& root, const std::function<void(std::int64_t)>& consider);
