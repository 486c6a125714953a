// The aligned dump of 相違の一覧 as a user meets it, a fresh process a run (offscreen):
//
//   bench_aligneddump [MiB=1024] [runs=N] [cold]
//
// Makes a pair of MiB (1 GiB by default) random files with 1,000 insertions and 1,000
// deletions of 1 to 4,096 bytes and 1,000 replaced bytes, and a copy of the left file;
// then, alternating in the same run: this program as a child that loads the pair into the
// panes as the open commands do (which compares them), presses Ctrl+L and times the key to
// the first aligned rows painted (list_ms: the list is whole by then, since the aligner's
// last step may still put the comparison by offsets in its place), then the paint after a
// key, p99 over 1,000 of each: Page Down (page_p99), End and Home in turn (end_p99), F6
// (f6_p99, which also moves the panes) and a jump to a random hunk (hunk_p99), with the
// process's peak memory; `cmp` on the identical pair, `cmp -l` (up to 256 MiB) and
// `xdelta3 -e -s` on the edited one. `cold` drops the page cache before each (needs root).
//
// Then, in a child of its own, the overview strip of a 4 GiB pair with 10,000 hunks:
// its colours made anew and painted (overview_p99 over 200 paints, 700 pixels high).
// BENCH_SHOT=file.png saves a picture of that dump with its strip (run under xvfb-run
// with QT_QPA_PLATFORM=xcb to see it as drawn on a screen).
//
// Goals: list_ms at most twice cmp on the identical pair and at most xdelta3's time; the
// peak from Ctrl+L on (the peak started anew there) at most 64 MiB + 48 bytes a hunk
// beyond the memory resident before it (the panes' loads);
// page_p99, end_p99 and hunk_p99 at most 16 ms; overview_p99 at most 16 ms.
#include "AlignRows.h"
#include "AlignedDump.h"
#include "Application.h"
#include "BenchForms.h"
#include "BenchStats.h"
#include "DiffListForm.h"
#include "DiffListModel.h"
#include "OverviewStrip.h"
#include "RichEdit.h"
#include "RowView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr qint64 MiB = qint64{1} << 20;

// A figure of /proc/self/status in MiB (VmHWM: the peak resident memory, which unlike
// getrusage's does not take over the peak of the parent that started the program; VmRSS:
// the resident memory now); -1 where there is none.
double StatusMiB(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(QByteArray(name) + ':')) {
                return line.mid(qstrlen(name) + 1).trimmed().split(' ').first().toDouble() / 1024.0;
            }
        }
    }
    return -1;
}

double PeakMiB()
{
    return StatusMiB("VmHWM");
}

// Starts the peak anew from the memory resident now (Linux's clear_refs), so that the
// list's own peak is seen apart from the loads'.
void ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly)) {
        refs.write("5\n");
    }
}

