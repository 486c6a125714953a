// The aligner on file pairs, beside `cmp -l` on the same pair in the same run.
//
//   bench_align                     the small cases (64 KiB with one insertion, 64 MiB
//                                   with 3,000 edits, zeros with two changed bytes), and
//                                   with BENCH_ALIGN_1G=1 the three 1 GiB cases, each in a
//                                   process of its own
//   bench_align --benchmark_filter=^BM_Edited1G/    one case, in this process
//
// Fixtures are written to the temporary folder (2 GiB for a large case) and removed when
// the case ends; the page cache holds them, so both tools read warm files. Each case
// checks that the hunks rebuild the right file from the left one and says whether they
// are the ones the fixture was made with, at their exact places (as_made 1; hunks and
// differing_MiB say what was found otherwise). Counters: cmp_l_ms, ratio (the
// aligner's time over cmp -l's), peak_MiB (the process's maxrss after the run: fixture
// making and checking read in 1 MiB blocks, so this is the aligner's peak), anchors,
// table_MiB (the anchor tables at their largest), progress_gap_ms and progress_gap_cpu_ms
// (the longest time without a progress call, on the wall clock and in processor time)
// and stop_ms (the longest time from setting the stop flag to
// the return, over stops a tenth, two fifths and seven tenths into a run).
//
// Goals: the 64 KiB pair with one inserted byte within 50 ms; the 1 GiB pairs within 3
// times cmp -l and 64 MiB plus 32 bytes an anchor.
#include "AlignFileInput.h"
#include "Aligner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <time.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using TBytes = std::vector<std::uint8_t>;

constexpr std::int64_t kGiB = std::int64_t{1} << 30;
constexpr std::int64_t kBlock = std::int64_t{1} << 20;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

std::uint64_t Mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// Random bytes that can be read at any position without being stored.
struct TStream
{
    std::uint64_t Seed;

    std::uint64_t Word(std::int64_t w) const
    {
        return Mix(Seed + 0x9E3779B97F4A7C15u * static_cast<std::uint64_t>(w));
    }
    std::uint8_t At(std::int64_t i) const
    {
        return static_cast<std::uint8_t>(Word(i / 8) >> (8 * (i % 8)));
    }
    void Fill(std::int64_t pos, std::int64_t n, std::uint8_t* out) const
    {
        for (std::int64_t i = 0; i < n;) {
            const std::uint64_t word = Word((pos + i) / 8);
            for (std::int64_t b = (pos + i) % 8; b < 8 && i < n; ++b, ++i) {
                out[i] = static_cast<std::uint8_t>(word >> (8 * b));
            }
        }
    }
};

// This thread's processor time: on a busy machine the gaps between progress calls are
// measured in work done as well as on the wall clock.
double ThreadCpuMs()
{
#ifndef _WIN32
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
#else
    return 0;
#endif
}

double PeakMiB()
{
#ifndef _WIN32
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
#else
    return -1;
#endif
}

// One piece of the right file: bytes of a stream, or bytes given.
struct TPiece
{
    const TStream* From;
    std::int64_t Pos;
    std::int64_t Len;
    TBytes Bytes;
};

