// What each system reports of the memory this process may still take, for the memory
// budget. A port provides SystemRoom in a file of its own: MemoryRoomWindows.cpp, and
// MemoryRoomPosix.cpp for the others (Linux's cgroups, /proc/meminfo and the address-space
// limit; a system without the files gives only the limit). Every figure the system has
// goes to `consider` (the budget keeps the least); none at all leaves the room unknown.
// `root` is where a test laid out the figure files; the running system's own are read
// when it is empty.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

void SystemRoom(const QString& root, const std::function<void(std::int64_t)>& consider);
