// The list of differences through the real windows (offscreen), its files loaded into
// the panes as the open commands load them:
// - the time from the list's key to its rows, for a 64 KiB pair with one byte inserted;
// - on a 64 MiB pair of unrelated random files: a whole run, the longest the window's
//   event loop waited meanwhile (gap_ms: how responsive the windows stay), and the time
//   from the stop button to the end of the work, stopped a tenth, two fifths and seven
//   tenths into a run (stop_ms, the longest of the three);
// - the saves (text, CSV, by offsets) of a 16 MiB pair with 3,000 bytes changed.
//
// Goals: the 64 KiB list within 50 ms; a stop within 50 ms; no gap in the event loop
// past 50 ms while the aligner runs.
#include "Application.h"
#include "BenchForms.h"
#include "DiffListForm.h"
#include "DiffListModel.h"
#include "RichEdit.h"
#include "SaveDialog.h"
#include "hikaku.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

QString Write(const char* name, const QByteArray& bytes)
{
    const QString path = Dir().filePath(QString::fromLatin1(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::abort();
    }
    return path;
}

QByteArray Random(qsizetype size, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t word = rng();
        std::memcpy(bytes.data() + i, &word, 8);
    }
    return bytes;
}

// Runs the event loop until the list's work has ended; the longest the loop took
// meanwhile to come round to a timer due every millisecond, in milliseconds.
double WaitIdle(TDiffListForm* list)
{
    QTimer tick;
    tick.start(1);
    QElapsedTimer gap;
    gap.start();
    double longest = 0;
    while (list->Busy()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        longest = std::max(longest, gap.nsecsElapsed() / 1e6);
        gap.restart();
    }
    return longest;
}

// Fresh windows with the pair loaded (and compared), and the list's window made.
TDiffListForm* Loaded(const QString& left, const QString& right)
{
    FreshForms();
    Form1->show();
    Application->Guard([&] {
        Form1->FileOpen(left, 1);
        Form1->FileOpen(right, 2);
    });
    Form1->ShowDiffList();
    WaitIdle(Form1->DiffList());
    return Form1->DiffList();
}

void BM_ListInsert64KiB(benchmark::State& state)
{
    QByteArray bytes = Random(64 << 10, 1);
    const QString left = Write("insert-left.bin", bytes);
    bytes.insert(40000, '\x5A');
    const QString right = Write("insert-right.bin", bytes);
    TDiffListForm* list = Loaded(left, right);
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Application->Guard([&] { list->Refresh(); });
        WaitIdle(list);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (list->Model->rowCount() != 1) {
            state.SkipWithError("not one row");
        }
    }
}

struct TUnrelated
{
    QString Left = Write("random-left.bin", Random(64 << 20, 2));
    QString Right = Write("random-right.bin", Random(64 << 20, 3));
};

const TUnrelated& Unrelated()
{
    static const TUnrelated pair;
    return pair;
}

void BM_Unrelated64MiBWhole(benchmark::State& state)
{
    TDiffListForm* list = Loaded(Unrelated().Left, Unrelated().Right);
    double gap = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Application->Guard([&] { list->Refresh(); });
        gap = std::max(gap, WaitIdle(list));
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["gap_ms"] = gap;
}

void BM_Unrelated64MiBStop(benchmark::State& state)
{
    TDiffListForm* list = Loaded(Unrelated().Left, Unrelated().Right);
    QElapsedTimer whole;
    whole.start();
    Application->Guard([&] { list->Refresh(); });
    WaitIdle(list);
    const double runMs = whole.nsecsElapsed() / 1e6;
    double longest = 0;
    for (auto _ : state) {
        for (const double part : {0.1, 0.4, 0.7}) {
            Application->Guard([&] { list->Refresh(); });
            QElapsedTimer into;
            into.start();
            while (into.nsecsElapsed() / 1e6 < part * runMs && list->Busy()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            }
            QElapsedTimer t;
            t.start();
            list->StopClick();
            longest = std::max(longest, t.nsecsElapsed() / 1e6);
        }
        state.SetIterationTime(longest / 1e3);
    }
    state.counters["run_ms"] = runMs;
    state.counters["stop_ms"] = longest;
}

void BM_Save16MiB(benchmark::State& state)
{
    QByteArray bytes = Random(16 << 20, 4);
    const QString left = Write("edited-left.bin", bytes);
    std::mt19937_64 rng(5);
    for (int i = 0; i < 3000; ++i) {
        bytes[static_cast<qsizetype>(rng() % bytes.size())] ^= 0x21;
    }
    const QString right = Write("edited-right.bin", bytes);
    TDiffListForm* list = Loaded(left, right);
    TButton* buttons[] = {list->SaveTextButton, list->SaveCsvButton, list->SaveOffsetsButton};
    TButton* button = buttons[state.range(0)];
    const QString out = Dir().filePath(QStringLiteral("saved.txt"));
    TSaveDialog::SetExecutor([out](TSaveDialog& dialog) {
        dialog.SetFileName(out);
        return true;
    });
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        button->click();
        WaitIdle(list);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["rows"] = static_cast<double>(list->Model->rowCount());
    state.counters["out_KiB"] = static_cast<double>(QFile(out).size()) / 1024.0;
    TSaveDialog::SetExecutor(nullptr);
}

} // namespace

BENCHMARK(BM_ListInsert64KiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_Unrelated64MiBWhole)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Unrelated64MiBStop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Save16MiB)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

int main(int argc, char** argv)
{
    return RunFormsBenchmarks(argc, argv);
}
