// The budget's rule, the same on every system; the figures are each system's own
// (system/MemoryRoom.h).
#include "MemoryBudget.h"

#include "MemoryRoom.h"

#include <algorithm>
#include <new>

std::function<void()> PaneBlockAllocationHook;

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
    SystemRoom(FRoot, [&least](std::int64_t room) { least.Consider(room); });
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