void WritePieces(const QString& path, const std::vector<TPiece>& pieces)
{
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    TBytes block(static_cast<std::size_t>(kBlock));
    for (const TPiece& p : pieces) {
        if (p.From == nullptr) {
            std::fwrite(p.Bytes.data(), 1, p.Bytes.size(), f);
            continue;
        }
        for (std::int64_t done = 0; done < p.Len; done += kBlock) {
            const std::int64_t n = std::min(kBlock, p.Len - done);
            p.From->Fill(p.Pos + done, n, block.data());
            std::fwrite(block.data(), 1, static_cast<std::size_t>(n), f);
        }
    }
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

struct TFixture
{
    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/align-bench-XXXXXX")};
    QString Left = Dir.filePath(QStringLiteral("left.bin"));
    QString Right = Dir.filePath(QStringLiteral("right.bin"));
    std::vector<THunk> Expected;
};

// 1,000 insertions and 1,000 deletions of 1 to 4,096 bytes and 1,000 replaced bytes at
// random places, each alone in its own stretch of the file and with only one place it
// can be said to be (an inserted block does not start like the bytes after it, ...).
void MakeEdited(TFixture& f, std::int64_t size, int each)
{
    const TStream left{1};
    std::uint64_t rng = 77;
    const auto below = [&](std::int64_t n) {
        return static_cast<std::int64_t>(Mix(++rng) % static_cast<std::uint64_t>(n));
    };
    std::vector<int> kinds;
    for (int k = 0; k < 3; ++k) {
        kinds.insert(kinds.end(), static_cast<std::size_t>(each), k);
    }
    for (std::size_t i = kinds.size(); i > 1; --i) {
        std::swap(kinds[i - 1],
                  kinds[static_cast<std::size_t>(below(static_cast<std::int64_t>(i)))]);
    }
    const std::int64_t slot = size / static_cast<std::int64_t>(kinds.size());
    std::vector<TPiece> pieces;
    std::int64_t at = 0;
    std::int64_t shift = 0;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        TPiece ins{nullptr, 0, 0, {}};
        std::int64_t pos = 0;
        std::int64_t del = 0;
        for (;;) {
            pos = static_cast<std::int64_t>(i) * slot + 8192 + below(slot - 16384);
            ins.Bytes.clear();
            del = 0;
            if (kinds[i] == 0) {
                ins.Bytes.resize(static_cast<std::size_t>(1 + below(4096)));
                for (auto& b : ins.Bytes) {
                    b = static_cast<std::uint8_t>(Mix(++rng));
                }
                if (ins.Bytes.front() != left.At(pos) && ins.Bytes.back() != left.At(pos - 1)) {
                    break;
                }
            } else if (kinds[i] == 1) {
                del = 1 + below(4096);
                if (left.At(pos) != left.At(pos + del) &&
                    left.At(pos - 1) != left.At(pos + del - 1)) {
                    break;
                }
            } else {
                del = 1;
                ins.Bytes = {static_cast<std::uint8_t>(left.At(pos) ^ (1 + below(255)))};
                break;
            }
        }
        pieces.push_back({&left, at, pos - at, {}});
        pieces.push_back(std::move(ins));
        const auto insLen = static_cast<std::int64_t>(pieces.back().Bytes.size());
        AppendHunk(f.Expected, pos, del, pos + shift, insLen);
        shift += insLen - del;
        at = pos + del;
    }
    pieces.push_back({&left, at, size - at, {}});
    WritePieces(f.Left, {{&left, 0, size, {}}});
    WritePieces(f.Right, pieces);
}

void MakeInsert64K(TFixture& f)
{
    const TStream left{2};
    const std::int64_t size = 64 << 10;
    const std::int64_t at = 40000;
    std::uint8_t extra = 0;
    while (extra == left.At(at) || extra == left.At(at - 1)) {
        ++extra;
    }
    WritePieces(f.Left, {{&left, 0, size, {}}});
    WritePieces(f.Right,
                {{&left, 0, at, {}}, {nullptr, 0, 0, {extra}}, {&left, at, size - at, {}}});
    f.Expected = {{THunk::TKind::Insert, at, 0, at, 1}};
}

void MakeRandom1G(TFixture& f)
{
    const TStream left{3};
    const TStream right{4};
    WritePieces(f.Left, {{&left, 0, kGiB, {}}});
    WritePieces(f.Right, {{&right, 0, kGiB, {}}});
    f.Expected = {{THunk::TKind::Replace, 0, kGiB, 0, kGiB}};
}

// Zeros with single bytes changed far apart: a disk image before and after a few writes.
// Every change is one replaced byte at its own offset.
void MakeZeros(TFixture& f, std::int64_t size, const std::vector<std::int64_t>& changed)
{
    std::vector<TPiece> pieces;
    std::int64_t at = 0;
    for (const std::int64_t pos : changed) {
        pieces.push_back({nullptr, 0, 0, TBytes(static_cast<std::size_t>(pos - at), 0)});
        pieces.push_back({nullptr, 0, 0, {0x5A}});
        AppendHunk(f.Expected, pos, 1, pos, 1);
        at = pos + 1;
    }
    pieces.push_back({nullptr, 0, 0, TBytes(static_cast<std::size_t>(size - at), 0)});
    WritePieces(f.Left, {{nullptr, 0, 0, TBytes(static_cast<std::size_t>(size), 0)}});
    WritePieces(f.Right, pieces);
}

