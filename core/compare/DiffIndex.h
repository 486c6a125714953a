// TDiffIndex: which lines a comparison found different, kept as sorted runs of lines.
//
// A comparison records lines as it visits them (in increasing order, the fast path;
// any order is accepted). Consecutive differing lines share one run of 12 bytes, so a
// pair that differs everywhere or nowhere costs a few bytes, and no pattern costs more
// than 16 bytes a differing line: full blocks hold runs exactly, and the growing block
// is never more than a third larger than its contents.
//
// Queries (Next, Previous, Any) take O(log n) in the number of runs and accept any
// 64-bit line. The index is plain data: it knows nothing of panes, and
// edits of the panes do not touch it. Not thread-safe.
#pragma once

#include <cstdint>
#include <vector>

class TDiffIndex
{
public:
    // Forgets every line.
    void Clear();
    // Marks a line as differing. A line outside [0, kMaxLine] is ignored: no dump comes
    // near 2^62 lines, and the bound keeps every run's end inside 64 bits.
    static constexpr std::int64_t kMaxLine = std::int64_t{1} << 62;
    void Record(std::int64_t line);
    // Marks `count` lines from `first` on; cheap after the last line recorded.
    void RecordRange(std::int64_t first, std::int64_t count);

    bool Empty() const { return FLines == 0; }
    // Differing lines and the runs that hold them.
    std::int64_t LineCount() const { return FLines; }
    std::int64_t RunCount() const;
    bool Contains(std::int64_t line) const;
    // The first differing line after `line`, or -1 when there is none.
    std::int64_t Next(std::int64_t line) const;
    // The last differing line before `line`, or -1 when there is none.
    std::int64_t Previous(std::int64_t line) const;
    // Whether a differing line lies in [from, from + count).
    bool Any(std::int64_t from, std::int64_t count) const;
    // Calls `each(first, count)` for every run of differing lines, in order (two runs may
    // touch: a run is at most 2^32 - 1 lines).
    template <class F> void ForEachRun(F&& each) const
    {
        for (const std::vector<TRun>& block : FBlocks) {
            for (const TRun& run : block) {
                each(run.First, static_cast<std::int64_t>(run.Count));
            }
        }
    }

    // Grows by one on every change, so that a painter can tell whether to look again.
    std::uint64_t Revision() const { return FRevision; }
    // Bytes of memory held, the object itself included.
    std::int64_t MemoryUsage() const;

private:
#pragma pack(push, 4)
    struct TRun
    {
        std::int64_t First;
        std::uint32_t Count;
    };
#pragma pack(pop)
    static_assert(sizeof(TRun) == 12);
    static constexpr std::size_t kBlockRuns = 4096;
    static constexpr std::uint32_t kMaxRunCount = 0xFFFFFFFFu;

    struct TWhere
    {
        std::size_t Block;
        std::size_t Run;
    };
    // The last run whose first line is at or before `line`; false when there is none.
    bool FindAtOrBefore(std::int64_t line, TWhere& where) const;
    static void Push(std::vector<TRun>& block, TRun run);
    void InsertSlow(std::int64_t line);

    std::vector<std::vector<TRun>> FBlocks;
    std::int64_t FLines = 0;
    std::uint64_t FRevision = 0;
};
