// The memory budget reads the figures of the cgroup hierarchies and /proc/meminfo, here
// laid out in a test folder as the system lays them out.
#include "MemoryBudget.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

// Windows reports its figures through calls (GlobalMemoryStatusEx, the job object), with no
// files that a test folder could stand in for.
#ifdef _WIN32
#define SKIP_WITHOUT_FILE_FIGURES()                                                                \
    GTEST_SKIP() << "the memory figures are files under a root only on Linux"
#else
// GTEST_SKIP returns from the function it stands in, so the macro has to be used directly in a
// test body. This branch expands to an expression that does nothing, which keeps the semicolon
// after each use valid.
#define SKIP_WITHOUT_FILE_FIGURES() static_cast<void>(0)
#endif

// 64 bits wide, so that products such as 5000 * MiB, which exceed 32 bits, do not overflow.
constexpr std::int64_t MiB = std::int64_t{1} << 20;

struct TLayout
{
    const char* What;
    // A file left out of the list is not created, so its absence is part of the case.
    std::vector<std::pair<const char*, QByteArray>> Files; // path below the root, contents
    // Bytes expected from Room(): -1 when no figure can be found, 0 when use is already past the
    // limit.
    std::int64_t Room;
};

QByteArray Number(std::int64_t n)
{
    return QByteArray::number(n) + '\n';
}

// 4194304 kB is 4096 MiB. The total and free figures differ from it, so reading the wrong line
// gives a wrong room.
const QByteArray kMeminfo = "MemTotal:       24683588 kB\nMemFree:         1000000 kB\n"
                            "MemAvailable:    4194304 kB\nBuffers:           0 kB\n";

TEST(MemoryBudget, RoomIsTheLeastOfTheCgroupLevelsAndMemAvailable)
{
    SKIP_WITHOUT_FILE_FIGURES();
    // Room at a level is the limit less use, with file cache taken off the use: 1024 - (900 - 150
    // - 250) = 524 MiB. With a parent, the smaller result wins: 4096 - 100 = 3996 against 1024 -
    // 700 = 324. The v1 case must use the total_ lines, 640 - (600 - 60 - 40) = 140, not the plain
    // 1 and 2 beside them. In the last case 512 - 600 is negative and becomes 0, which stays
    // distinct from the -1 of "nothing known".
    const TLayout layouts[] = {
        {"no cgroup, MemAvailable only", {{"proc/meminfo", kMeminfo}}, 4096 * MiB},
        {"nothing known", {}, -1},
        {"v2: limit less use, the file cache not counted",
         {{"proc/self/cgroup", "0::/app/job\n"},
          {"proc/meminfo", kMeminfo},
          {"sys/fs/cgroup/app/job/memory.max", Number(1024 * MiB)},
          {"sys/fs/cgroup/app/job/memory.current", Number(900 * MiB)},
          {"sys/fs/cgroup/app/job/memory.stat",
           "anon 1\nactive_file " + QByteArray::number(150 * MiB) + "\ninactive_file " +
               QByteArray::number(250 * MiB) + "\n"},
          {"sys/fs/cgroup/app/memory.max", "max\n"},
          {"sys/fs/cgroup/app/memory.current", Number(5000 * MiB)}},
         524 * MiB},
        {"v2: a parent's tighter limit counts",
         {{"proc/self/cgroup", "0::/app/job\n"},
          {"sys/fs/cgroup/app/job/memory.max", Number(4096 * MiB)},
          {"sys/fs/cgroup/app/job/memory.current", Number(100 * MiB)},
          {"sys/fs/cgroup/app/memory.max", Number(1024 * MiB)},
          {"sys/fs/cgroup/app/memory.current", Number(700 * MiB)}},
         324 * MiB},
        {"v1 beside an empty v2 hierarchy; the root's no-limit value ignored",
         {{"proc/self/cgroup", "9:name=systemd:/\n4:memory:/box/7\n1:cpu:/\n0::/\n"},
          {"sys/fs/cgroup/memory/box/7/memory.limit_in_bytes", Number(640 * MiB)},
          {"sys/fs/cgroup/memory/box/7/memory.usage_in_bytes", Number(600 * MiB)},
          {"sys/fs/cgroup/memory/box/7/memory.stat",
           "cache 9\ninactive_file 1\nactive_file 2\ntotal_inactive_file " +
               QByteArray::number(60 * MiB) + "\ntotal_active_file " +
               QByteArray::number(40 * MiB) + "\n"},
          {"sys/fs/cgroup/memory/box/memory.limit_in_bytes", Number(9223372036854771712)},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", Number(9223372036854771712)}},
         140 * MiB},
        {"v2 inside a namespace: the mount is the cgroup",
         {{"proc/self/cgroup", "0::/\n"},
          {"sys/fs/cgroup/memory.max", Number(512 * MiB)},
          {"sys/fs/cgroup/memory.current", Number(600 * MiB)}},
         0},
    };
    for (const TLayout& layout : layouts) {
        SCOPED_TRACE(layout.What);
        // A new root for each layout, so no file of an earlier case can lend its figures to a
        // later one.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const auto& [path, contents] : layout.Files) {
            const QString file = root.filePath(QString::fromLatin1(path));
            // Writing a file does not create its folders, so they are made first.
            ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
            WriteFile(file, contents);
        }
        EXPECT_EQ(TMemoryBudget(root.path()).Room(), layout.Room);
    }
}

