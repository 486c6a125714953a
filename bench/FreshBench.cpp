// Load and compare as a user meets it: a fresh process per run, its first load of a pair,
// beside `cmp -l` to a file on the same pair in the same run, alternating.
//
//   bench_fresh [size in MiB ...] [runs=N] [cold] [sparse]
//
// For each size it makes two pairs (identical, and five bytes changed) in the temporary
// folder, then for each run starts this program again as a child that makes the windows
// (offscreen), loads the left file and then the right one (which compares them) and says
// how long that took and its peak resident memory. `cold` drops the page cache before
// every run of either (needs root); `sparse` makes the files as holes with 1 MiB of random
// data every 64 MiB, so that pairs larger than the disk's free room can be measured.
//
// A third child runs the program itself as `Quorvel LEFT RIGHT` starts it (its start-up,
// the windows, the command line's files), and says when the verdict stood in the status
// bar, counted from just before the benchmark started it: "start" is what a user who
// starts the program with two files waits for.
//
// Goals: load + compare at most 1.2 times `cmp -l` (warm and cold), peak memory at most
// 128 MiB whatever the size.
#include "Application.h"
#include "BenchForms.h"
#include "BenchStats.h"
#include "Program.h"
#include "StatusBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr qint64 MiB = qint64{1} << 20;

int Child(const QString& left, const QString& right)
{
    TApplication app;
    PrepareBenchApplication(app);
    FreshForms();
    QElapsedTimer t;
    t.start();
    Application->Guard([&] { Form1->FileOpen(left, 1); });
    const double loadLeft = static_cast<double>(t.nsecsElapsed()) / 1e6;
    Application->Guard([&] { Form1->FileOpen(right, 2); });
    const double total = static_cast<double>(t.nsecsElapsed()) / 1e6;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("ms=%.1f left=%.1f rss=%ld verdict=%s\n", total, loadLeft, usage.ru_maxrss / 1024,
                qPrintable(Form1->StatusBar1->PanelText(0)));
    return 0;
}