double P99(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// The time from a key sent to the view to its rows painted again, in milliseconds.
double KeyToPaint(TRowView* view, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(view, &press);
    view->viewport()->repaint();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

int PairChild(const QString& left, const QString& right)
{
    TApplication app;
    PrepareBenchApplication(app);
    FreshForms();
    Form1->show();
    Application->Guard([&] { Form1->FileOpen(left, 1); });
    Application->Guard([&] { Form1->FileOpen(right, 2); });
    const double loadedMiB = PeakMiB();
    const double beforeMiB = StatusMiB("VmRSS");
    ResetPeak();

    QElapsedTimer t;
    t.start();
    QKeyEvent ctrlL(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
    Application->Guard([&] { QCoreApplication::sendEvent(Form1->RichEdit2, &ctrlL); });
    TDiffListForm* list = Form1->DiffList();
    while (list == nullptr || !list->Current()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        list = Form1->DiffList();
    }
    TAlignedDump* dump = list->Aligned;
    dump->View->viewport()->repaint();
    const double listMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const std::int64_t hunks = dump->Rows().HunkCount();

    TRowView* view = dump->View;
    view->setFocus();
    std::vector<double> page, end, f6, hunk;
    for (int i = 0; i < 1000; ++i) {
        page.push_back(KeyToPaint(view, Qt::Key_PageDown));
    }
    for (int i = 0; i < 1000; ++i) {
        end.push_back(KeyToPaint(view, i % 2 == 0 ? Qt::Key_End : Qt::Key_Home));
    }
    for (int i = 0; i < 1000; ++i) {
        f6.push_back(KeyToPaint(view, Qt::Key_F6));
    }
    std::mt19937_64 rng(5);
    for (int i = 0; i < 1000 && hunks > 0; ++i) {
        QElapsedTimer h;
        h.start();
        dump->ShowHunk(static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(hunks)));
        view->viewport()->repaint();
        hunk.push_back(static_cast<double>(h.nsecsElapsed()) / 1e6);
    }
    std::printf("list_ms=%.1f hunks=%lld rows=%lld page_p99=%.2f end_p99=%.2f f6_p99=%.2f "
                "hunk_p99=%.2f loaded_MiB=%.0f before_MiB=%.0f peak_MiB=%.0f\n",
                listMs, static_cast<long long>(hunks), static_cast<long long>(dump->Rows().Count()),
                P99(page), P99(end), P99(f6), P99(hunk), loadedMiB, beforeMiB, PeakMiB());
    return 0;
}

// Bytes of a sparse pair: zeros, with each hunk's bytes on its side set.
class TSparseSide final : public TByteSource
{
public:
    TSparseSide(std::shared_ptr<const std::vector<THunk>> hunks, std::int64_t size, bool right)
        : FHunks(std::move(hunks)), FSize(size), FRight(right)
    {}
    std::int64_t Size() const override { return FSize; }
    std::int64_t ReadAt(std::int64_t pos, std::uint8_t* dst, std::int64_t n) const override
    {
        n = std::clamp<std::int64_t>(std::min(n, FSize - pos), 0, n);
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t at = pos + i;
            const auto h =
                std::partition_point(FHunks->begin(), FHunks->end(), [&](const THunk& k) {
                    return (FRight ? k.RightPos + k.RightLen : k.LeftPos + k.LeftLen) <= at;
                });
            const bool inside = h != FHunks->end() && (FRight ? h->RightPos : h->LeftPos) <= at;
            dst[i] = inside ? static_cast<std::uint8_t>(FRight ? 0xA5 : 0x5A) : 0;
        }
        return n;
    }

private:
    std::shared_ptr<const std::vector<THunk>> FHunks;
    std::int64_t FSize;
    bool FRight;
};

int OverviewChild()
{
    TApplication app;
    PrepareBenchApplication(app);
    constexpr std::int64_t size = std::int64_t{4} << 30;
    constexpr int count = 10000;
    auto hunks = std::make_shared<std::vector<THunk>>();
    std::mt19937_64 rng(11);
    // As a firmware's changes lie: two parts changed densely (a tenth of the way in and
    // half way, with blocks of up to 64 KiB), and a fifth of the hunks spread thinly.
    std::vector<std::int64_t> places;
    for (int i = 0; i < count; ++i) {
        const double u = static_cast<double>(rng() % 1000000) / 1e6;
        const double at = i % 5 < 2 ? 0.10 + u * 0.02 : i % 5 < 4 ? 0.50 + u * 0.03 : u;
        places.push_back(static_cast<std::int64_t>(at * static_cast<double>(size - (1 << 20))));
    }
    std::sort(places.begin(), places.end());
    std::int64_t shift = 0;
    for (const std::int64_t place : places) {
        const std::int64_t pos = std::max<std::int64_t>(
            place, hunks->empty() ? 0 : hunks->back().LeftPos + hunks->back().LeftLen + 1);
        const bool dense = place > size / 20 && place < size * 6 / 10;
        const std::int64_t len =
            1 + static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(dense ? 65536 : 4096));
        const int kind = static_cast<int>(rng() % 3);
        const std::int64_t del = kind == 0 ? 0 : len;
        const std::int64_t ins = kind == 1 ? 0 : len;
        AppendHunk(*hunks, pos, del, pos + shift, ins);
        shift += ins - del;
    }
    const std::shared_ptr<const std::vector<THunk>> shared = hunks;
    TAlignedDump dump;
    dump.resize(1100, 700);
    dump.SetPair(shared, size, size + shift,
                 TAlignedBytes(std::make_shared<TSparseSide>(shared, size, false),
                               std::make_shared<TSparseSide>(shared, size + shift, true)));
    dump.show();
    QCoreApplication::processEvents();
    dump.ShowHunk(static_cast<std::int64_t>(shared->size()) / 2);
    std::vector<double> draws;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer t;
        t.start();
        dump.Strip->SetRevision(1000 + static_cast<std::uint64_t>(i));
        dump.Strip->repaint();
        draws.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::printf("overview_p99=%.2f overview_median=%.2f strip_px=%d hunks=%d rows=%lld "
                "peak_MiB=%.0f\n",
                P99(draws), Median(draws), dump.Strip->height(), static_cast<int>(shared->size()),
                static_cast<long long>(dump.Rows().Count()), PeakMiB());
    const QByteArray shot = qgetenv("BENCH_SHOT");
    if (!shot.isEmpty()) {
        QCoreApplication::processEvents();
        dump.grab().save(QString::fromLocal8Bit(shot));
    }
    return 0;
}