void MakeMoved1G(TFixture& f)
{
    const TStream left{5};
    const std::int64_t moved = std::int64_t{10} << 20;
    WritePieces(f.Left, {{&left, 0, kGiB, {}}});
    WritePieces(f.Right, {{&left, moved, kGiB - moved, {}}, {&left, 0, moved, {}}});
    f.Expected = {{THunk::TKind::Delete, 0, moved, 0, 0},
                  {THunk::TKind::Insert, kGiB, 0, kGiB - moved, moved}};
}

// Whether the stretches between the hunks agree, so that the hunks rebuild the right
// file from the left one. Read through the inputs the run used: a file is opened shared
// with nobody, so a second input on the same file would be refused.
bool Rebuilds(const TAlignInput& left, const TAlignInput& right, const std::vector<THunk>& hunks)
{
    TBytes a(static_cast<std::size_t>(kBlock));
    TBytes b(static_cast<std::size_t>(kBlock));
    std::int64_t l = 0;
    std::int64_t r = 0;
    const auto agree = [&](std::int64_t n) {
        for (std::int64_t done = 0; done < n;) {
            const std::int64_t piece = std::min(kBlock, n - done);
            if (left.ReadAt(l + done, a.data(), piece) != piece ||
                right.ReadAt(r + done, b.data(), piece) != piece ||
                std::memcmp(a.data(), b.data(), static_cast<std::size_t>(piece)) != 0) {
                return false;
            }
            done += piece;
        }
        return true;
    };
    for (const THunk& h : hunks) {
        if (h.LeftPos - l != h.RightPos - r || !agree(h.LeftPos - l)) {
            return false;
        }
        l = h.LeftPos + h.LeftLen;
        r = h.RightPos + h.RightLen;
    }
    return left.Size() - l == right.Size() - r && agree(left.Size() - l);
}

double CmpListMs(const TFixture& f)
{
    // Straight to /dev/null cmp would only test whether the files differ: its listing
    // goes through a pipe to a reader that drops it.
    const std::string command = "cmp -l '" + f.Left.toStdString() + "' '" + f.Right.toStdString() +
                                "' 2>/dev/null | cat > /dev/null";
    const auto t0 = Clock::now();
    const int rc = std::system(command.c_str());
    (void)rc; // 1: the files differ, as they should
    return Ms(Clock::now() - t0);
}

// From setting the stop flag, `after` into a run, to the run's return; -1 when the run
// ended first.
double StopMs(const TAlignInput& left, const TAlignInput& right, Clock::duration after)
{
    std::atomic<bool> stop{false};
    Clock::time_point setAt;
    std::thread stopper([&] {
        std::this_thread::sleep_for(after);
        setAt = Clock::now();
        stop.store(true);
    });
    const auto result = Align(left, right, nullptr, stop);
    const auto end = Clock::now();
    stopper.join();
    return result.has_value() ? -1 : Ms(end - setAt);
}