std::int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The program's own start-up, as main() runs it, with the moment of its verdict said.
int WholeProgram(int argc, char* argv[])
{
    const char* started = std::getenv("BENCH_STARTED_NS");
    const std::int64_t t0 = started != nullptr ? std::strtoll(started, nullptr, 10) : NowNs();
    SetAfterCommandLineFiles([t0] {
        std::printf("start=%.1f verdict=%s\n", static_cast<double>(NowNs() - t0) / 1e6,
                    qPrintable(Form1->StatusBar1->PanelText(0)));
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return RunProgram(argc, argv);
}

void DropCaches()
{
    QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
    ::sync();
    if (!f.open(QIODevice::WriteOnly) || f.write("3\n") != 2) {
        std::fprintf(stderr, "cannot drop the page cache (not root?)\n");
    }
}

void MakeFile(const QString& path, qint64 size, bool sparse, quint32 seed)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    QRandomGenerator random(seed);
    QByteArray block(MiB, Qt::Uninitialized);
    if (sparse) {
        f.resize(size);
    }
    for (qint64 at = 0; at < size; at += MiB) {
        if (sparse && (at / MiB) % 64 != 0) {
            continue;
        }
        random.fillRange(reinterpret_cast<quint32*>(block.data()), MiB / 4);
        f.seek(at);
        f.write(block.constData(), std::min(MiB, size - at));
    }
}

void ChangeFiveBytes(const QString& path, qint64 size)
{
    QFile f(path);
    (void)f.open(QIODevice::ReadWrite);
    for (int k = 1; k <= 5; ++k) {
        f.seek(size / 6 * k);
        const QByteArray old = f.peek(1);
        f.write(QByteArray(1, static_cast<char>(old.isEmpty() ? 1 : old[0] ^ 0x5A)));
    }
}

double Field(const QByteArray& line, const char* name)
{
    const qsizetype at = line.indexOf(QByteArray(name) + '=');
    if (at < 0) {
        return -1;
    }
    return line.mid(at + qstrlen(name) + 1).split(' ').first().toDouble();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 2 && qstrcmp(argv[1], "program") == 0) {
        return WholeProgram(argc - 1, argv + 1);
    }
    if (argc == 4 && qstrcmp(argv[1], "child") == 0) {
        QApplication qtApp(argc, argv);
        return Child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    std::vector<qint64> sizes;
    int runs = 5;
    bool cold = false;
    bool sparse = false;
    for (const QString& a : app.arguments().mid(1)) {
        if (a.startsWith(QStringLiteral("runs="))) {
            runs = a.mid(5).toInt();
        } else if (a == QStringLiteral("cold")) {
            cold = true;
        } else if (a == QStringLiteral("sparse")) {
            sparse = true;
        } else {
            sizes.push_back(a.toLongLong() * MiB);
        }
    }
    if (sizes.empty()) {
        sizes = {256 * MiB, 1024 * MiB};
    }
    QTemporaryDir dir;
    const QString self = QCoreApplication::applicationFilePath();
    const QString out = dir.filePath(QStringLiteral("cmp.out"));
    std::printf("%-9s %-10s %5s %9s %9s %6s %9s %8s %9s %6s\n", "size", "pair", "cache", "program",
                "cmp -l", "ratio", "process", "peak", "start", "ratio");
    for (const qint64 size : sizes) {
        const QString a = dir.filePath(QStringLiteral("a.bin"));
        const QString b = dir.filePath(QStringLiteral("b.bin"));
        const QString c = dir.filePath(QStringLiteral("c.bin"));
        // Made again rather than copied, so that a sparse file stays sparse.
        MakeFile(a, size, sparse, 1);
        MakeFile(b, size, sparse, 1);
        MakeFile(c, size, sparse, 1);
        ChangeFiveBytes(c, size);
        for (const auto& [name, right] : {std::pair{"identical", b}, std::pair{"five bytes", c}}) {
            std::vector<double> program, cmp, process, peak, start;
            for (int r = 0; r < runs; ++r) {
                if (cold) {
                    DropCaches();
                }
                QElapsedTimer t;
                t.start();
                QProcess child;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                child.setProcessEnvironment(env);
                child.start(self, {QStringLiteral("child"), a, right});
                child.waitForFinished(-1);
                process.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
                const QByteArray said = child.readAllStandardOutput();
                program.push_back(Field(said, "ms"));
                peak.push_back(Field(said, "rss"));
                if (cold) {
                    DropCaches();
                }
                QProcess whole;
                env.insert(QStringLiteral("BENCH_STARTED_NS"), QString::number(NowNs()));
                whole.setProcessEnvironment(env);
                whole.start(self, {QStringLiteral("program"), a, right});
                whole.waitForFinished(-1);
                start.push_back(Field(whole.readAllStandardOutput(), "start"));
                if (cold) {
                    DropCaches();
                }
                t.restart();
                QProcess::execute(QStringLiteral("sh"),
                                  {QStringLiteral("-c"),
                                   QStringLiteral("cmp -l \"$0\" \"$1\" > \"$2\""), a, right, out});
                cmp.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            }
            const double p = Median(program);
            const double m = Median(cmp);
            const double w = Median(start);
            std::printf("%6lld MiB %-10s %5s %7.0f ms %7.0f ms %5.2fx %7.0f ms %5.0f MiB %7.0f ms "
                        "%5.2fx\n",
                        static_cast<long long>(size / MiB), name, cold ? "cold" : "warm", p, m,
                        p / m, Median(process), *std::max_element(peak.begin(), peak.end()), w,
                        w / m);
            std::fflush(stdout);
        }
        QFile::remove(a);
        QFile::remove(b);
        QFile::remove(c);
    }
    return 0;
}