// Random bytes and the pair's edits: 1,000 insertions and 1,000 deletions of 1 to 4,096
// bytes and 1,000 bytes replaced, spread over the file.
void MakePair(const QString& leftPath, const QString& rightPath, const QString& samePath,
              qint64 size)
{
    std::mt19937_64 rng(3);
    QByteArray left(size, Qt::Uninitialized);
    for (qint64 i = 0; i + 8 <= size; i += 8) {
        const std::uint64_t w = rng();
        std::memcpy(left.data() + i, &w, 8);
    }
    struct TEdit
    {
        qint64 Pos;
        int Kind; // 0 insert, 1 delete, 2 replace one byte
        qint64 Len;
    };
    std::vector<TEdit> edits;
    const qint64 slot = size / 3000;
    for (int i = 0; i < 3000; ++i) {
        edits.push_back(
            {i * slot + 8192 + static_cast<qint64>(rng() % static_cast<quint64>(slot - 16384)),
             static_cast<int>(rng() % 3), 1 + static_cast<qint64>(rng() % 4096)});
    }
    QFile l(leftPath);
    QFile r(rightPath);
    QFile s(samePath);
    if (!l.open(QIODevice::WriteOnly) || !r.open(QIODevice::WriteOnly) ||
        !s.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write the pair\n");
        std::exit(1);
    }
    l.write(left);
    s.write(left);
    qint64 at = 0;
    for (const TEdit& e : edits) {
        r.write(left.constData() + at, e.Pos - at);
        at = e.Pos;
        if (e.Kind == 0) {
            QByteArray extra(e.Len, Qt::Uninitialized);
            for (char& c : extra) {
                c = static_cast<char>(rng());
            }
            r.write(extra);
        } else if (e.Kind == 1) {
            at += e.Len;
        } else {
            r.write(QByteArray(1, static_cast<char>(left[at] ^ 0x5A)));
            at += 1;
        }
    }
    r.write(left.constData() + at, size - at);
}

double Field(const QByteArray& line, const char* name)
{
    const qsizetype at = line.indexOf(QByteArray(name) + '=');
    return at < 0 ? -1 : line.mid(at + qstrlen(name) + 1).split(' ').first().trimmed().toDouble();
}

void DropCaches()
{
    QFile f(QStringLiteral("/proc/sys/vm/drop_caches"));
    ::sync();
    if (!f.open(QIODevice::WriteOnly) || f.write("3\n") != 2) {
        std::fprintf(stderr, "cannot drop the page cache (not root?)\n");
    }
}

double ShellMs(const QString& script, const QStringList& args)
{
    QElapsedTimer t;
    t.start();
    QProcess::execute(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script} + args);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

