// The aligner on file pairs, beside `cmp -l`, `cmp` on an identical pair and the delta
// encoder `xdelta3 -e -s` on the same pair in the same run.
//
//   bench_align                     the small cases (64 KiB with one insertion, 64 MiB
//                                   with 3,000 edits, zeros with two changed bytes), and
//                                   with BENCH_ALIGN_1G=1 the 256 MiB and 1 GiB cases, each
//                                   in a process of its own; BENCH_ALIGN_4G=1 adds a 4 GiB
//                                   pair (8 GiB of disk while it runs)
//   bench_align --benchmark_filter=^BM_Edited1G/    one case, in this process
//
// BENCH_ALIGN_RUNS (default 3) runs of the aligner and of each tool; the times given are
// the medians. Fixtures are written to the temporary folder (3 GiB for a 1 GiB case: the
// pair and a copy of the left file for the identical pair) and removed when the case ends;
// the page cache holds them, so every tool reads warm files.
//
// Each case checks that the hunks rebuild the right file from the left one and compares
// them with the ones the fixture was made with: hunks and hunks_made, at_place (hunks
// found exactly as made, at their places), differing_MiB and differing_made_MiB (the
// larger side of each hunk, summed), as_made (1 when the lists are the same). Times:
// align_ms; cmp_l_ms (`cmp -l` through a pipe, -1 above 1 GiB); cmp_same_ms (`cmp` on
// the left file and a copy of it); xdelta3_ms (`xdelta3 -e -s` of the pair, the delta to
// /dev/null, -1 when the tool is missing); vs_cmp_same and vs_xdelta3 (the aligner's time
// over theirs); ratio (over cmp -l's). Also peak_MiB (the process's maxrss after the
// runs: fixture making and checking read in 1 MiB blocks, so this is the aligner's
// peak), anchors, table_MiB (the anchor tables at their largest), progress_gap_ms and
// progress_gap_cpu_ms (the longest time without a progress call, on the wall clock and
// in processor time) and stop_ms (the longest time from setting the stop flag to the
// return, over stops a tenth, two fifths and seven tenths into a run).
//
// Goals: the 64 KiB pair with one inserted byte within 50 ms; stop_ms within 50; the
// edited random pairs (3,000 hunks) in no more time than xdelta3 and twice cmp on the
// identical pair, each hunk at its place; the zero files with 100 changed or inserted
// bytes exactly 100 one-byte hunks within twice cmp on the identical pair; memory within
// 64 MiB plus 32 bytes an anchor.
#include "Aligner.h"
#include "FileByteSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
#include <sys/wait.h>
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
    std::uint64_t Seed; // 0: zeros

    std::uint64_t Word(std::int64_t w) const
    {
        return Seed == 0 ? 0 : Mix(Seed + 0x9E3779B97F4A7C15u * static_cast<std::uint64_t>(w));
    }
    std::uint8_t At(std::int64_t i) const
    {
        return static_cast<std::uint8_t>(Word(i / 8) >> (8 * (i % 8)));
    }
    void Fill(std::int64_t pos, std::int64_t n, std::uint8_t* out) const
    {
        if (Seed == 0) {
            std::memset(out, 0, static_cast<std::size_t>(n));
            return;
        }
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
    // A copy of the left file, for the tools' time on an identical pair.
    QString Same = Dir.filePath(QStringLiteral("same.bin"));
    std::vector<THunk> Expected;
};

