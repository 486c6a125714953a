// Loading and comparing two files through the real windows (offscreen), side by side
// with `cmp` and `cmp -l` over the same files in the same run.
//
//   bench_loadcompare [size in MiB, default 256] [runs, default 5] [cold]
//
// Prints, as medians of the runs: the whole load-and-compare of an identical pair
// (and, below 1 GiB, of a pair with five bytes changed) with its ratio to cmp, the
// phases (load left, load right, compare), the gaps between real pumps (p50, p99,
// max), the time from a stop click to the end of a load and of a comparison, and the
// peak memory against the goal of 1.05 times the two files plus 64 MiB. With `cold`
// the files are dropped from the page cache before every run of the program and of
// cmp, to show reads that wait for the disk.
//
// Goals: at most 1.5 times cmp; pump gaps p99 <= 20 ms and max <= 50 ms; a stop ends
// the operation within 50 ms.
#include "Application.h"
#include "BenchForms.h"
#include "BenchStats.h"
#include "CompProgress.h"
#include "Progress.h"
#include "hikaku.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct TFixture
{
    QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/loadcmp-XXXXXX")};
    QString A, B, C; // B equals A; C differs from A in five bytes (when made)

    TFixture(qint64 size, bool withChanges)
    {
        A = Dir.filePath(QStringLiteral("a.bin"));
        B = Dir.filePath(QStringLiteral("b.bin"));
        C = withChanges ? Dir.filePath(QStringLiteral("c.bin")) : QString();
        QFile fa(A), fb(B), fc(withChanges ? C : QString());
        fa.open(QIODevice::WriteOnly);
        fb.open(QIODevice::WriteOnly);
        if (withChanges) {
            fc.open(QIODevice::WriteOnly);
        }
        QByteArray block(1 << 20, Qt::Uninitialized);
        std::uint64_t x = 99;
        const qint64 blocks = size / block.size();
        for (qint64 k = 0; k < blocks; ++k) {
            auto* words = reinterpret_cast<std::uint64_t*>(block.data());
            for (qsizetype i = 0; i < block.size() / 8; ++i) {
                x = x * 6364136223846793005u + 1442695040888963407u;
                words[i] = x ^ (x >> 29);
            }
            fa.write(block);
            fb.write(block);
            if (withChanges) {
                // Five changed bytes spread over the file.
                if (k % (blocks / 5 + 1) == blocks / 10) {
                    block[12345] = static_cast<char>(block[12345] ^ 0x40);
                }
                fc.write(block);
            }
        }
    }
};

void DropFromCache(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Gaps between real pumps, from the start of an operation on.
struct TPumpGaps
{
    std::vector<double> Gaps;
    Clock::time_point Last;
    void Start()
    {
        Last = Clock::now();
        Application->SetOnPump([this] {
            const auto now = Clock::now();
            Gaps.push_back(Ms(now - Last));
            Last = now;
        });
    }
    void Stop()
    {
        Gaps.push_back(Ms(Clock::now() - Last));
        Application->SetOnPump(nullptr);
    }
};

struct TPhases
{
    double LoadLeft, LoadRight, Compare, Total;
};

// The right file loaded first (no comparison yet), then the left (with the comparison),
// then the comparison once more on its own to split the second step.
TPhases LoadAndCompare(const QString& left, const QString& right, TPumpGaps* gaps)
{
    FreshForms();
    TPhases p{};
    if (gaps) {
        gaps->Start();
    }
    auto t0 = Clock::now();
    Application->Guard([&] { Form1->FileOpen(right, 2); });
    auto t1 = Clock::now();
    Application->Guard([&] { Form1->FileOpen(left, 1); });
    auto t2 = Clock::now();
    if (gaps) {
        gaps->Stop();
    }
    Application->Guard([&] { Form1->N4Click(nullptr); });
    auto t3 = Clock::now();
    p.LoadRight = Ms(t1 - t0);
    p.Compare = Ms(t3 - t2);
    p.LoadLeft = std::max(0.0, Ms(t2 - t1) - p.Compare);
    p.Total = Ms(t2 - t0);
    return p;
}

double RunCommand(const std::string& command)
{
    const auto t0 = Clock::now();
    const int rc = std::system(command.c_str());
    (void)rc;
    return Ms(Clock::now() - t0);
}

std::string Quote(const QString& path)
{
    return "'" + path.toStdString() + "'";
}

// From a click on the stop button, made by a timer once the dialog has shown for a
// while, to the return of the operation.
double StopLatency(const TFixture& f, bool duringComparison)
{
    FreshForms();
    if (duringComparison) {
        Application->Guard([&] { Form1->FileOpen(f.A, 1); });
    }
    QElapsedTimer clicked;
    TForm* dialog = duringComparison ? static_cast<TForm*>(Form3) : Form2;
    TButton* button = duringComparison ? Form3->Button1 : Form2->Button1;
    QElapsedTimer shown;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!dialog->Showing() || clicked.isValid()) {
            return;
        }
        if (!shown.isValid()) {
            shown.start();
        } else if (shown.elapsed() >= 30) {
            clicked.start();
            button->click();
        }
    });
    timer.start();
    Application->Guard(
        [&] { Form1->FileOpen(duringComparison ? f.B : f.A, duringComparison ? 2 : 1); });
    return clicked.isValid() ? clicked.nsecsElapsed() / 1e6 : -1;
}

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