QByteArray RunChild(const QStringList& args)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(-1);
    return child.readAllStandardOutput();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "pair") == 0) {
        QApplication qtApp(argc, argv);
        return PairChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 2 && qstrcmp(argv[1], "overview") == 0) {
        QApplication qtApp(argc, argv);
        return OverviewChild();
    }
    QCoreApplication app(argc, argv);
    qint64 size = 1024 * MiB;
    int runs = 3;
    bool cold = false;
    for (const QString& a : app.arguments().mid(1)) {
        if (a.startsWith(QStringLiteral("runs="))) {
            runs = a.mid(5).toInt();
        } else if (a == QStringLiteral("cold")) {
            cold = true;
        } else {
            size = a.toLongLong() * MiB;
        }
    }
    if (size < 64 * MiB) {
        std::fprintf(stderr, "the pair's 3,000 edits need 64 MiB at least\n");
        return 2;
    }
    const QByteArray base = qgetenv("BENCH_DIR");
    QTemporaryDir dir(base.isEmpty()
                          ? QDir::tempPath() + QStringLiteral("/aligned-dump-XXXXXX")
                          : QString::fromLocal8Bit(base) + QStringLiteral("/aligned-dump-XXXXXX"));
    const QString a = dir.filePath(QStringLiteral("left.bin"));
    const QString b = dir.filePath(QStringLiteral("right.bin"));
    const QString c = dir.filePath(QStringLiteral("same.bin"));
    MakePair(a, b, c, size);

    const char* names[] = {"list_ms",    "page_p99",   "end_p99",  "f6_p99", "hunk_p99",
                           "loaded_MiB", "before_MiB", "peak_MiB", "hunks"};
    enum
    {
        kList,
        kBefore = 6,
        kPeak = 7,
        kHunks = 8
    };
    std::vector<std::vector<double>> fields(std::size(names));
    std::vector<double> cmpSame, cmpL, xdelta;
    for (int run = 0; run < runs; ++run) {
        if (cold) {
            DropCaches();
        }
        const QByteArray said = RunChild({QStringLiteral("pair"), a, b});
        for (std::size_t i = 0; i < std::size(names); ++i) {
            fields[i].push_back(Field(said, names[i]));
        }
        if (cold) {
            DropCaches();
        }
        cmpSame.push_back(ShellMs(QStringLiteral("cmp \"$0\" \"$1\""), {a, c}));
        if (cold) {
            DropCaches();
        }
        // Through a pipe: GNU cmp that writes to /dev/null only looks for the first
        // difference. Past the first insertion every byte differs, so above 256 MiB its
        // listing would be tens of gigabytes: not measured there (-1).
        cmpL.push_back(
            size > 256 * MiB
                ? -1
                : ShellMs(QStringLiteral("cmp -l \"$0\" \"$1\" | wc -c > /dev/null"), {a, b}));
        if (cold) {
            DropCaches();
        }
        xdelta.push_back(
            ShellMs(QStringLiteral("xdelta3 -e -f -s \"$0\" \"$1\" /dev/null"), {a, b}));
    }
    std::printf("%lld MiB pair, %s cache, median of %d fresh processes:\n",
                static_cast<long long>(size / MiB), cold ? "cold" : "warm", runs);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        std::printf("  %-11s %10.2f\n", names[i], Median(fields[i]));
    }
    const double list = Median(fields[kList]);
    std::printf("  cmp (identical pair) %8.0f ms  list/cmp     %5.2f\n", Median(cmpSame),
                list / Median(cmpSame));
    std::printf("  cmp -l               %8.0f ms\n", Median(cmpL));
    std::printf("  xdelta3 -e -s        %8.0f ms  list/xdelta3 %5.2f\n", Median(xdelta),
                list / Median(xdelta));
    const double hunks = Median(fields[kHunks]);
    std::printf("  the list's peak beyond what the loads left resident %.0f MiB (goal %.1f MiB)\n",
                Median(fields[kPeak]) - Median(fields[kBefore]), 64 + 48 * hunks / MiB);
    std::fflush(stdout);
    QFile::remove(a);
    QFile::remove(b);
    QFile::remove(c);
    std::printf("%s", RunChild({QStringLiteral("overview")}).constData());
    return 0;
}
