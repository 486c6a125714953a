/*
 * Keeps a set of line numbers as runs of neighbouring lines, sorted, without overlap, and spread
 * over blocks so that an insertion moves one block's runs instead of all of them. Lines arriving
 * in rising order lengthen the last run or append a new one; a line before that run's end takes
 * the slow path through InsertSlow. Lookups go through FindAtOrBefore, whose two binary searches
 * depend on the order and on no block being empty. The revision counter moves when lines are added
 * and on each Clear, so readers can tell that what they read is old.
 */
#include "DiffIndex.h"

#include <algorithm>
#include <limits>

void TDiffIndex::Clear()
{
    FBlocks.clear();
    // clear() alone keeps the outer vector's capacity. The revision goes on growing rather than
    // restarting, so an older value cannot come back.
    FBlocks.shrink_to_fit();
    FLines = 0;
    ++FRevision;
}

// Sets the capacity itself instead of leaving growth to push_back: a full block of 30 runs gets
// room for 40. The least step of 1 covers sizes 0 to 2, where a third is 0. Below kBlockRuns the
// room is capped there, so a block filled by appends ends with no spare; blocks that insertions
// push past it grow uncapped.
void TDiffIndex::Push(std::vector<TRun>& block, TRun run)
{
    if (block.size() == block.capacity()) {
        // A third more at a time keeps the spare room under a third of what is held,
        // which is what holds a run of 12 bytes to at most 16 bytes a line.
        std::size_t capacity = block.size() + std::max<std::size_t>(1, block.size() / 3);
        if (block.size() < kBlockRuns) {
            capacity = std::min(capacity, kBlockRuns);
        }
        block.reserve(capacity);
    }
    block.push_back(run);
}

void TDiffIndex::Record(std::int64_t line)
{
    // Lines out of range are dropped silently.
    if (line < 0 || line > kMaxLine) {
        return;
    }
    if (!FBlocks.empty()) {
        TRun& last = FBlocks.back().back();
        const std::int64_t end = last.First + last.Count;
        if (line == end && last.Count < kMaxRunCount) {
            ++last.Count;
            ++FLines;
            ++FRevision;
            return;
        }
        if (line < end) {
            // A line already held changes neither the count nor the revision.
            if (!Contains(line)) {
                InsertSlow(line);
                ++FLines;
                ++FRevision;
            }
            return;
        }
    }
    // A fresh block gets its run at once, since other methods call front() and back() on blocks
    // without a check.
    if (FBlocks.empty() || FBlocks.back().size() >= kBlockRuns) {
        FBlocks.emplace_back();
    }
    Push(FBlocks.back(), TRun{line, 1});
    ++FLines;
    ++FRevision;
}

void TDiffIndex::RecordRange(std::int64_t first, std::int64_t count)
{
    first = std::max<std::int64_t>(first, 0);
    // Compares instead of adding first, so a huge count cannot overflow: from kMaxLine - 1 with a
    // count of 10, end is kMaxLine + 1 and two lines are recorded.
    const std::int64_t end = count > kMaxLine - first + 1 ? kMaxLine + 1 : first + count;
    if (first >= end) {
        return;
    }
    if (!FBlocks.empty() && first < FBlocks.back().back().First + FBlocks.back().back().Count) {
        for (std::int64_t line = first; line < end; ++line) {
            Record(line); // among runs already there: rare, one at a time
        }
        return;
    }
    // The first pass may fill up the last run; what is left goes into new runs of at most
    // kMaxRunCount lines, touching one another. The revision moves once for the whole range.
    while (first < end) {
        if (!FBlocks.empty()) {
            TRun& last = FBlocks.back().back();
            if (last.First + last.Count == first && last.Count < kMaxRunCount) {
                const auto n = static_cast<std::uint32_t>(
                    std::min<std::int64_t>(end - first, kMaxRunCount - last.Count));
                last.Count += n;
                first += n;
                FLines += n;
                continue;
            }
        }
        if (FBlocks.empty() || FBlocks.back().size() >= kBlockRuns) {
            FBlocks.emplace_back();
        }
        const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(end - first, kMaxRunCount));
        Push(FBlocks.back(), TRun{first, n});
        first += n;
        FLines += n;
    }
    ++FRevision;
}

