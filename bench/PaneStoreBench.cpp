// The pane store at the sizes it must handle: loading speed and memory of an untouched
// dump, the colour state a comparison leaves, and the cost of typing one character in
// the middle of a huge dump. Figures are reported as counters:
//   AddDump:      bytes_per_second (goal >= 1 GB/s), cold (fresh pages) and warm
//                 (pages reused), MemPerFileByte against
//                 TargetPerFileByte (1.02 N + 1 MiB, divided by N)
//   ColourBlue:   ColourBytes after every line is coloured blue (goal: a few KiB)
//   ColourMasks:  ColourBytesPerLine with a distinct red/blue cell mask on every line
//                 (goal: about 4)
//   TypeOneChar:  time per edit (goal <= 20 ms)
#include "DumpFormat.h"
#include "PaneStore.h"

#include <benchmark/benchmark.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// 1 MiB of varied bytes that the loads cycle through.
const std::vector<std::uint8_t>& Source()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(static_cast<std::size_t>(kMiB));
        std::uint32_t x = 12345;
        for (std::uint8_t& c : b) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<std::uint8_t>(x >> 24);
        }
        return b;
    }();
    return bytes;
}

void Load(TPaneStore& store, std::int64_t fileBytes)
{
    const std::uint8_t* src = Source().data();
    const std::int64_t lines = fileBytes / 16;
    for (std::int64_t i = 0; i < lines; ++i) {
        store.AddDump(src + ((i * 16) & (kMiB - 1)), 16);
    }
    store.AddDump(src, 0); // the empty line after a file whose size is a multiple of 16
}

// One loaded store per size, kept for the whole run.
TPaneStore& Loaded(std::int64_t fileBytes)
{
    static std::vector<std::pair<std::int64_t, std::unique_ptr<TPaneStore>>> stores;
    for (auto& [size, store] : stores) {
        if (size == fileBytes) {
            return *store;
        }
    }
    stores.emplace_back(fileBytes, std::make_unique<TPaneStore>());
    Load(*stores.back().second, fileBytes);
    return *stores.back().second;
}

void Uncolour(TPaneStore& store)
{
    store.SetColour(0, store.TextLength(), clDefault);
}

void BM_AddDump(benchmark::State& state)
{
    // range(1) == 1: "warm", the blocks land in memory that an earlier load touched,
    // which shows the store's own cost apart from the system's cost of handing out
    // fresh pages (on some virtual machines that alone is a few hundred MB/s).
    const bool warm = state.range(1) == 1;
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, warm ? 64 << 20 : 128 << 10);
    mallopt(M_TRIM_THRESHOLD, warm ? 1 << 30 : 128 << 10);
#endif
    if (warm) {
        TPaneStore store;
        Load(store, state.range(0) * kMiB);
    }
    const std::int64_t fileBytes = state.range(0) * kMiB;
    std::int64_t memory = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<TPaneStore>();
        state.ResumeTiming();
        Load(*store, fileBytes);
        benchmark::DoNotOptimize(store->Count());
        memory = store->MemoryUsage();
        state.PauseTiming(); // freeing the store is not loading
        store.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
    const auto n = static_cast<double>(fileBytes);
    state.counters["MemoryMiB"] = static_cast<double>(memory) / kMiB;
    state.counters["MemPerFileByte"] = static_cast<double>(memory) / n;
    state.counters["TargetPerFileByte"] = (1.02 * n + kMiB) / n;
}

void BM_ColourBlue(benchmark::State& state)
{
    TPaneStore& store = Loaded(state.range(0) * kMiB);
    const std::int64_t before = store.MemoryUsage();
    std::int64_t colours = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < store.Count(); ++i) {
            store.SetColour(50 * i, 48, clBlue);
        }
        colours = store.MemoryUsage() - before;
        state.PauseTiming();
        Uncolour(store);
        state.ResumeTiming();
    }
    state.counters["Lines"] = static_cast<double>(store.Count());
    state.counters["ColourBytes"] = static_cast<double>(colours);
    state.counters["NsPerLine"] =
        benchmark::Counter(static_cast<double>(store.Count()) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ColourMasks(benchmark::State& state)
{
    TPaneStore& store = Loaded(state.range(0) * kMiB);
    const std::int64_t before = store.MemoryUsage();
    std::int64_t colours = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < store.Count(); ++i) {
            // A mask of its own for nearly every line: the line number's bits.
            for (int j = 0; j < 16; ++j) {
                store.SetColour(50 * i + 3 * j, 3, ((i >> j) & 1) ? clRed : clBlue);
            }
        }
        colours = store.MemoryUsage() - before;
        state.PauseTiming();
        Uncolour(store);
        state.ResumeTiming();
    }
    state.counters["Lines"] = static_cast<double>(store.Count());
    state.counters["ColourBytesPerLine"] =
        static_cast<double>(colours) / static_cast<double>(store.Count());
    state.counters["NsPerLine"] =
        benchmark::Counter(static_cast<double>(store.Count()) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One character typed into a dump line near the middle, each time into a line not
// edited before, so that every edit splits the dump and its colours anew. range(1)
// chooses the colouring: 0 none, 1 all blue, 2 distinct masks.
void BM_TypeOneChar(benchmark::State& state)
{
    TPaneStore& store = Loaded(state.range(0) * kMiB);
    Uncolour(store);
    for (std::int64_t i = 0; i < store.Count() && state.range(1) > 0; ++i) {
        if (state.range(1) == 1) {
            store.SetColour(50 * i, 48, clBlue);
            continue;
        }
        for (int j = 0; j < 16; ++j) {
            store.SetColour(50 * i + 3 * j, 3, ((i >> j) & 1) ? clRed : clBlue);
        }
    }
    std::int64_t row = store.Count() / 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Replace({row, 10}, {row, 10}, QStringLiteral("x")));
        row += 7;
    }
    Uncolour(store);
}

} // namespace

BENCHMARK(BM_AddDump)->Args({256, 0})->Args({256, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ColourBlue)->Arg(1024)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ColourMasks)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypeOneChar)
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Args({256, 2}) // distinct masks on a 1 GiB dump take long to set up
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

BENCHMARK_MAIN();
