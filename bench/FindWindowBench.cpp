// The windows 検索 and データの解釈 as a user meets them, through the real main window
// (offscreen), each measured run in a process of its own (this program started again as a
// child) so that no run inherits another's warm objects:
//
// - search: a 4-byte string that occurs once, at the end of a sparse file loaded into the
//   right pane, and one that does not occur, found by the window's 検索 button; the time
//   from the click to the window's end of the search beside `LC_ALL=C grep -c -F -a` for
//   the same bytes, alternating in the same run (warm cache), and the gaps of the window's
//   event loop meanwhile (how long a timer due every millisecond waited), p50/p99/max;
// - stop: from a click on the window's 中止 (once it shows, and some time later) to the
//   search ended, its worker included;
// - values: from an arrow key in a pane to the values of データの解釈 painted, over many
//   steps down two files of random bytes.
//
//   bench_findwindow [size in MiB, default 4096] [runs, default 5]
//
// Goals: the search at most 1.2 times grep; pump gaps p99 <= 20 ms; a stop within 50 ms;
// the values painted within 16 ms of the key (p99).
#include "Application.h"
#include "BenchForms.h"
#include "BenchProcess.h"
#include "BenchStats.h"
#include "Controls.h"
#include "DataValuesForm.h"
#include "FindForm.h"
#include "RichEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr qint64 MiB = qint64{1} << 20;
const QByteArray kPresent = QByteArray::fromHex("DEADBEEF");
const QByteArray kAbsent = QByteArray::fromHex("0BADF00D");

double Ms(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// --- In the child: one measured run ---

// Fresh windows on the screen with `file` loaded into the right pane and the find's window
// open over it, asking for `pattern` in the right file from the pane's start.
TFindForm* FindReady(const QString& file, const QByteArray& pattern)
{
    FreshForms();
    // Loaded before the window shows, as the tests load large files: a shown window's
    // repaints would only slow the load, which is not measured here.
    Application->Guard([&] { Form1->FileOpen(file, 2); });
    Form1->show();
    Form1->RichEdit2->SetSelection({0, 0}, {0, 0});
    Form1->ShowFind(Form1->RichEdit2);
    TFindForm* find = Form1->FindWindow();
    find->Pattern->setText(QString::fromLatin1(pattern.toHex(' ')));
    find->Kind->setCurrentIndex(static_cast<int>(TPatternKind::Hex));
    find->Where->setCurrentIndex(static_cast<int>(TFindForm::TWhere::Right));
    QCoreApplication::processEvents();
    return find;
}

// The event loop run until the search has ended; each gap is how long a timer due every
// millisecond waited for the loop to come round.
std::vector<double> LoopUntilEnded(TFindForm* find)
{
    QTimer tick;
    tick.start(1);
    std::vector<double> gaps;
    QElapsedTimer gap;
    gap.start();
    while (find->Busy()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        gaps.push_back(Ms(gap));
        gap.restart();
    }
    return gaps;
}

int ChildSearch(const QString& file, const QByteArray& pattern)
{
    TFindForm* find = FindReady(file, pattern);
    QElapsedTimer t;
    t.start();
    find->FindButton->click();
    const std::vector<double> gaps = LoopUntilEnded(find);
    const double ms = Ms(t);
    const TTextPos caret = Form1->RichEdit2->CaretPos();
    const TTextPos at = std::min(Form1->RichEdit2->AnchorPos(), caret);
    const bool found = Form1->RichEdit2->AnchorPos() != caret;
    std::printf("%.1f %.2f %.2f %.2f %zu %lld\n", ms, Quantile(gaps, 0.5), Quantile(gaps, 0.99),
                Quantile(gaps, 1.0), gaps.size(),
                found ? static_cast<long long>(at.Row * 16 + at.Column / 3) : -1LL);
    return 0;
}

// Stops searches for a pattern that is not there: the first once 中止 shows, the others
// later into the file. One figure a stop: from the click to the search ended, or -1 when
// the search had ended by itself before the click or its worker outlived the stop.
int ChildStop(const QString& file)
{
    TFindForm* find = FindReady(file, kAbsent);
    for (const int laterMs : {0, 150, 400, 800}) {
        find->FindButton->click();
        QElapsedTimer shown;
        while (find->Busy()) {
            if (find->StopButton->isVisible()) {
                if (!shown.isValid()) {
                    shown.start();
                }
                if (shown.elapsed() >= laterMs) {
                    break;
                }
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        if (!find->Busy()) {
            std::printf("-1 ");
            continue;
        }
        QElapsedTimer t;
        t.start();
        find->StopButton->click();
        const double ms = Ms(t);
        // A stop that waited its whole bound left the worker behind.
        const bool ended = !find->Busy() && ms < 200;
        std::printf("%.2f ", ended ? ms : -1.0);
        QCoreApplication::processEvents();
    }
    std::printf("\n");
    return 0;
}

QByteArray RandomBytes(qint64 size, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(rng() & 0xFF);
    }
    return bytes;
}

// Sees a widget's paint events go by.
class TPaintSeen : public QObject
{
public:
    bool Seen = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            Seen = true;
        }
        return false;
    }
};

