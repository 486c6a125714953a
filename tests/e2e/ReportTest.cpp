// The report without a window, run as the real program: its rows and exit status against
// cmp's on a table of pairs and on files that can only be read in order, a disk whose
// reads fail, a reader that stops reading, an interruption, a memory limit, and the
// program as git's difference tool.
#include "ChildProcess.h"
#include "MemoryCgroup.h"
#include "StuckMount.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QString Program = QString::fromUtf8(QUORVEL_PROGRAM);

// Where two files differ, as cmp -l lists them (offsets from 0) and its exit status; the
// bytes compared here where there is no cmp (Windows).
struct TDifferences
{
    // Ascending, and within the length of the shorter file; a difference in size alone shows in
    // Exit.
    std::vector<qint64> Offsets;
    int Exit = 0;
};

// Gives ExpectedReport its offsets and the test its exit status, 0 for the same, 1 for different,
// 2 for trouble. Both ways of finding them must agree, so that the expected report does not depend
// on the platform.
TDifferences Differences(const QString& a, const QString& b)
{
    TDifferences d;
    const QString cmp = QStandardPaths::findExecutable(QStringLiteral("cmp"));
#ifndef _WIN32
    if (!cmp.isEmpty()) {
        const TRun run = RunToEnd(cmp, {QStringLiteral("-l"), a, b});
        for (const QByteArray& line : run.Out.split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // A row of cmp -l holds the offset and the two bytes; the empty piece after the last
            // newline has one field and is passed over. cmp counts from 1, so a difference at
            // offset 100 is printed as 101 and stored as 100.
            if (fields.size() == 3) {
                d.Offsets.push_back(fields[0].toLongLong() - 1);
            }
        }
        d.Exit = run.Exit;
        return d;
    }
#endif
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) {
        d.Exit = 2;
        return d;
    }
    const QByteArray x = fa.readAll();
    const QByteArray y = fb.readAll();
    for (qsizetype i = 0; i < std::min(x.size(), y.size()); ++i) {
        if (x[i] != y[i]) {
            d.Offsets.push_back(i);
        }
    }
    // The loop compares the common length alone, so a file that is the beginning of the other has
    // no offsets and still counts as different.
    d.Exit = d.Offsets.empty() && x.size() == y.size() ? 0 : 1;
    return d;
}

// The report a pair must give: the 16-byte lines that hold a differing byte, and from the
// shorter file's last line on every line when the sizes differ, in runs of consecutive
// lines, each with the bytes each file has in them.
QByteArray ExpectedReport(const TDifferences& d, qint64 leftSize, qint64 rightSize)
{
    // A set, because several offsets can fall in one line and the search for runs needs the lines
    // in ascending order without repeats.
    std::set<qint64> lines;
    for (const qint64 offset : d.Offsets) {
        lines.insert(offset / 16);
    }
    if (leftSize != rightSize) {
        for (qint64 i = std::min(leftSize, rightSize) / 16; i <= std::max(leftSize, rightSize) / 16;
             ++i) {
            lines.insert(i);
        }
    }
    // At least six digits; a larger value would grow longer rather than be cut.
    const auto hex = [](qint64 v) {
        return QByteArray::number(v, 16).toUpper().rightJustified(6, '0');
    };
    QByteArray out;
    qint64 runs = 0, leftBytes = 0, rightBytes = 0;
    for (auto it = lines.begin(); it != lines.end();) {
        const qint64 start = *it;
        qint64 end = start;
        while (it != lines.end() && *it == end) {
            ++end;
            ++it;
        }
        const qint64 l0 = std::min(16 * start, leftSize), l1 = std::min(16 * end, leftSize);
        const qint64 r0 = std::min(16 * start, rightSize), r1 = std::min(16 * end, rightSize);
        out += "置換\t" + hex(l0) + '\t' + QByteArray::number(l1 - l0) + '\t' + hex(r0) + '\t' +
               QByteArray::number(r1 - r0) + '\n';
        ++runs;
        leftBytes += l1 - l0;
        rightBytes += r1 - r0;
    }
    out += QStringLiteral("合計\t%1 箇所\t左 %2 バイト\t右 %3 バイト\t%4\n")
               .arg(runs)
               .arg(leftBytes)
               .arg(rightBytes)
               .arg(runs == 0 ? QStringLiteral("２つのファイルは一致しています。")
                              : QStringLiteral("２つのファイルは不一致です。"))
               .toUtf8();
    return out;
}