void TDiffIndex::InsertSlow(std::int64_t line)
{
    // Only for a line before the end of the last run and in no run: so some run lies
    // after it.
    TWhere prev{};
    const bool hasPrev = FindAtOrBefore(line, prev);
    TWhere next{0, 0};
    // The next run may be the first of the following block. Without a previous run, it is the very
    // first run of all.
    if (hasPrev) {
        next = prev;
        if (++next.Run == FBlocks[next.Block].size()) {
            ++next.Block;
            next.Run = 0;
        }
    }
    TRun* p = hasPrev ? &FBlocks[prev.Block][prev.Run] : nullptr;
    TRun& n = FBlocks[next.Block][next.Run];
    const bool joinsPrev = p != nullptr && p->First + p->Count == line;
    const bool joinsNext = n.First == line + 1;
    // Added in 64 bits, so two nearly full runs cannot wrap round and pass the limit.
    if (joinsPrev && joinsNext && std::uint64_t{p->Count} + 1 + n.Count <= kMaxRunCount) {
        p->Count += 1 + n.Count;
        std::vector<TRun>& block = FBlocks[next.Block];
        block.erase(block.begin() + static_cast<std::ptrdiff_t>(next.Run));
        // The run merged away may have been its block's only one, and an empty block would break
        // the searches.
        if (block.empty()) {
            FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(next.Block));
        }
        return;
    }
    if (joinsPrev && p->Count < kMaxRunCount) {
        ++p->Count;
        return;
    }
    if (joinsNext && n.Count < kMaxRunCount) {
        // Growing downwards keeps the order, because the previous run ends at or before this line.
        n.First = line;
        ++n.Count;
        return;
    }
    const TWhere at = hasPrev ? TWhere{prev.Block, prev.Run + 1} : TWhere{0, 0};
    std::vector<TRun>& block = FBlocks[at.Block];
    // This may move the block's storage, so p and n must not be used from here on.
    Push(block, TRun{}); // room first, with the same growth rule as an append
    std::move_backward(block.begin() + static_cast<std::ptrdiff_t>(at.Run), block.end() - 1,
                       block.end());
    block[at.Run] = TRun{line, 1};
    // Splits at 2 * kBlockRuns + 1 runs: the first kBlockRuns stay and the rest form the next
    // block. The insert can move the blocks themselves, which ends the use of the reference.
    if (block.size() > 2 * kBlockRuns) {
        std::vector<TRun> tail(block.begin() + kBlockRuns, block.end());
        block.resize(kBlockRuns);
        block.shrink_to_fit();
        FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(at.Block) + 1,
                       std::move(tail));
    }
}

// Finds the last run that starts at or before the line. That run may end before the line, so
// callers check its length. False means the line lies before every run or the index is empty;
// `where` is then untouched.
bool TDiffIndex::FindAtOrBefore(std::int64_t line, TWhere& where) const
{
    const auto block = std::upper_bound(
        FBlocks.begin(), FBlocks.end(), line,
        [](std::int64_t l, const std::vector<TRun>& b) { return l < b.front().First; });
    if (block == FBlocks.begin()) {
        return false;
    }
    // This block's first run starts at or before the line, so the search below lands past the
    // beginning and taking 1 off its index cannot wrap.
    const std::vector<TRun>& runs = *(block - 1);
    const auto run = std::upper_bound(runs.begin(), runs.end(), line,
                                      [](std::int64_t l, const TRun& r) { return l < r.First; });
    where.Block = static_cast<std::size_t>(block - FBlocks.begin()) - 1;
    where.Run = static_cast<std::size_t>(run - runs.begin()) - 1;
    return true;
}

std::int64_t TDiffIndex::RunCount() const
{
    std::int64_t runs = 0;
    for (const auto& block : FBlocks) {
        runs += static_cast<std::int64_t>(block.size());
    }
    return runs;
}

bool TDiffIndex::Contains(std::int64_t line) const
{
    TWhere w{};
    if (line < 0 || !FindAtOrBefore(line, w)) {
        return false;
    }
    const TRun& r = FBlocks[w.Block][w.Run];
    return line - r.First < r.Count;
}

// The first line held after the given one, or -1. With runs 10 to 14 and 20 to 21, 12 gives 13, 14
// gives 20 and 21 gives -1. The largest value is turned away first because line + 1 would
// overflow.
std::int64_t TDiffIndex::Next(std::int64_t line) const
{
    if (FBlocks.empty() || line == std::numeric_limits<std::int64_t>::max()) {
        return -1;
    }
    const std::int64_t target = std::max<std::int64_t>(0, line + 1);
    TWhere w{};
    if (!FindAtOrBefore(target, w)) {
        return FBlocks.front().front().First;
    }
    const TRun& r = FBlocks[w.Block][w.Run];
    if (target - r.First < r.Count) {
        return target;
    }
    if (w.Run + 1 < FBlocks[w.Block].size()) {
        return FBlocks[w.Block][w.Run + 1].First;
    }
    return w.Block + 1 < FBlocks.size() ? FBlocks[w.Block + 1].front().First : -1;
}

std::int64_t TDiffIndex::Previous(std::int64_t line) const
{
    if (line <= 0) {
        return -1;
    }
    const std::int64_t target = line - 1;
    TWhere w{};
    if (!FindAtOrBefore(target, w)) {
        return -1;
    }
    const TRun& r = FBlocks[w.Block][w.Run];
    // In those same runs, going back from 20 gives min(19, 14) = 14, and from 12 gives min(11, 14)
    // = 11.
    return std::min<std::int64_t>(target, r.First + r.Count - 1);
}

bool TDiffIndex::Any(std::int64_t from, std::int64_t count) const
{
    // Lines before 0 hold nothing, so only the part of the stretch from 0 on counts.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const std::int64_t end = count <= 0 ? from : (from > kMax - count ? kMax : from + count);
    from = std::max<std::int64_t>(0, from);
    if (end <= from) {
        return false;
    }
    // Starting one line earlier lets Next return `from` itself; for 0 that is Next(-1).
    const std::int64_t next = Next(from - 1);
    return next >= 0 && next < end;
}

std::int64_t TDiffIndex::MemoryUsage() const
{
    // Counts capacity, not just the runs in use. The object itself is included, which is why
    // TComparison::MemoryUsage takes sizeof(TDiffIndex) off its own size.
    std::int64_t bytes = sizeof(*this);
    bytes += static_cast<std::int64_t>(FBlocks.capacity() * sizeof(std::vector<TRun>));
    for (const auto& block : FBlocks) {
        bytes += static_cast<std::int64_t>(block.capacity() * sizeof(TRun));
    }
    return bytes;
}
