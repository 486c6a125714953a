// Finding the differences on a 1 GiB pair (67 M lines) held in the panes, with 1000
// differing lines spread through it: the time from an F6 key to the panes' new state
// (and to their repaint), the time to paint the scroll bar's marks at several heights,
// and what the difference index adds to a comparison in time and memory; then the
// index's memory after comparing a 300 MiB pair with three differences.
//
// Goals: a jump at most 1 ms; the marks painted in at most 2 ms; the index at most 1%
// of a comparison's time and a few KiB for the 300 MiB pair.
#include "Application.h"
#include "BenchForms.h"
#include "CompProgress.h"
#include "DiffNavigator.h"
#include "MarkScrollBar.h"
#include "Progress.h"
#include "RichEdit.h"
#include "hikaku.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr std::int64_t kLines = std::int64_t{1} << 26; // 1 GiB of 16-byte lines
constexpr std::int64_t kSpread = 1000;

// Both panes filled straight through their stores (as a load would), the right one
// differing in one byte of every line for which `differs` says so.
template <class F> void FillPanes(std::int64_t lines, F differs)
{
    std::uint8_t bytes[16];
    std::uint32_t x = 12345;
    for (std::int64_t i = 0; i < lines; ++i) {
        for (std::uint8_t& b : bytes) {
            x = x * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(x >> 24);
        }
        Form1->RichEdit1->Store().AddDump(bytes, 16);
        if (differs(i)) {
            bytes[i % 16] ^= 0x5A;
        }
        Form1->RichEdit2->Store().AddDump(bytes, 16);
    }
}

double CompareSeconds()
{
    QElapsedTimer t;
    t.start();
    Application->Guard([] { Form1->N4Click(Form1); });
    return t.nsecsElapsed() / 1e9;
}

// The index's own cost in a comparison: recording the lines that it found different
// (the only call the comparison makes, and only for those lines).
double RecordSeconds(std::int64_t lines, const std::function<bool(std::int64_t)>& differs)
{
    std::vector<std::int64_t> found;
    for (std::int64_t i = 0; i < lines; ++i) {
        if (differs(i)) {
            found.push_back(i);
        }
    }
    TDiffIndex index;
    QElapsedTimer t;
    t.start();
    for (const std::int64_t i : found) {
        index.Record(i);
    }
    benchmark::DoNotOptimize(index.LineCount());
    return t.nsecsElapsed() / 1e9;
}

bool Spread(std::int64_t i)
{
    return i % (kLines / kSpread) == kLines / kSpread / 2;
}

struct TBigPair
{
    double Compare = 0;
    double Record = 0;
    TBigPair()
    {
        FreshForms();
        FillPanes(kLines, Spread);
        Form1->show();
        QCoreApplication::processEvents();
        Compare = CompareSeconds();
        Record = RecordSeconds(kLines, Spread);
        QCoreApplication::processEvents();
        Form1->RichEdit2->setFocus();
    }
};

TBigPair& Big()
{
    static TBigPair pair;
    return pair;
}

void BM_CompareSpread1GiB(benchmark::State& state)
{
    for (auto _ : state) {
        state.SetIterationTime(Big().Compare);
    }
    state.counters["index_share_pct"] = 100.0 * Big().Record / Big().Compare;
    state.counters["index_bytes"] = static_cast<double>(Form1->Comparison.Lines().MemoryUsage());
    state.counters["differing_lines"] = static_cast<double>(Form1->Comparison.Lines().LineCount());
}

// A key as the window system hands it to the focused pane.
void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(Form1->RichEdit2, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(Form1->RichEdit2, &release);
}

void BM_JumpKeyToState(benchmark::State& state)
{
    Big();
    for (auto _ : state) {
        Press(Qt::Key_F6);
    }
    state.counters["caret_line"] = static_cast<double>(Form1->RichEdit2->CaretPos().Row);
}

void BM_JumpKeyToPainted(benchmark::State& state)
{
    Big();
    for (auto _ : state) {
        if (state.range(0) != 0) {
            Press(Qt::Key_F6);
        } else {
            Press(Qt::Key_Up, Qt::AltModifier);
        }
        Form1->RichEdit1->viewport()->repaint();
        Form1->RichEdit2->viewport()->repaint();
    }
}

TMarkScrollBar* BarInWindowOfHeight(int height)
{
    Big();
    Form1->resize(Form1->width(), height);
    QCoreApplication::processEvents();
    return Form1->Navigator()->MarkBar();
}

// The marks alone: the index asked for every pixel row of the track.
void BM_MarksWorkOut(benchmark::State& state)
{
    TMarkScrollBar* bar = BarInWindowOfHeight(static_cast<int>(state.range(0)));
    std::uint64_t revision = 1;
    for (auto _ : state) {
        bar->SetMarksRevision(++revision);
        bar->MakeMarks();
    }
    state.counters["track_px"] = bar->TrackRect().height();
}

// The whole bar painted: Qt's own scroll bar, then the marks worked out and drawn.
void BM_MarksPaint(benchmark::State& state)
{
    TMarkScrollBar* bar = BarInWindowOfHeight(static_cast<int>(state.range(0)));
    std::uint64_t revision = 1;
    for (auto _ : state) {
        bar->SetMarksRevision(++revision); // no cached marks: worked out anew each time
        bar->repaint();
    }
    state.counters["track_px"] = bar->TrackRect().height();
    state.counters["marked_px"] =
        static_cast<double>(std::count(bar->Marks().begin(), bar->Marks().end(), true));
}

// The worst case for the index's share: every line of a 64 MiB pair differs.
void BM_CompareEveryLineDiffers(benchmark::State& state)
{
    constexpr std::int64_t lines = std::int64_t{1} << 22;
    double compare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FreshForms();
        FillPanes(lines, [](std::int64_t) { return true; });
        state.ResumeTiming();
        compare = CompareSeconds();
    }
    state.counters["index_share_pct"] =
        100.0 * RecordSeconds(lines, [](std::int64_t) { return true; }) / compare;
}

void BM_Index300MiBThreeDifferences(benchmark::State& state)
{
    constexpr std::int64_t lines = (std::int64_t{300} << 20) / 16;
    for (auto _ : state) {
        state.PauseTiming();
        FreshForms();
        FillPanes(lines, [](std::int64_t i) { return i == 5 || i == lines / 2 || i == lines - 9; });
        state.ResumeTiming();
        CompareSeconds();
    }
    state.counters["index_bytes"] = static_cast<double>(Form1->Comparison.Lines().MemoryUsage());
    state.counters["differing_lines"] = static_cast<double>(Form1->Comparison.Lines().LineCount());
}

} // namespace

BENCHMARK(BM_CompareSpread1GiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_JumpKeyToState)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_JumpKeyToPainted)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_MarksWorkOut)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_MarksPaint)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_CompareEveryLineDiffers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Index300MiBThreeDifferences)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return RunFormsBenchmarks(argc, argv);
}