// Each pair is written, compared by Differences and then given to the program. The expected text
// is worked out from those offsets and the two sizes, so a new row in the table needs no expected
// output of its own.
TEST(Report, GivesTheRunsOfDifferingLinesAndExitsAsCmpDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray base = PatternBytes(1000, 7);
    const auto changed = [&](std::initializer_list<int> at) {
        QByteArray b = base;
        for (const int i : at) {
            // XOR with a value other than zero changes the byte whatever it was, so each listed
            // offset is sure to differ.
            b[i] = static_cast<char>(b[i] ^ 0x21);
        }
        return b;
    };
    struct TPair
    {
        const char* What;
        QByteArray Left;
        QByteArray Right;
        // Where both names are the same, the second write goes to the first file, so such a row
        // must have equal bytes on both sides.
        QString LeftName = QStringLiteral("left.bin");
        QString RightName = QStringLiteral("right.bin");
    };
    const TPair pairs[] = {
        {"same", base, base},
        {"one byte", base, changed({100})},
        {"neighbouring lines in one run, another apart", base, changed({15, 16, 40, 200, 999})},
        {"the right shorter", base, base.left(990)},
        {"the left shorter", base.left(990), base},
        {"a line of 15 bytes against one of 16", base.left(31), base.left(32)},
        {"a whole line more", base.left(32), base.left(48)},
        {"far shorter", base.left(16), base.left(64)},
        {"both empty", {}, {}},
        {"one empty", {}, base.left(40)},
        {"names in several scripts", base, changed({500}), QStringLiteral("左 ελληνικά.bin"),
         QStringLiteral("右 עברית 😀.bin")},
        {"the same file on both sides", base, base, QStringLiteral("one.bin"),
         QStringLiteral("one.bin")},
    };
    for (const TPair& p : pairs) {
        SCOPED_TRACE(p.What);
        const QString left = dir.filePath(p.LeftName);
        const QString right = dir.filePath(p.RightName);
        WriteFile(left, p.Left);
        WriteFile(right, p.Right);
        const TDifferences cmp = Differences(left, right);
        const TRun run = RunToEnd(Program, {QStringLiteral("--report"), left, right});
        EXPECT_EQ(run.Exit, cmp.Exit);
        EXPECT_EQ(run.Out.toStdString(),
                  ExpectedReport(cmp, p.Left.size(), p.Right.size()).toStdString());
        EXPECT_EQ(run.Err.toStdString(), "");
    }

    // Names relative to the working folder; a file that is not there.
    const TRun missing = RunToEnd(
        Program,
        {QStringLiteral("--report"), QStringLiteral("left.bin"), QStringLiteral("missing.bin")},
        dir.path());
    // Uses the left.bin that the loop left in the folder, so that the right file alone is missing.
    // Nothing may reach the output, and the message gives the full path although the argument was
    // relative.
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_EQ(missing.Out.toStdString(), "");
    EXPECT_EQ(QString::fromUtf8(missing.Err).toStdString(),
              (QStringLiteral("Quorvel: ファイル ") + QDir(dir.path()).absolutePath() +
               QStringLiteral("/missing.bin は開けません\n"))
                  .toStdString());
}