// Steps the left pane's caret down with the arrow key; from each key to the values'
// table painted, once the loop has handled what the paint brought.
int ChildValues(const QString& dir, int steps)
{
    const QString left = dir + QStringLiteral("/values-left.bin");
    const QString right = dir + QStringLiteral("/values-right.bin");
    FreshForms();
    Application->Guard([&] {
        Form1->FileOpen(left, 1);
        Form1->FileOpen(right, 2);
    });
    Form1->show();
    TRichEdit* pane = Form1->RichEdit1;
    pane->setFocus();
    pane->SetSelection({0, 0}, {0, 0});
    Form1->ShowDataValues(pane);
    TDataValuesForm* values = Form1->DataValues();
    TPaintSeen seen;
    values->Table->viewport()->installEventFilter(&seen);
    QDeadlineTimer settle(500);
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    std::vector<double> times;
    int missed = 0;
    for (int i = 0; i < steps; ++i) {
        seen.Seen = false;
        const std::int64_t before = values->ShownAddress();
        QElapsedTimer t;
        t.start();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(pane, &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(pane, &up);
        QDeadlineTimer deadline(30000);
        while (!(seen.Seen && values->ShownAddress() != before) && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        if (!seen.Seen) {
            ++missed;
            continue;
        }
        times.push_back(Ms(t));
    }
    std::printf("%.2f %.2f %.2f %zu %d %lld\n", Quantile(times, 0.5), Quantile(times, 0.99),
                Quantile(times, 1.0), times.size(), missed,
                static_cast<long long>(values->ShownAddress()));
    return 0;
}

// --- In the parent: the runs and the figures ---

// Runs this program as a child; the numbers it wrote.
std::vector<double> RunChild(const QStringList& args)
{
    QByteArray said;
    RunTimed(QCoreApplication::applicationFilePath(), args, &said);
    std::vector<double> numbers;
    for (const QByteArray& word : said.simplified().split(' ')) {
        numbers.push_back(word.toDouble());
    }
    return numbers;
}

bool MakeSparse(const QString& file, qint64 size)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.resize(size - kPresent.size()) &&
           f.seek(size - kPresent.size()) && f.write(kPresent) == kPresent.size();
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The offscreen platform's notes (it cannot raise a window) would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
        }
    });
    QApplication qtApp(argc, argv);
    TApplication app;
    PrepareBenchApplication(app);
    const QStringList args = QCoreApplication::arguments();
    // A child: one measured run, its figures on standard output.
    if (args.size() >= 3) {
        const QString& mode = args[1];
        int rc = -1;
        if (mode == QStringLiteral("search") && args.size() == 4) {
            rc = ChildSearch(args[2], QByteArray::fromHex(args[3].toLatin1()));
        } else if (mode == QStringLiteral("stop") && args.size() == 3) {
            rc = ChildStop(args[2]);
        } else if (mode == QStringLiteral("values") && args.size() == 4) {
            rc = ChildValues(args[2], args[3].toInt());
        }
        if (rc >= 0) {
            DestroyForms();
            return rc;
        }
    }

    const qint64 size = (args.size() > 1 ? args[1].toLongLong() : 4096) * MiB;
    const int runs = args.size() > 2 ? args[2].toInt() : 5;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sparse.bin"));
    if (!MakeSparse(file, size)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("a sparse file of %lld MiB, %d runs, each a fresh process, warm cache\n",
                static_cast<long long>(size / MiB), runs);
    std::printf("%-8s %9s %9s %6s %9s %9s %9s  %s\n", "pattern", "find", "grep", "ratio",
                "gap p50", "gap p99", "gap max", "found at");
    for (const QByteArray& pattern : {kPresent, kAbsent}) {
        const QStringList childArgs{QStringLiteral("search"), file,
                                    QString::fromLatin1(pattern.toHex())};
        RunChild(childArgs); // warms the cache and the program's files
        std::vector<double> find, grep, p50, p99, max;
        std::vector<double> said;
        for (int r = 0; r < runs; ++r) {
            said = RunChild(childArgs);
            if (said.size() != 6) {
                std::fprintf(stderr, "the search's child said nothing\n");
                return 1;
            }
            find.push_back(said[0]);
            p50.push_back(said[1]);
            p99.push_back(said[2]);
            max.push_back(said[3]);
            grep.push_back(GrepTime(file, pattern));
        }
        const double f = Median(find);
        const double g = Median(grep);
        std::printf("%-8s %6.0f ms %6.0f ms %5.2fx %6.1f ms %6.1f ms %6.1f ms  %lld\n",
                    pattern.toHex().constData(), f, g, f / g, Median(p50), Median(p99),
                    Median(max), static_cast<long long>(said[5]));
        std::printf("%-8s p99 of the runs' gaps: worst %.1f ms; find runs min %.0f max %.0f ms\n",
                    "", Quantile(p99, 1.0), Quantile(find, 0.0), Quantile(find, 1.0));
        std::fflush(stdout);
    }

    std::vector<double> stops;
    int failed = 0;
    for (int r = 0; r < runs; ++r) {
        for (const double ms : RunChild({QStringLiteral("stop"), file})) {
            if (ms < 0) {
                ++failed;
            } else {
                stops.push_back(ms);
            }
        }
    }
    std::printf("stop click to search ended: %zu stops, median %.2f ms, p99 %.2f ms, max %.2f "
                "ms, %d not stopped in time or ended first\n",
                stops.size(), Median(stops), Quantile(stops, 0.99), Quantile(stops, 1.0), failed);
    std::fflush(stdout);
    QFile::remove(file);

    // Two files of random bytes: every step down reads other values on both sides.
    if (!Write(dir.filePath(QStringLiteral("values-left.bin")), RandomBytes(MiB, 1)) ||
        !Write(dir.filePath(QStringLiteral("values-right.bin")), RandomBytes(MiB, 2))) {
        std::fprintf(stderr, "cannot write the values' files\n");
        return 1;
    }
    std::vector<double> p50, p99, max;
    for (int r = 0; r < runs; ++r) {
        const std::vector<double> said =
            RunChild({QStringLiteral("values"), dir.path(), QStringLiteral("1000")});
        if (said.size() != 6) {
            std::fprintf(stderr, "the values' child said nothing\n");
            return 1;
        }
        p50.push_back(said[0]);
        p99.push_back(said[1]);
        max.push_back(said[2]);
        if (said[4] > 0) {
            std::printf("values: %g steps painted nothing\n", said[4]);
        }
    }
    std::printf("arrow key to values painted (1000 steps a run): p50 %.2f ms, p99 %.2f ms "
                "(medians of the runs), worst run's p99 %.2f ms, max %.2f ms\n",
                Median(p50), Median(p99), Quantile(p99, 1.0), Quantile(max, 1.0));
    return 0;
}
