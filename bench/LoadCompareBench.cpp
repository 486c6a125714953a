// Loading and comparing two 256 MiB files through the real windows (offscreen), against
// `cmp -l` over the same files in the same run, plus the peak memory and the time from
// a stop click to the end of the operation.
//
// Goals: load-and-compare at most 3 times cmp's time; peak memory at most 1.25 times
// the two files plus 64 MiB; a stop ends a load or a comparison within 50 ms.
#include "Application.h"
#include "CompProgress.h"
#include "Progress.h"
#include "hikaku.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr qint64 kSize = qint64{256} << 20;

struct TFixture
{
    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/loadcmp-XXXXXX")};
    QString A, B, C; // B equals A; C differs from A in five bytes

    TFixture()
    {
        A = Dir.filePath(QStringLiteral("a.bin"));
        B = Dir.filePath(QStringLiteral("b.bin"));
        C = Dir.filePath(QStringLiteral("c.bin"));
        QFile fa(A), fb(B), fc(C);
        fa.open(QIODevice::WriteOnly);
        fb.open(QIODevice::WriteOnly);
        fc.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        std::uint32_t x = 99;
        for (qint64 done = 0; done < kSize; done += block.size()) {
            for (char& ch : block) {
                x = x * 1664525u + 1013904223u;
                ch = static_cast<char>(x >> 24);
            }
            fa.write(block);
            fb.write(block);
            if (done / block.size() % 50 == 7) {
                block[12345] = static_cast<char>(block[12345] ^ 0x40);
            }
            fc.write(block);
        }
    }
};

TFixture& Files()
{
    static TFixture f;
    return f;
}

void FreshForms()
{
    delete Form3;
    delete Form2;
    delete Form1;
    Form1 = new TForm1();
    Form2 = new TForm2();
    Form3 = new TForm3();
}

void LoadAndCompare(benchmark::State& state, const QString& right)
{
    for (auto _ : state) {
        state.PauseTiming();
        FreshForms();
        state.ResumeTiming();
        Application->Guard([&] {
            Form1->FileOpen(Files().A, 1);
            Form1->FileOpen(right, 2);
        });
    }
    state.SetBytesProcessed(state.iterations() * 2 * kSize);
}

void BM_LoadCompareIdentical(benchmark::State& state) { LoadAndCompare(state, Files().B); }
void BM_LoadCompareFiveBytesDiffer(benchmark::State& state) { LoadAndCompare(state, Files().C); }

void Cmp(benchmark::State& state, const QString& right)
{
    const QString out = Files().Dir.filePath(QStringLiteral("cmp.out"));
    const std::string command = "cmp -l '" + Files().A.toStdString() + "' '" +
                                right.toStdString() + "' > '" + out.toStdString() + "'";
    for (auto _ : state) {
        const int rc = std::system(command.c_str());
        benchmark::DoNotOptimize(rc);
    }
    state.SetBytesProcessed(state.iterations() * 2 * kSize);
}

void BM_CmpIdentical(benchmark::State& state) { Cmp(state, Files().B); }
void BM_CmpFiveBytesDiffer(benchmark::State& state) { Cmp(state, Files().C); }

long PeakRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// From a click on the stop button, made by a timer while the operation runs, to the
// return of the operation.
void StopLatency(benchmark::State& state, bool duringComparison)
{
    double worstMs = 0;
    for (auto _ : state) {
        FreshForms();
        QElapsedTimer clicked;
        TForm* dialog = duringComparison ? static_cast<TForm*>(Form3) : Form2;
        TButton* button = duringComparison ? Form3->Button1 : Form2->Button1;
        QTimer timer;
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (dialog->Showing() && !clicked.isValid()) {
                clicked.start();
                button->click();
            }
        });
        timer.start();
        Application->Guard([&] {
            Form1->FileOpen(Files().A, 1);
            if (duringComparison) {
                Form1->FileOpen(Files().B, 2);
            }
        });
        const double ms = clicked.isValid() ? clicked.nsecsElapsed() / 1e6 : -1;
        worstMs = std::max(worstMs, ms);
    }
    state.counters["stop_to_end_ms"] = worstMs;
}

void BM_StopDuringLoad(benchmark::State& state) { StopLatency(state, false); }
void BM_StopDuringComparison(benchmark::State& state) { StopLatency(state, true); }

void BM_PeakMemory(benchmark::State& state)
{
    for (auto _ : state) {
        FreshForms();
        Application->Guard([&] {
            Form1->FileOpen(Files().A, 1);
            Form1->FileOpen(Files().C, 2);
        });
    }
    const double peakMiB = PeakRssKiB() / 1024.0;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["goal_MiB"] = 1.25 * 2 * 256 + 64;
}

} // namespace

BENCHMARK(BM_CmpIdentical)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadCompareIdentical)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CmpFiveBytesDiffer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadCompareFiveBytesDiffer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StopDuringLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StopDuringComparison)->Unit(benchmark::kMillisecond)->Iterations(3);
// Last, so that the process-wide peak includes every run before it.
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication qtApp(argc, argv);
    TApplication app;
    app.SetTitle(QStringLiteral("ラビッカ"));
    TApplication::SetErrorBox([](const QString&, const QString& text) {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    });
    Files();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreshForms();
    delete Form3;
    delete Form2;
    delete Form1;
    return 0;
}