// What cannot be read by position is read from its start to its end and compared as any
// file: /dev/null (what a difference tool is handed for a file that one side lacks), a
// shell's pipe, a FIFO that a writer fills, a size-0 file of /proc. Each gives what cmp
// gives on regular files of the same bytes.
TEST(Report, ReadsPipesAndDevicesFromTheirStartToTheirEnd)
{
#ifdef _WIN32
    GTEST_SKIP() << "pipes named by the shell, FIFOs and /dev/null are POSIX's";
#else
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty()) {
        GTEST_SKIP() << "needs bash, whose <(...) names a pipe";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray base = PatternBytes(1000, 7);
    QByteArray changed = base;
    changed[40] = static_cast<char>(changed[40] ^ 0x21);
    changed[500] = static_cast<char>(changed[500] ^ 0x21);
    // Not /proc/version: a load of it in another test holds it alone while it reads it,
    // and a file being loaded is refused to everyone else.
    const QString procName = QStringLiteral("/proc/filesystems");
    QFile procFile(procName);
    ASSERT_TRUE(procFile.open(QIODevice::ReadOnly));
    const QByteArray proc = procFile.readAll();
    // How each side is given to the program, in bash: "$1" and "$2" are regular files that
    // hold the left's and the right's bytes, "$3" a FIFO that a writer fills from "$1".
    const QString file1 = QStringLiteral("\"$1\""), file2 = QStringLiteral("\"$2\"");
    const QString null = QStringLiteral("/dev/null");
    const QString fifo = QStringLiteral("\"$3\"");
    struct TCase
    {
        const char* What;
        QByteArray Left;
        QByteArray Right;
        QString LeftAs;
        QString RightAs;
    };
    const TCase cases[] = {
        {"/dev/null against a file", {}, base.left(40), null, file2},
        {"a file against /dev/null", base.left(40), {}, file1, null},
        {"/dev/null on both sides", {}, {}, null, null},
        {"a pipe against a file", base, changed, QStringLiteral("<(cat \"$1\")"), file2},
        {"a file against a longer pipe", base.left(990), base, file1,
         QStringLiteral("<(cat \"$2\")")},
        {"pipes on both sides", changed, base.left(500), QStringLiteral("<(cat \"$1\")"),
         QStringLiteral("<(cat \"$2\")")},
        {"a FIFO that a writer fills against a file", base, changed, fifo, file2},
        {"a size-0 file of /proc against a copy of it", proc, proc, procName, file2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QString left = dir.filePath(QStringLiteral("left.bin"));
        const QString right = dir.filePath(QStringLiteral("right.bin"));
        const QString fifoName = dir.filePath(QStringLiteral("fifo"));
        WriteFile(left, c.Left);
        WriteFile(right, c.Right);
        QFile::remove(fifoName);
        QString script = QStringLiteral("exec \"$0\" --report ") + c.LeftAs + u' ' + c.RightAs;
        if (c.LeftAs == fifo) {
            script.prepend(QStringLiteral("mkfifo \"$3\" && { cat \"$1\" > \"$3\" & } && "));
        }
        const TDifferences cmp = Differences(left, right);
        const TRun run =
            RunToEnd(bash, {QStringLiteral("-c"), script, Program, left, right, fifoName});
        EXPECT_EQ(run.Exit, cmp.Exit);
        EXPECT_EQ(run.Out.toStdString(),
                  ExpectedReport(cmp, c.Left.size(), c.Right.size()).toStdString());
        EXPECT_EQ(run.Err.toStdString(), "");
    }
#endif
}

// Files on the tests' file system, whose reads fail once it has given out so many bytes.
// A read that fails ends the report with 2 and says which file and where, after the rows
// found before it, never with a verdict; files read whole before their reads fail are
// compared as they were read, once.
TEST(Report, SaysWhichFileAndWhereAReadFailed)
{
    SKIP_WITHOUT_STUCK_MOUNT();
#if !defined(_WIN32) && defined(STUCK_FUSE_SERVER)
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto mount = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    const auto file = [](const QString& mountPoint) {
        return mountPoint + QStringLiteral("/stuck.bin");
    };

    // Two equal files of 0x22 bytes whose reads fail after their first whole read.
    constexpr qint64 kSmall = 0x22;
    {
        TStuckMount a(mount("a"), kSmall, kSmall + 1, 0, kSmall, 0x11);
        TStuckMount b(mount("b"), kSmall, kSmall + 1, 0, kSmall, 0x11);
        if (!a.Mounted() || !b.Mounted()) {
            GTEST_SKIP() << "the file system could not be mounted here: "
                         << a.Problem().toStdString();
        }
        const TRun run =
            RunToEnd(Program, {QStringLiteral("--report"), file(mount("a")), file(mount("b"))});
        EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Out.toStdString(),
                  "合計\t0 箇所\t左 0 バイト\t右 0 バイト\t２つのファイルは一致しています。\n");
        EXPECT_EQ(run.Err.toStdString(), "");
    }

    // A file of 3 MiB whose reads fail after its first MiB, on the right of a regular file
    // that differs from it in its first line.
    constexpr qint64 kLarge = qint64{3} << 20;
    TStuckMount failing(mount("c"), kLarge, kLarge + 1, 0, qint64{1} << 20);
    ASSERT_TRUE(failing.Mounted()) << failing.Problem().toStdString();
    QByteArray bytes(kLarge, Qt::Uninitialized);
    for (qint64 i = 0; i < kLarge; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    bytes[5] = static_cast<char>(bytes[5] ^ 0x40);
    const QString left = dir.filePath(QStringLiteral("left.bin"));
    WriteFile(left, bytes);
    const TRun run = RunToEnd(Program, {QStringLiteral("--report"), left, file(mount("c"))});
    EXPECT_EQ(run.Exit, 2);
    EXPECT_EQ(run.Out.toStdString(), "置換\t000000\t16\t000000\t16\n");
    EXPECT_EQ(QString::fromUtf8(run.Err).toStdString(),
              (QStringLiteral("Quorvel: ファイル ") + file(mount("c")) +
               QStringLiteral(" は読み込めません。 アドレス(hex)100000-200000\n"))
                  .toStdString());
#endif
}

// Two files that differ in every other line: a report of many rows.
struct TManyRows
{
    // Declared before Left and Right, whose initial values are paths in it; it also removes the
    // folder when the object goes.
    QTemporaryDir Dir;
    QString Left = Dir.filePath(QStringLiteral("left.bin"));
    QString Right = Dir.filePath(QStringLiteral("right.bin"));
    TManyRows()
    {
        QByteArray bytes = PatternBytes(4 << 20, 3);
        WriteFile(Left, bytes);
        // A step of 32 bytes changes one byte in every second 16-byte line, so no two runs join: 4
        // MiB gives 131072 rows of 27 bytes, about 3.5 MB, far more than a pipe usually holds.
        for (qsizetype i = 0; i < bytes.size(); i += 32) {
            bytes[i] = static_cast<char>(bytes[i] ^ 1);
        }
        WriteFile(Right, bytes);
    }
};

TEST(Report, EndsQuietlyWhenItsReaderHasGone)
{
#ifdef _WIN32
    GTEST_SKIP() << "closes a pipe's end under the child, which needs POSIX descriptors";
#else
    const TManyRows files;
    // As `Quorvel --report LEFT RIGHT | head -n 1`: a pipe whose only reader is this test,
    // which reads the first row and closes its end.
    int ends[2];
    // With O_CLOEXEC the child keeps neither end past its exec. If it inherited the reading end,
    // the pipe would still have a reader after the test closed its own, and the writes would not
    // fail.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    QProcess report;
    // Runs in the child after QProcess has set up its channels, so the pipe replaces the standard
    // output made there. The copy that dup2 makes does not carry the close-on-exec flag and stays
    // open in the program.
    report.setChildProcessModifier([w = ends[1]] { ::dup2(w, STDOUT_FILENO); });
    // The test's writing end is closed once the child has its copy; while it stayed open, the read
    // below would wait forever if the child ended early.
    report.start(Program, {QStringLiteral("--report"), files.Left, files.Right});
    ::close(ends[1]);
    ASSERT_TRUE(report.waitForStarted(30000));
    QByteArray first;
    char c = 0;
    // One byte at a time, to take no more than the first row; the end of the pipe or an error also
    // ends the loop.
    while (!first.endsWith('\n') && ::read(ends[0], &c, 1) == 1) {
        first += c;
    }
    ::close(ends[0]);
    EXPECT_EQ(first.toStdString(), "置換\t000000\t16\t000000\t16\n");
    ASSERT_TRUE(report.waitForFinished(30000)) << "the report went on after its reader had gone";
    // A death by SIGPIPE would be reported as CrashExit, so the program has to meet the failed
    // write itself and leave with status 2 and no message.
    EXPECT_EQ(report.exitStatus(), QProcess::NormalExit) << "ended by the signal, not by itself";
    EXPECT_EQ(report.exitCode(), 2);
    EXPECT_EQ(report.readAllStandardError().toStdString(), "");
#endif
}

TEST(Report, EndsAtOnceWhenInterruptedEvenWhileItsReaderIsNotReading)
{
#ifdef _WIN32
    GTEST_SKIP() << "an interruption is Ctrl+C in a console there, which a test cannot send";
#else
    const TManyRows files;
    QProcess report;
    report.start(Program, {QStringLiteral("--report"), files.Left, files.Right});
    // Nothing more is read after the first rows: the report waits on a full pipe.
    ASSERT_TRUE(report.waitForReadyRead(30000));
    ::kill(static_cast<pid_t>(report.processId()), SIGINT);
    // Death by the signal itself would give CrashExit; the program must end on its own with 130,
    // the shell's 128 plus 2 for SIGINT.
    ASSERT_TRUE(report.waitForFinished(30000));
    EXPECT_EQ(report.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(report.exitCode(), 130);
#endif
}

// Two reports of one file at the same time: the first holds its files open while it
// waits on a full pipe; the second reads them too and ends as the first would.
TEST(Report, ReadsAFileThatAnotherReportIsReading)
{
    const TManyRows files;
    QProcess first;
    first.start(Program, {QStringLiteral("--report"), files.Left, files.Right});
    ASSERT_TRUE(first.waitForReadyRead(30000));
    const TRun second = RunToEnd(Program, {QStringLiteral("--report"), files.Left, files.Right});
    EXPECT_EQ(second.Exit, 1) << second.Err.constData();
    const TRun aligned = RunToEnd(
        Program, {QStringLiteral("--report"), QStringLiteral("--align"), files.Left, files.Right});
    EXPECT_EQ(aligned.Exit, 1) << aligned.Err.constData();
    first.kill();
    first.waitForFinished(30000);
}

// A pair whose every other line differs, in a memory cgroup far smaller than a record of
// its runs would be: the report keeps nothing of a line once it is compared, and ends.
TEST(Report, RunsToItsEndUnderAMemoryLimitWhateverTheDifferences)
{
#ifdef _WIN32
    GTEST_SKIP() << "a memory cgroup is Linux's";
#else
    constexpr qint64 MiB = qint64{1} << 20;
    TMemoryCgroup cgroup(64 * MiB);
    if (cgroup.Dir().isEmpty()) {
        GTEST_SKIP() << "a memory cgroup is needed: " << cgroup.Why().toStdString();
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 128 MiB: the left a hole (zeros on no disk), the right the same with every other line
    // of 0xFF, four million runs.
    const QString left = dir.filePath(QStringLiteral("left.bin"));
    const QString right = dir.filePath(QStringLiteral("right.bin"));
    constexpr qint64 size = 128 * MiB;
    QFile hole(left);
    ASSERT_TRUE(hole.open(QIODevice::WriteOnly) && hole.resize(size));
    QByteArray block(MiB, '\0');
    for (qint64 at = 16; at < MiB; at += 32) {
        block.replace(at, 16, QByteArray(16, '\xFF'));
    }
    QFile odd(right);
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    for (qint64 at = 0; at < size; at += MiB) {
        ASSERT_EQ(odd.write(block), MiB);
    }
    odd.close();

    const QStringList command = cgroup.Command(Program, {QStringLiteral("--report"), left, right});
    QProcess report;
    report.setProcessEnvironment(TMemoryCgroup::Environment());
    report.setStandardOutputFile(QProcess::nullDevice());
    report.start(command.first(), command.mid(1));
    ASSERT_TRUE(report.waitForFinished(120000)) << "the report did not end";
    EXPECT_EQ(report.exitStatus(), QProcess::NormalExit) << "killed";
    EXPECT_EQ(report.exitCode(), 1);
    EXPECT_EQ(report.readAllStandardError().toStdString(), "");
#endif
}

TEST(Report, ServesAsGitsDifferenceToolForBinaryFiles)
{
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
#ifdef _WIN32
    GTEST_SKIP() << "git is not part of the Windows test run";
#endif
    if (git.isEmpty()) {
        GTEST_SKIP() << "needs git (scripts/install-deps.sh installs it)";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only this repository's configuration counts.
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    const auto gitRun = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(git, args);
        EXPECT_TRUE(p.waitForFinished(30000)) << args.join(u' ').toStdString();
        TRun run{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
        return run;
    };
    ASSERT_EQ(gitRun({QStringLiteral("init"), QStringLiteral("-q")}).Exit, 0);
    QByteArray bytes = PatternBytes(300, 5);
    bytes[0] = '\0'; // a binary file to git
    WriteFile(dir.filePath(QStringLiteral("data.bin")), bytes);
    WriteFile(dir.filePath(QStringLiteral("gone.bin")), bytes.left(40));
    gitRun({QStringLiteral("add"), QStringLiteral("data.bin"), QStringLiteral("gone.bin")});
    ASSERT_EQ(gitRun({QStringLiteral("-c"), QStringLiteral("user.name=t"), QStringLiteral("-c"),
                      QStringLiteral("user.email=t@t"), QStringLiteral("commit"),
                      QStringLiteral("-qm"), QStringLiteral("data")})
                  .Exit,
              0);
    // A changed file, a deleted one and an added one: git hands the tool /dev/null for the
    // side that has no file.
    bytes[0x42] = static_cast<char>(bytes[0x42] ^ 0x80);
    WriteFile(dir.filePath(QStringLiteral("data.bin")), bytes);
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("gone.bin"))));
    WriteFile(dir.filePath(QStringLiteral("new.bin")), bytes.left(20));
    gitRun({QStringLiteral("add"), QStringLiteral("--intent-to-add"), QStringLiteral("new.bin")});

    // The configuration that the README gives, with the program where the build put it.
    gitRun({QStringLiteral("config"), QStringLiteral("difftool.quorvel.cmd"),
            QLatin1Char('"') + Program + QStringLiteral("\" --report \"$LOCAL\" \"$REMOTE\"")});
    const TRun run = gitRun({QStringLiteral("difftool"), QStringLiteral("--no-prompt"),
                             QStringLiteral("--tool=quorvel")});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out.toStdString(),
              "置換\t000040\t16\t000040\t16\n"
              "合計\t1 箇所\t左 16 バイト\t右 16 バイト\t２つのファイルは不一致です。\n"
              "置換\t000000\t40\t000000\t0\n"
              "合計\t1 箇所\t左 40 バイト\t右 0 バイト\t２つのファイルは不一致です。\n"
              "置換\t000000\t0\t000000\t20\n"
              "合計\t1 箇所\t左 0 バイト\t右 20 バイト\t２つのファイルは不一致です。\n");
    EXPECT_FALSE(run.Err.contains("Quorvel")) << run.Err.toStdString();
}

} // namespace