TEST(MemoryBudget, RefusesWhatWouldEatIntoTheReserveAndLooksAgainNextTime)
{
    SKIP_WITHOUT_FILE_FIGURES();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("proc"))));
    const QString meminfo = root.filePath(QStringLiteral("proc/meminfo"));
    // Replaces the whole file, and with it the only figure under this root. The kernel's unit is
    // kB, hence the division.
    const auto available = [&](std::int64_t bytes) {
        WriteFile(meminfo, "MemAvailable: " + QByteArray::number(bytes / 1024) + " kB\n");
    };
    // One object serves all the steps, so whatever it remembers from one call meets the changed
    // figures of the next.
    TMemoryBudget budget(root.path());
    available(TMemoryBudget::kReserve + 10 * MiB);
    EXPECT_NO_THROW(budget.Take(2 * MiB));
    // 11 MiB is more than the 10 above the reserve, whether or not the 2 taken before are counted.
    EXPECT_THROW(budget.Take(11 * MiB), std::bad_alloc)
        << "within a few MiB the figures are read each time";
    available(TMemoryBudget::kReserve + 100 * MiB);
    EXPECT_NO_THROW(budget.Take(11 * MiB)) << "freed memory is seen";
    EXPECT_NO_THROW(budget.Take(0));

    // Open-ended growth stops while others still find room after it.
    available(TMemoryBudget::kReserve + TMemoryBudget::kAfterwards / 2);
    // Only half the margin lies above the reserve, so a request that must leave all of it is
    // refused whatever its size.
    EXPECT_THROW(budget.Take(MiB, TMemoryBudget::kAfterwards), std::bad_alloc);
    EXPECT_NO_THROW(budget.Take(MiB));
    // Repeated because the plain request just before succeeded, and its success must not carry
    // over to one with a margin.
    EXPECT_THROW(budget.Take(MiB, TMemoryBudget::kAfterwards), std::bad_alloc)
        << "slack worked out without the margin does not let growth into it";
}

#ifdef _WIN32
// The running system always reports its physical memory, so the room is known and no more
// than what is available (the figure moves a little between the two reads).
TEST(MemoryBudget, OnWindowsTheRoomIsKnownAndWithinThePhysicalMemoryAvailable)
{
    const auto availablePhysical = [] {
        MEMORYSTATUSEX status{};
        // The call fails unless the structure's size is set beforehand.
        status.dwLength = sizeof status;
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and this lambda
        // returns one.
        EXPECT_TRUE(GlobalMemoryStatusEx(&status));
        return static_cast<std::int64_t>(status.ullAvailPhys);
    };
    const std::int64_t before = availablePhysical();
    const std::int64_t room = TMemoryBudget().Room();
    const std::int64_t after = availablePhysical();
    // Also rules out -1, the answer for an unknown room.
    EXPECT_GT(room, 0);
    // The larger of the two readings around the call, plus 64 MiB, allows for other processes
    // taking or freeing memory meanwhile.
    EXPECT_LE(room, std::max(before, after) + 64 * MiB);
}
#endif

} // namespace
