// The log store at the size of a 1 GiB comparison. Goals: 10 million agreeing lines
// in runs take at most 1 MiB; when every entry is a run of its own, at most 16 bytes
// an entry; appending costs tens of nanoseconds; the 50 rows of a screen are made in
// well under the 2 ms that painting may take.
#include "LogStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

namespace {

constexpr std::int64_t kEntries = 10'000'000;
constexpr std::int64_t kLinesPerSecond = 100'000;
// 1 GiB of 16-byte lines.
constexpr std::int64_t kLargeEntries = std::int64_t{1} << 26;

const TLogStamp kStart{2010, 3, 5, 9, 7, 2};

// Shown with binary prefixes (Ki, Mi), as the goals are stated.
benchmark::Counter Bytes(std::int64_t bytes)
{
    return benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kDefaults,
                              benchmark::Counter::OneK::kIs1024);
}

void ReportEntries(benchmark::State& state, const TLogStore& store, std::int64_t entries)
{
    const auto n = static_cast<double>(entries);
    state.counters["store_bytes"] = Bytes(store.MemoryUsage());
    state.counters["bytes_per_entry"] = static_cast<double>(store.MemoryUsage()) / n;
    // Seconds per entry, shown by the library with a unit prefix (n = nanoseconds).
    state.counters["time_per_entry"] = benchmark::Counter(
        n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A comparison of equal files: every line agrees, the clock ticks every 100k lines.
void BM_AgreeRuns(benchmark::State& state)
{
    std::unique_ptr<TLogStore> store;
    for (auto _ : state) {
        state.PauseTiming();
        store = std::make_unique<TLogStore>();
        state.ResumeTiming();
        std::int64_t key = kStart.Key();
        TLogStamp stamp = kStart;
        for (std::int64_t line = 0; line < kEntries; ++line) {
            if (line % kLinesPerSecond == 0) {
                stamp = TLogStamp::FromKey(++key);
            }
            store->AppendRecord(stamp, TLogKind::LineAgree, line);
        }
        benchmark::ClobberMemory();
    }
    ReportEntries(state, *store, kEntries);
}
BENCHMARK(BM_AgreeRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worst case for size: the kind changes on every line, so no two entries share
// a run.
void BM_AlternatingKinds(benchmark::State& state)
{
    std::unique_ptr<TLogStore> store;
    for (auto _ : state) {
        state.PauseTiming();
        store = std::make_unique<TLogStore>();
        state.ResumeTiming();
        for (std::int64_t line = 0; line < kEntries; ++line) {
            store->AppendRecord(kStart, line % 2 == 0 ? TLogKind::LineDiffer : TLogKind::LineAgree,
                                line);
        }
        benchmark::ClobberMemory();
    }
    ReportEntries(state, *store, kEntries);
}
BENCHMARK(BM_AlternatingKinds)->Unit(benchmark::kMillisecond)->Iterations(3);

// A log of 67 million entries: arg 0 mostly agreeing (one differing line in a
// thousand, a new second every 100k lines), arg 1 every entry its own run, the
// largest number of blocks to search.
const TLogStore& LargeLog(bool alternating)
{
    static std::unique_ptr<TLogStore> logs[2];
    std::unique_ptr<TLogStore>& log = logs[alternating ? 1 : 0];
    if (!log) {
        log = std::make_unique<TLogStore>();
        std::int64_t key = kStart.Key();
        TLogStamp stamp = kStart;
        for (std::int64_t line = 0; line < kLargeEntries; ++line) {
            if (line % kLinesPerSecond == 0) {
                stamp = TLogStamp::FromKey(++key);
            }
            const bool differ = alternating ? line % 2 == 0 : line % 1000 == 999;
            log->AppendRecord(stamp, differ ? TLogKind::LineDiffer : TLogKind::LineAgree, line);
        }
    }
    return *log;
}

void BM_ScreenRowText(benchmark::State& state)
{
    const TLogStore& log = LargeLog(state.range(0) != 0);
    constexpr int kScreenRows = 50;
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<std::int64_t> top(0, log.RowCount() - kScreenRows);
    for (auto _ : state) {
        const std::int64_t first = top(rng);
        for (int i = 0; i < kScreenRows; ++i) {
            QString text = log.RowText(first + i);
            benchmark::DoNotOptimize(text);
        }
    }
    state.counters["rows"] = static_cast<double>(log.RowCount());
    state.counters["store_bytes"] = Bytes(log.MemoryUsage());
}
BENCHMARK(BM_ScreenRowText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