void Report(const char* name, const std::vector<TPhases>& runs, double cmp, double cmpL)
{
    std::vector<double> total, l, r, c;
    for (const TPhases& p : runs) {
        total.push_back(p.Total);
        l.push_back(p.LoadLeft);
        r.push_back(p.LoadRight);
        c.push_back(p.Compare);
    }
    const double t = Median(total);
    std::printf("%-22s program %8.0f ms | cmp %7.0f ms (x%.2f) | cmp -l %7.0f ms (x%.2f)\n", name,
                t, cmp, t / cmp, cmpL, t / cmpL);
    std::printf("%-22s phases: load left %.0f ms, load right %.0f ms, compare %.0f ms\n", "",
                Median(l), Median(r), Median(c));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const qint64 sizeMiB = argc > 1 ? std::atoll(argv[1]) : 256;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const bool cold = argc > 3 && std::string(argv[3]) == "cold";
    // The offscreen platform's notes (it cannot raise a window) would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
        }
    });
    int qtArgc = 1;
    QApplication qtApp(qtArgc, argv);
    TApplication app;
    PrepareBenchApplication(app);

    const qint64 size = sizeMiB << 20;
    const bool withChanges = sizeMiB < 1024;
    const TFixture f(size, withChanges);
    const auto prepare = [&] {
        for (const QString& p : {f.A, f.B, f.C}) {
            if (p.isEmpty()) {
                continue;
            }
            if (cold) {
                DropFromCache(p);
            }
        }
    };
    std::printf("two files of %lld MiB, %d runs, %s cache\n", static_cast<long long>(sizeMiB), runs,
                cold ? "cold" : "warm");

    const std::string out = Quote(f.Dir.filePath(QStringLiteral("cmp.out")));
    RunCommand("cmp " + Quote(f.A) + " " + Quote(f.B)); // warms the cache
    TPumpGaps gaps;
    // Each run: cmp, cmp -l to a file, and the program, on the same pair.
    const auto measure = [&](const char* name, const QString& right) {
        const std::string pair = Quote(f.A) + " " + Quote(right);
        std::vector<double> cmpRuns, cmpLRuns;
        std::vector<TPhases> program;
        for (int i = 0; i < runs; ++i) {
            prepare();
            cmpRuns.push_back(RunCommand("cmp " + pair + " > /dev/null"));
            prepare();
            cmpLRuns.push_back(RunCommand("cmp -l " + pair + " > " + out));
            prepare();
            program.push_back(LoadAndCompare(f.A, right, &gaps));
        }
        Report(name, program, Median(cmpRuns), Median(cmpLRuns));
    };
    measure("identical", f.B);
    if (withChanges) {
        measure("five bytes differ", f.C);
    }

    std::printf("pump gaps: %zu, p50 %.1f ms, p99 %.1f ms, max %.1f ms\n", gaps.Gaps.size(),
                Quantile(gaps.Gaps, 0.5), Quantile(gaps.Gaps, 0.99), Quantile(gaps.Gaps, 1.0));

    std::vector<double> stopLoad, stopCompare;
    for (int i = 0; i < std::min(runs, 3); ++i) {
        prepare();
        stopLoad.push_back(StopLatency(f, false));
        stopCompare.push_back(StopLatency(f, true));
    }
    std::printf("stop click to end: load max %.1f ms, comparison max %.1f ms\n",
                *std::max_element(stopLoad.begin(), stopLoad.end()),
                *std::max_element(stopCompare.begin(), stopCompare.end()));

    const double peakMiB = PeakRssKiB() / 1024.0;
    const double goalMiB = 1.05 * 2 * static_cast<double>(sizeMiB) + 64;
    std::printf("peak memory %.0f MiB, goal %.0f MiB (%s)\n", peakMiB, goalMiB,
                peakMiB <= goalMiB ? "met" : "NOT met");

    DestroyForms();
    return 0;
}
