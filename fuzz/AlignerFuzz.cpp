// Align against the plain models of tests/support/PlainDiff.h.
//
// Input: a byte of choices, then either a split point (the rest of the input is cut in
// two: left and right) or a list of edits applied to the rest to make the right side.
// The choices force the anchor path on small data, tile the left side (runs, repeated
// chunks, data without cut points), and tighten the exact diff's bounds so that gaps
// give up, and may keep each hunk of the exact diff instead of joining those a few equal
// bytes apart. Every hunk list must be well formed, rebuild the right side and say no
// more bytes differ than the comparison by offsets does; when the whole middle fits the
// exact diff and the list is the aligner's own (not that comparison's), each hunk diffed
// on its own must cost what the plain diff costs. The list handed over a hunk at a time
// (AlignInto, holding none or one, so that it is found twice) must be the same.
#include "Aligner.h"
#include "FuzzInput.h"
#include "PlainDiff.h"

#include <algorithm>

namespace {

using TBytes = std::vector<std::uint8_t>;

void Run(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput in(data, size);
    const std::uint8_t choices = in.Byte();
    const bool anchors = (choices & 1) != 0;
    const bool split = (choices & 2) != 0;
    const bool tight = (choices & 4) != 0;
    const int tiles = 1 + ((choices >> 3) & 7) * 4;
    const bool keepEach = (choices & 64) != 0;

    TAlignOptions options;
    // Enough for an exact diff of the small pairs checked against the plain one, and
    // little enough that a run stays short under the sanitizers.
    options.BudgetBase = std::int64_t{1} << 20;
    if (anchors) {
        options.DirectLimit = 0;
        options.WalkFirst = false;
        options.ChunkBits = 6;
        options.WindowBytes = 0;
    }
    if (keepEach) {
        options.JoinBelow = 0;
    }
    if (tight) {
        options.EditLimit = 1 + in.Below(16);
        options.GapLimit = 1 + in.Below(256);
    }

    TBytes left;
    TBytes right;
    if (split) {
        const std::int64_t at = in.Below(1 << 16);
        while (!in.Empty()) {
            right.push_back(in.Byte());
        }
        const auto cut = static_cast<std::ptrdiff_t>(at % (std::ssize(right) + 1));
        left.assign(right.begin(), right.begin() + cut);
        right.erase(right.begin(), right.begin() + cut);
    } else {
        struct TEdit
        {
            std::int64_t Pos, Del, Ins;
            std::uint8_t Value;
        };
        std::vector<TEdit> edits(static_cast<std::size_t>(in.Below(8)));
        for (TEdit& e : edits) {
            e.Pos = in.Below(1 << 16);
            e.Del = in.Below(64);
            e.Ins = in.Below(64);
            e.Value = in.Byte();
        }
        while (!in.Empty()) {
            left.push_back(in.Byte());
        }
        const TBytes once = left;
        for (int t = 1; t < tiles; ++t) {
            left.insert(left.end(), once.begin(), once.end());
        }
        const auto n = static_cast<std::int64_t>(left.size());
        for (TEdit& e : edits) {
            e.Pos = n == 0 ? 0 : e.Pos % (n + 1);
        }
        std::sort(edits.begin(), edits.end(),
                  [](const TEdit& a, const TEdit& b) { return a.Pos < b.Pos; });
        std::int64_t at = 0;
        for (const TEdit& e : edits) {
            if (e.Pos < at) {
                continue; // inside the last deletion
            }
            right.insert(right.end(), left.begin() + at, left.begin() + e.Pos);
            for (std::int64_t i = 0; i < e.Ins; ++i) {
                right.push_back(static_cast<std::uint8_t>(e.Value + (i % 3 == 0 ? i : 0)));
            }
            at = std::min(n, e.Pos + e.Del);
        }
        right.insert(right.end(), left.begin() + at, left.end());
    }

    const TMemoryByteSource l(left);
    const TMemoryByteSource r(right);
    const TStop stop;
    TAlignStats stats;
    const auto hunks = Align(l, r, nullptr, stop, options, &stats);
    FUZZ_CHECK(hunks.has_value());
    const auto rebuilt = ApplyHunks(left, right, *hunks);
    FUZZ_CHECK(rebuilt.has_value());
    FUZZ_CHECK(*rebuilt == right);
    FUZZ_CHECK(stats.FalseAnchors == 0);
    FUZZ_CHECK(NoWorseThanOffsets(left, right, *hunks));
    // Handed over a hunk at a time, the list is the same, also when it is found twice.
    std::vector<THunk> handed;
    const auto totals = AlignInto(
        l, r, [&](const THunk& h) { handed.push_back(h); }, nullptr, stop, choices >> 7, options);
    FUZZ_CHECK(totals.has_value());
    FUZZ_CHECK(handed == *hunks);
    FUZZ_CHECK(totals->DifferingBytes ==
               AlignTotals(*hunks, std::ssize(left), std::ssize(right)).DifferingBytes);
    if (!anchors && !tight && stats.OffsetLists == 0 && left.size() + right.size() <= 512) {
        FUZZ_CHECK(InnerEditCost(left, right, *hunks) == EditCost(left, right));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Run(data, size);
    return 0;
}