// `each` insertions, deletions and replaced blocks of 1 to 4,096 bytes at random places,
// each alone in its own stretch of the file and with only one place it can be said to be
// (an inserted block does not start like the bytes after it nor end like the bytes
// before it, a replaced block's ends differ from the bytes they replace, ...).
void MakeEdited(TFixture& f, std::int64_t size, int each)
{
    const TStream left{1};
    std::uint64_t rng = 77;
    const auto below = [&](std::int64_t n) {
        return static_cast<std::int64_t>(Mix(++rng) % static_cast<std::uint64_t>(n));
    };
    const auto fresh = [&](std::int64_t n) {
        TBytes bytes(static_cast<std::size_t>(n));
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(Mix(++rng));
        }
        return bytes;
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
            const std::int64_t len = 1 + below(4096);
            if (kinds[i] == 0) {
                del = 0;
                ins.Bytes = fresh(len);
                if (ins.Bytes.front() != left.At(pos) && ins.Bytes.back() != left.At(pos - 1)) {
                    break;
                }
            } else if (kinds[i] == 1) {
                del = len;
                ins.Bytes.clear();
                if (left.At(pos) != left.At(pos + del) &&
                    left.At(pos - 1) != left.At(pos + del - 1)) {
                    break;
                }
            } else {
                del = len;
                ins.Bytes = fresh(len);
                if (ins.Bytes.front() != left.At(pos) &&
                    ins.Bytes.back() != left.At(pos + len - 1)) {
                    break;
                }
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

// Zeros with single bytes changed, or inserted, far apart: a disk image before and after
// a few writes. Each change is one hunk of one byte at its own place.
void MakeZeros(TFixture& f, std::int64_t size, const std::vector<std::int64_t>& changed,
               bool insert = false)
{
    const TStream zeros{0};
    std::vector<TPiece> pieces;
    std::int64_t at = 0;
    std::int64_t shift = 0;
    for (const std::int64_t pos : changed) {
        pieces.push_back({&zeros, at, pos - at, {}});
        pieces.push_back({nullptr, 0, 0, {insert ? std::uint8_t{0xFF} : std::uint8_t{0x5A}}});
        AppendHunk(f.Expected, pos, insert ? 0 : 1, pos + shift, 1);
        shift += insert ? 1 : 0;
        at = insert ? pos : pos + 1;
    }
    pieces.push_back({&zeros, at, size - at, {}});
    WritePieces(f.Left, {{&zeros, 0, size, {}}});
    WritePieces(f.Right, pieces);
}

// `count` places spread at random over [0, size), in order, at least 4 KiB apart.
std::vector<std::int64_t> SpreadPlaces(std::int64_t size, int count)
{
    std::vector<std::int64_t> at;
    const std::int64_t slot = size / count;
    for (int i = 0; i < count; ++i) {
        at.push_back(i * slot + 4096 +
                     static_cast<std::int64_t>(Mix(1000 + static_cast<std::uint64_t>(i)) %
                                               static_cast<std::uint64_t>(slot - 8192)));
    }
    return at;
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
bool Rebuilds(const TByteSource& left, const TByteSource& right, const std::vector<THunk>& hunks)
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

// The median wall-clock time of `runs` runs of a shell command, in milliseconds; -1 when
// it fails with a status above `okBelow` (cmp says 1 for files that differ).
double CommandMs(const std::string& command, int runs, int okBelow = 2)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        const int rc = std::system(command.c_str());
        times.push_back(Ms(Clock::now() - t0));
        if (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) >= okBelow) {
            return -1;
        }
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string Quoted(const QString& name)
{
    return "'" + name.toStdString() + "'";
}

int Runs()
{
    const char* runs = std::getenv("BENCH_ALIGN_RUNS");
    return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 3;
}

// From setting the stop flag, `after` into a run, to the run's return; -1 when the run
// ended first.
double StopMs(const TByteSource& left, const TByteSource& right, Clock::duration after)
{
    TStop stop;
    Clock::time_point setAt;
    std::thread stopper([&] {
        std::this_thread::sleep_for(after);
        setAt = Clock::now();
        stop.Request();
    });
    const auto result = Align(left, right, nullptr, stop);
    const auto end = Clock::now();
    stopper.join();
    return result.has_value() ? -1 : Ms(end - setAt);
}

void RunCase(benchmark::State& state, const std::function<void(TFixture&)>& make,
             int iterations = 0)
{
    TFixture f;
    make(f);
    if (!QFile::copy(f.Left, f.Same)) {
        state.SkipWithError("cannot copy the left file");
        return;
    }
    const int runs = iterations > 0 ? iterations : Runs();
    // Straight to /dev/null cmp -l would only test whether the files differ: its listing
    // goes through a pipe to a reader that drops it. On a shifted pair of a gigabyte that
    // listing is most of the bytes and takes minutes: it runs once there.
    // Above a gigabyte it is not run (-1).
    const std::int64_t size = QFileInfo(f.Left).size();
    const bool large = size > (std::int64_t{64} << 20);
    const double cmpMs = size > kGiB
                             ? -1
                             : CommandMs("cmp -l " + Quoted(f.Left) + " " + Quoted(f.Right) +
                                             " 2>/dev/null | cat > /dev/null",
                                         large ? 1 : runs);
    const double cmpSameMs = CommandMs("cmp " + Quoted(f.Left) + " " + Quoted(f.Same), runs, 1);
    const double xdeltaMs = CommandMs("xdelta3 -e -f -s " + Quoted(f.Left) + " " + Quoted(f.Right) +
                                          " /dev/null 2>/dev/null",
                                      runs, 1);
    const TFileByteSource left(f.Left);
    const TFileByteSource right(f.Right);
    const TStop stop;
    std::vector<THunk> hunks;
    TAlignStats stats;
    std::vector<double> times;
    // The longest time between progress calls, and from the start to the first.
    double longestGap = 0;
    double longestCpuGap = 0;
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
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
            times.push_back(Ms(Clock::now() - t0));
            hunks = std::move(result).value();
        }
        std::sort(times.begin(), times.end());
        state.SetIterationTime(times[times.size() / 2] / 1000.0);
    }
    const double runMs = times[times.size() / 2];
    const double peak = PeakMiB();
    // Stops a tenth, two fifths and seven tenths into a run; the slowest counts.
    double stopMs = -1;
    if (runMs > 100) {
        for (const double part : {0.1, 0.4, 0.7}) {
            const auto after = std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double, std::milli>(part * runMs));
            stopMs = std::max(stopMs, StopMs(left, right, after));
        }
    }
    // A list other than the one made is still timed (as_made 0), so that a change of the
    // aligner can be measured before and after; one that does not rebuild is an error.
    if (!Rebuilds(left, right, hunks)) {
        state.SkipWithError("the hunks do not rebuild the right file");
    }
    std::int64_t atPlace = 0;
    for (const THunk& h : hunks) {
        // The made hunks are in order and no two start at the same left place but for
        // an insertion before a deletion or replacement.
        auto it =
            std::lower_bound(f.Expected.begin(), f.Expected.end(), h.LeftPos,
                             [](const THunk& a, std::int64_t pos) { return a.LeftPos < pos; });
        while (it != f.Expected.end() && it->LeftPos == h.LeftPos && *it != h) {
            ++it;
        }
        atPlace += it != f.Expected.end() && *it == h ? 1 : 0;
    }
    const TAlignTotals totals = AlignTotals(hunks, left.Size(), right.Size());
    const TAlignTotals made = AlignTotals(f.Expected, left.Size(), right.Size());
    state.counters["align_ms"] = runMs;
    state.counters["cmp_l_ms"] = cmpMs;
    state.counters["cmp_same_ms"] = cmpSameMs;
    state.counters["xdelta3_ms"] = xdeltaMs;
    state.counters["ratio"] = cmpMs > 0 ? runMs / cmpMs : -1;
    state.counters["vs_cmp_same"] = cmpSameMs > 0 ? runMs / cmpSameMs : -1;
    state.counters["vs_xdelta3"] = xdeltaMs > 0 ? runMs / xdeltaMs : -1;
    state.counters["progress_gap_ms"] = longestGap;
    state.counters["progress_gap_cpu_ms"] = longestCpuGap;
    state.counters["stop_ms"] = stopMs;
    state.counters["peak_MiB"] = peak;
    state.counters["hunks"] = static_cast<double>(totals.Hunks);
    state.counters["hunks_made"] = static_cast<double>(made.Hunks);
    state.counters["at_place"] = static_cast<double>(atPlace);
    state.counters["as_made"] = hunks == f.Expected ? 1 : 0;
    state.counters["differing_MiB"] = static_cast<double>(totals.DifferingBytes) / (1 << 20);
    state.counters["differing_made_MiB"] = static_cast<double>(made.DifferingBytes) / (1 << 20);
    state.counters["anchors"] = static_cast<double>(stats.Anchors);
    state.counters["table_MiB"] = static_cast<double>(stats.TableBytes) / (1 << 20);
}

