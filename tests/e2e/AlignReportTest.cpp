// The list of differences without a window (--report --align), run as the real program:
// its rows, its CSV and its listing by offsets against the list's own exports of the same
// pair, and its exit statuses.
#include "Aligner.h"
#include "ChildProcess.h"
#include "DiffListText.h"
#include "OffsetListing.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString Program = QString::fromUtf8(QUORVEL_PROGRAM);

// The list's exports of a pair, as the window 相違の一覧 writes them.
struct TExports
{
    std::vector<THunk> Hunks;
    QByteArray Text;
    QByteArray Csv;
    QByteArray Offsets;
};

TExports ExportsOf(const QByteArray& left, const QByteArray& right)
{
    const std::span<const std::uint8_t> l(reinterpret_cast<const std::uint8_t*>(left.data()),
                                          static_cast<std::size_t>(left.size()));
    const std::span<const std::uint8_t> r(reinterpret_cast<const std::uint8_t*>(right.data()),
                                          static_cast<std::size_t>(right.size()));
    const TMemoryByteSource a(l);
    const TMemoryByteSource b(r);
    const TStop stop;
    TExports e;
    e.Hunks = Align(a, b, nullptr, stop).value();
    const TAlignTotals totals = AlignTotals(e.Hunks, a.Size(), b.Size());
    const auto write = [&](QByteArray& into, const std::function<void(QIODevice&)>& how) {
        QBuffer buffer(&into);
        buffer.open(QIODevice::WriteOnly);
        how(buffer);
    };
    write(e.Text, [&](QIODevice& d) {
        WriteDiffList(d, TDiffListFormat::Text, e.Hunks, totals, a, b, nullptr, stop);
    });
    write(e.Csv, [&](QIODevice& d) {
        WriteDiffList(d, TDiffListFormat::Csv, e.Hunks, totals, a, b, nullptr, stop);
    });
    write(e.Offsets, [&](QIODevice& d) { WriteOffsetDifferences(d, a, b, nullptr, stop); });
    return e;
}

// The rows the report must give: the text export's rows without its title line, each cut
// to its kind, addresses and lengths, the addresses without their "0x"; then its totals.
QByteArray RowsOf(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    lines.removeFirst(); // the titles
    QByteArray out;
    for (QByteArray line : lines) {
        // A saved text ends its lines as the system's text files do; the report's rows, as
        // the report's other rows, with a line feed alone.
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.isEmpty()) {
            continue;
        }
        QList<QByteArray> fields = line.split('\t');
        if (fields[0] != "合計") {
            fields = fields.mid(0, 5);
            fields[1] = fields[1].mid(2);
            fields[3] = fields[3].mid(2);
        }
        out += fields.join('\t') + '\n';
    }
    return out;
}