void RunCase(benchmark::State& state, const std::function<void(TFixture&)>& make)
{
    TFixture f;
    make(f);
    const double cmpMs = CmpListMs(f);
    const TFileAlignInput left(f.Left);
    const TFileAlignInput right(f.Right);
    const std::atomic<bool> stop{false};
    std::vector<THunk> hunks;
    TAlignStats stats;
    double alignMs = 0;
    std::int64_t runs = 0;
    // The longest time between progress calls, and from the start to the first.
    double longestGap = 0;
    double longestCpuGap = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto last = t0;
        double lastCpu = ThreadCpuMs();
        const auto progress = [&](std::int64_t, std::int64_t) {
            const auto now = Clock::now();
            const double cpu = ThreadCpuMs();
            longestGap = std::max(longestGap, Ms(now - last));
            longestCpuGap = std::max(longestCpuGap, cpu - lastCpu);
            last = now;
            lastCpu = cpu;
        };
        auto result = Align(left, right, progress, stop, TAlignOptions(), &stats);
        const double ms = Ms(Clock::now() - t0);
        state.SetIterationTime(ms / 1000.0);
        alignMs += ms;
        ++runs;
        hunks = std::move(result).value();
    }
    const double peak = PeakMiB();
    // Stops a tenth, two fifths and seven tenths into a run; the slowest counts.
    double stopMs = -1;
    const double runMs = alignMs / static_cast<double>(std::max<std::int64_t>(runs, 1));
    if (runMs > 100) {
        for (const double part : {0.1, 0.4, 0.7}) {
            const auto after = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double, std::milli>(part * runMs));
            stopMs = std::max(stopMs, StopMs(left, right, after));
        }
    }
    // A list other than the one made is still timed (as_made 0), so that a change of the
    // aligner can be measured before and after; one that does not rebuild is an error.
    if (hunks != f.Expected) {
        std::fprintf(stderr, "%zu hunks, %zu made\n", hunks.size(), f.Expected.size());
    }
    if (!Rebuilds(left, right, hunks)) {
        state.SkipWithError("the hunks do not rebuild the right file");
    }
    const TAlignTotals totals = AlignTotals(hunks, left.Size(), right.Size());
    state.counters["cmp_l_ms"] = cmpMs;
    state.counters["ratio"] = runMs / cmpMs;
    state.counters["progress_gap_ms"] = longestGap;
    state.counters["progress_gap_cpu_ms"] = longestCpuGap;
    state.counters["stop_ms"] = stopMs;
    state.counters["peak_MiB"] = peak;
    state.counters["hunks"] = static_cast<double>(totals.Hunks);
    state.counters["as_made"] = hunks == f.Expected ? 1 : 0;
    state.counters["differing_MiB"] = static_cast<double>(totals.DifferingBytes) / (1 << 20);
    state.counters["anchors"] = static_cast<double>(stats.Anchors);
    state.counters["table_MiB"] = static_cast<double>(stats.TableBytes) / (1 << 20);
}

void BM_Insert64K(benchmark::State& state)
{
    RunCase(state, MakeInsert64K);
}
void BM_Edited1G(benchmark::State& state)
{
    RunCase(state, [](TFixture& f) { MakeEdited(f, kGiB, 1000); });
}
void BM_Edited64M(benchmark::State& state)
{
    RunCase(state, [](TFixture& f) { MakeEdited(f, std::int64_t{64} << 20, 1000); });
}
void BM_Zeros3M(benchmark::State& state)
{
    RunCase(state, [](TFixture& f) { MakeZeros(f, std::int64_t{3} << 20, {1 << 20, 2 << 20}); });
}
void BM_Zeros64M(benchmark::State& state)
{
    RunCase(state, [](TFixture& f) {
        MakeZeros(f, std::int64_t{64} << 20, {std::int64_t{10} << 20, std::int64_t{50} << 20});
    });
}
void BM_Random1G(benchmark::State& state)
{
    RunCase(state, MakeRandom1G);
}
void BM_Moved1G(benchmark::State& state)
{
    RunCase(state, MakeMoved1G);
}

BENCHMARK(BM_Insert64K)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Edited1G)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Edited64M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Zeros3M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Zeros64M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Random1G)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Moved1G)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    // One process a case, so that each peak memory is that case's own.
    std::vector<std::string> cases{"BM_Insert64K", "BM_Edited64M", "BM_Zeros3M", "BM_Zeros64M"};
    const char* large = std::getenv("BENCH_ALIGN_1G");
    if (large != nullptr && std::string(large) == "1") {
        cases.insert(cases.end(), {"BM_Edited1G", "BM_Random1G", "BM_Moved1G"});
    } else {
        std::printf("bench_align: the 1 GiB cases run with BENCH_ALIGN_1G=1\n");
        std::fflush(stdout);
    }
    int status = 0;
    for (const std::string& c : cases) {
        const std::string command =
            "'" + std::string(argv[0]) + "' --benchmark_filter='^" + c + "/'";
        if (std::system(command.c_str()) != 0) {
            status = 1;
        }
    }
    return status;
}
