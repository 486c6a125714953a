// TDiffIndex against a plain set of lines.
//
// Input: a session of records as a comparison makes them (each line after the last,
// running on or jumping ahead), records anywhere before (joining runs, splitting
// blocks), lines at the edges of 64 bits, and clears. After every step the index is
// asked about the line it touched and its neighbours; at the end, about every line
// near every run's edge.
#include "DiffIndex.h"
#include "FuzzInput.h"

#include <iterator>
#include <limits>
#include <set>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

std::int64_t NextOf(const std::set<std::int64_t>& lines, std::int64_t line)
{
    const auto it = lines.upper_bound(line);
    return it == lines.end() ? -1 : *it;
}

std::int64_t PreviousOf(const std::set<std::int64_t>& lines, std::int64_t line)
{
    const auto it = lines.lower_bound(line);
    return it == lines.begin() ? -1 : *std::prev(it);
}

void CheckNear(const TDiffIndex& index, const std::set<std::int64_t>& lines, std::int64_t line)
{
    for (std::int64_t d = -2; d <= 2; ++d) {
        if ((d < 0 && line < std::numeric_limits<std::int64_t>::min() - d) ||
            (d > 0 && line > kMax - d)) {
            continue;
        }
        const std::int64_t l = line + d;
        FUZZ_CHECK(index.Next(l) == NextOf(lines, l));
        FUZZ_CHECK(index.Previous(l) == PreviousOf(lines, l));
        FUZZ_CHECK(index.Contains(l) == (lines.count(l) == 1));
        for (const std::int64_t count : {std::int64_t{1}, std::int64_t{3}, kMax}) {
            const auto from = lines.lower_bound(l);
            const bool any = from != lines.end() && (l > kMax - count || *from < l + count);
            FUZZ_CHECK(index.Any(l, count) == any);
        }
    }
    FUZZ_CHECK(index.LineCount() == static_cast<std::int64_t>(lines.size()));
}

void Run(TFuzzInput& in)
{
    TDiffIndex index;
    std::set<std::int64_t> lines;
    std::int64_t last = -1;
    // Fresh lines stay in a window that grows, so that records meet existing runs.
    const std::int64_t window = 1 + in.Below(100000);
    int steps = 0;
    while (!in.Empty() && ++steps < 20000) {
        std::int64_t line = 0;
        switch (in.Below(8)) {
        case 0:
        case 1:
        case 2: // the comparison's order: right after the last line, or a little later
            line = last + 1 + (in.Below(4) == 0 ? in.Below(50) : 0);
            break;
        case 3:
        case 4: // anywhere before
            line = in.Below(std::max<std::int64_t>(1, last + 2));
            break;
        case 5: // anywhere in the window
            line = in.Below(window);
            break;
        case 6: { // the edges of 64 bits and of what the index takes
            const std::int64_t edges[] = {-1,
                                          std::numeric_limits<std::int64_t>::min(),
                                          TDiffIndex::kMaxLine - 1,
                                          TDiffIndex::kMaxLine,
                                          TDiffIndex::kMaxLine + 1,
                                          kMax,
                                          std::int64_t{0xFFFFFFFF},
                                          std::int64_t{1} << 32};
            line = edges[in.Below(8)];
            break;
        }
        default:
            if (in.Below(8) == 0) {
                index.Clear();
                lines.clear();
                last = -1;
                CheckNear(index, lines, 0);
            }
            continue;
        }
        index.Record(line);
        if (line >= 0 && line <= TDiffIndex::kMaxLine) {
            lines.insert(line);
            last = std::max(last, line);
        }
        CheckNear(index, lines, line);
    }
    for (const std::int64_t line : lines) {
        if (lines.count(line - 1) == 0 || lines.count(line + 1) == 0) {
            CheckNear(index, lines, line);
        }
    }
    FUZZ_CHECK(index.MemoryUsage() <=
               static_cast<std::int64_t>(sizeof(TDiffIndex)) + 16 * index.LineCount() + 64);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput in(data, size);
    Run(in);
    return 0;
}