TEST(AlignReport, WritesTheListAsItsExportsDoAndExitsAsTheReportDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray base = PatternBytes(200000, 3);
    const auto spliced = [&](qsizetype at, qsizetype removed, const QByteArray& added) {
        return base.left(at) + added + base.mid(at + removed);
    };
    QByteArray zeros(300000, '\0');
    QByteArray zerosEdited = zeros;
    zerosEdited[70000] = '\x5A';
    zerosEdited.insert(150000, '\xFF');
    zerosEdited[250000] = '\x01';
    struct TPair
    {
        const char* What;
        QByteArray Left;
        QByteArray Right;
        bool SameName = false;
    };
    const TPair pairs[] = {
        {"same", base, base},
        {"the same file on both sides", base, base, true},
        {"both empty", {}, {}},
        {"one empty", {}, base.left(5000)},
        {"one byte replaced", base, spliced(1000, 1, "\x01")},
        {"a block inserted", base, spliced(5000, 0, PatternBytes(3000, 9))},
        {"a block deleted and another replaced far on", base,
         spliced(150000, 0, {}).remove(2000, 700).replace(100000, 50, PatternBytes(50, 11))},
        {"zeros with bytes changed and one inserted", zeros, zerosEdited},
        {"the right cut short", base, base.left(123456)},
    };
    for (const TPair& p : pairs) {
        SCOPED_TRACE(p.What);
        const QString left = dir.filePath(QStringLiteral("left.bin"));
        const QString right = p.SameName ? left : dir.filePath(QStringLiteral("right.bin"));
        WriteFile(left, p.Left);
        if (!p.SameName) {
            WriteFile(right, p.Right);
        }
        const TExports e = ExportsOf(p.Left, p.Right);
        const int exit = e.Hunks.empty() ? 0 : 1;
        const QString align = QStringLiteral("--align");
        const QString report = QStringLiteral("--report");

        const TRun rows = RunToEnd(Program, {report, align, left, right});
        EXPECT_EQ(rows.Exit, exit);
        EXPECT_EQ(rows.Out.toStdString(), RowsOf(e.Text).toStdString());
        EXPECT_EQ(rows.Err.toStdString(), "");

        const TRun csv =
            RunToEnd(Program, {report, align, QStringLiteral("--format=csv"), left, right});
        EXPECT_EQ(csv.Exit, exit);
        EXPECT_EQ(csv.Out.toStdString(), e.Csv.toStdString());

        const TRun cmp =
            RunToEnd(Program, {report, QStringLiteral("--format=cmp"), align, left, right});
        EXPECT_EQ(cmp.Exit, p.Left == p.Right ? 0 : 1);
        EXPECT_EQ(cmp.Out.toStdString(), e.Offsets.toStdString());
    }

    // Trouble: a file that is not there, a folder; and options that need others.
    const QString left = dir.filePath(QStringLiteral("left.bin"));
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    const TRun gone =
        RunToEnd(Program, {QStringLiteral("--report"), QStringLiteral("--align"), left, missing});
    EXPECT_EQ(gone.Exit, 2);
    EXPECT_EQ(gone.Out.toStdString(), "");
    EXPECT_EQ(QString::fromUtf8(gone.Err).toStdString(),
              (QStringLiteral("Quorvel: ファイル ") + missing + QStringLiteral(" は開けません\n"))
                  .toStdString());
    EXPECT_EQ(
        RunToEnd(Program, {QStringLiteral("--report"), QStringLiteral("--align"), dir.path(), left})
            .Exit,
        2);
    for (const QStringList& alone :
         {QStringList{QStringLiteral("--align"), left, left},
          QStringList{QStringLiteral("--report"), QStringLiteral("--format=csv"), left, left}}) {
        const TRun run = RunToEnd(Program, alone);
        EXPECT_EQ(run.Exit, 2) << alone.join(u' ').toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_TRUE(run.Err.startsWith("Quorvel: --")) << run.Err.toStdString();
    }
}

// A side that can only be read in order is read whole first: from a FIFO, the list is that
// of its bytes; and an interruption while the report waits for them ends it with 130.
TEST(AlignReport, ReadsAFifoWholeAndEndsAtOnceWhenInterrupted)
{
#ifdef _WIN32
    GTEST_SKIP() << "FIFOs and SIGINT are POSIX's";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString left = dir.filePath(QStringLiteral("left.bin"));
    const QByteArray bytes = PatternBytes(100000, 5);
    WriteFile(left, bytes);
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray fed = bytes.left(60000) + "inserted" + bytes.mid(60000);
    const TExports e = ExportsOf(bytes, fed);
    // A write that finds no reader fails instead of ending this process.
    struct sigaction ignore = {};
    struct sigaction before = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &before);
    for (const bool interrupt : {false, true}) {
        SCOPED_TRACE(interrupt ? "interrupted" : "read to its end");
        QProcess report;
        report.start(Program, {QStringLiteral("--report"), QStringLiteral("--align"), left, fifo});
        ASSERT_TRUE(report.waitForStarted(30000));
        // The open returns once the report has opened its end, past the setting up of its
        // handlers.
        const int w = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(w, 0);
        // The program first looks at the name with an open that does not wait, which
        // lets this one through; a write before its reading open finds no reader, and is
        // tried again until it is read.
        const auto feed = [&](qsizetype n) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            qsizetype done = 0;
            while (done < n && std::chrono::steady_clock::now() < deadline) {
                const ssize_t k =
                    ::write(w, fed.constData() + done, static_cast<std::size_t>(n - done));
                if (k > 0) {
                    done += k;
                } else if (errno != EPIPE && errno != EINTR) {
                    break;
                } else {
                    std::this_thread::yield();
                }
            }
            return done == n;
        };
        if (interrupt) {
            ASSERT_TRUE(feed(1000));
            ::kill(static_cast<pid_t>(report.processId()), SIGINT);
        } else {
            ASSERT_TRUE(feed(fed.size()));
            ::close(w); // the end of its bytes
        }
        ASSERT_TRUE(report.waitForFinished(30000));
        if (interrupt) {
            ::close(w);
        }
        EXPECT_EQ(report.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(report.exitCode(), interrupt ? 130 : 1);
        if (!interrupt) {
            EXPECT_EQ(report.readAllStandardOutput().toStdString(), RowsOf(e.Text).toStdString());
        }
    }
    ::sigaction(SIGPIPE, &before, nullptr);
#endif
}

} // namespace