void BM_Insert64K(benchmark::State& state)
{
    RunCase(state, MakeInsert64K, 20);
}
void BM_Edited64M(benchmark::State& state)
{
    RunCase(state, [](TFixture& f) { MakeEdited(f, std::int64_t{64} << 20, 1000); });
}
void BM_Edited256M(benchmark::State& state)
{
    RunCase(state, [](TFixture& f) { MakeEdited(f, std::int64_t{256} << 20, 1000); });
}
void BM_Edited1G(benchmark::State& state)
{
    RunCase(state, [](TFixture& f) { MakeEdited(f, kGiB, 1000); });
}
void BM_Edited4G(benchmark::State& state)
{
    RunCase(state, [](TFixture& f) { MakeEdited(f, 4 * kGiB, 1000); });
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
void BM_ZerosChanged1G(benchmark::State& state)
{
    RunCase(state, [](TFixture& f) { MakeZeros(f, kGiB, SpreadPlaces(kGiB, 100)); });
}
void BM_ZerosInserted1G(benchmark::State& state)
{
    RunCase(state, [](TFixture& f) { MakeZeros(f, kGiB, SpreadPlaces(kGiB, 100), true); });
}
void BM_Random1G(benchmark::State& state)
{
    RunCase(state, MakeRandom1G, 1);
}
void BM_Moved1G(benchmark::State& state)
{
    RunCase(state, MakeMoved1G, 1);
}

BENCHMARK(BM_Insert64K)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Edited64M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Edited256M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Edited1G)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Edited4G)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Zeros3M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Zeros64M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ZerosChanged1G)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_ZerosInserted1G)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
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
        cases.insert(cases.end(), {"BM_Edited256M", "BM_Edited1G", "BM_ZerosChanged1G",
                                   "BM_ZerosInserted1G", "BM_Random1G", "BM_Moved1G"});
    } else {
        std::printf("bench_align: the 1 GiB cases run with BENCH_ALIGN_1G=1\n");
        std::fflush(stdout);
    }
    const char* huge = std::getenv("BENCH_ALIGN_4G");
    if (huge != nullptr && std::string(huge) == "1") {
        cases.emplace_back("BM_Edited4G");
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
