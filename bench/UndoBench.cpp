// Undo and redo of Ctrl+A, Delete on a compared pair of 1 GiB files (67 M lines, sparse
// files with a few random pages, 1000 lines differing), through the real windows
// (offscreen): the time from the Ctrl+Z (Ctrl+Y) key to the pane's new state, and the
// memory the history holds for the whole dump it took out. The same for the log of that
// comparison.
//
// Goals: an undo at most 5 ms; the history a few KiB, not a copy of the text.
#include "Application.h"
#include "BenchForms.h"
#include "Memo.h"
#include "RichEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr std::int64_t kBytes = std::int64_t{1} << 30;
constexpr std::int64_t kLines = kBytes / 16;
constexpr std::int64_t kDiffering = 1000;

// A sparse file with a page of random bytes every 16 MiB; `differs` flips one byte in
// each of kDiffering lines spread through it.
void WriteSparse(const QString& path, bool differs)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(kBytes)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
    QByteArray page(4096, Qt::Uninitialized);
    std::uint32_t x = 12345;
    for (std::int64_t at = 0; at < kBytes; at += std::int64_t{16} << 20) {
        for (char& c : page) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        f.seek(at);
        f.write(page);
    }
    if (differs) {
        for (std::int64_t k = 0; k < kDiffering; ++k) {
            const std::int64_t line = (2 * k + 1) * (kLines / kDiffering / 2);
            f.seek(line * 16 + k % 16);
            f.write("\x5A", 1);
        }
    }
}

// The key as the window system hands it to the focused view; its time to the new state.
double KeySeconds(TTextView* view, Qt::Key key, Qt::KeyboardModifiers mods)
{
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(view, &press);
    const double seconds = t.nsecsElapsed() / 1e9;
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(view, &release);
    return seconds;
}

struct TDeleted
{
    double Delete = 0;
    std::int64_t HistoryBytes = 0;
    std::int64_t RowsBefore = 0;
    bool Restored = false;
};

// Ctrl+A, Delete in the view; then one undo checked against what was there.
TDeleted DeleteAll(TTextView* view)
{
    TDeleted d;
    const TTextDocument& doc = view->Document();
    d.RowsBefore = doc.RowCount();
    const QString middle = doc.RowText(d.RowsBefore / 2);
    std::vector<TColourSpan> colours;
    doc.RowColours(d.RowsBefore / 2, colours);
    view->setFocus();
    KeySeconds(view, Qt::Key_A, Qt::ControlModifier);
    d.Delete = KeySeconds(view, Qt::Key_Delete, Qt::NoModifier);
    d.HistoryBytes = view->History().MemoryUsage();
    KeySeconds(view, Qt::Key_Z, Qt::ControlModifier);
    std::vector<TColourSpan> after;
    doc.RowColours(d.RowsBefore / 2, after);
    d.Restored = doc.RowCount() == d.RowsBefore && doc.RowText(d.RowsBefore / 2) == middle &&
                 after == colours;
    KeySeconds(view, Qt::Key_Y, Qt::ControlModifier);
    return d;
}

struct TBigPair
{
    QTemporaryDir Dir;
    TDeleted Pane;
    TDeleted Log;
    TBigPair()
    {
        const QString left = Dir.filePath(QStringLiteral("left.bin"));
        const QString right = Dir.filePath(QStringLiteral("right.bin"));
        WriteSparse(left, false);
        WriteSparse(right, true);
        FreshForms();
        Form1->show();
        QCoreApplication::processEvents();
        Application->Guard([&] {
            Form1->FileOpen(left, 1);
            Form1->FileOpen(right, 2);
        });
        QCoreApplication::processEvents();
        Pane = DeleteAll(Form1->RichEdit2);
        Log = DeleteAll(Form1->Logmemo);
        QCoreApplication::processEvents();
    }
};

TBigPair& Big()
{
    static TBigPair pair;
    return pair;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Each iteration: Ctrl+Z (timed) brings the text back, Ctrl+Y takes it out again.
void UndoRedo(benchmark::State& state, TTextView* view, const TDeleted& deleted)
{
    std::vector<double> undo;
    std::vector<double> redo;
    std::int64_t undoneBytes = 0;
    for (auto _ : state) {
        undo.push_back(KeySeconds(view, Qt::Key_Z, Qt::ControlModifier));
        state.SetIterationTime(undo.back());
        undoneBytes = view->History().MemoryUsage();
        redo.push_back(KeySeconds(view, Qt::Key_Y, Qt::ControlModifier));
    }
    state.counters["rows"] = static_cast<double>(deleted.RowsBefore);
    state.counters["restored"] = deleted.Restored ? 1 : 0;
    state.counters["delete_ms"] = deleted.Delete * 1e3;
    state.counters["undo_ms"] = Median(undo) * 1e3;
    state.counters["redo_ms"] = Median(redo) * 1e3;
    state.counters["history_bytes"] = static_cast<double>(deleted.HistoryBytes);
    state.counters["history_bytes_undone"] = static_cast<double>(undoneBytes);
}

void BM_UndoDeleteAllPane1GiB(benchmark::State& state)
{
    const TDeleted& deleted = Big().Pane;
    UndoRedo(state, Form1->RichEdit2, deleted);
}

void BM_UndoDeleteAllLog1GiB(benchmark::State& state)
{
    const TDeleted& deleted = Big().Log;
    UndoRedo(state, Form1->Logmemo, deleted);
}

} // namespace

BENCHMARK(BM_UndoDeleteAllPane1GiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_UndoDeleteAllLog1GiB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

int main(int argc, char** argv)
{
    return RunFormsBenchmarks(argc, argv);
}
