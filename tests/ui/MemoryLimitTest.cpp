// A pair of files larger than the memory the program may take, in a process of its own
// under a real limit (a memory cgroup, an address-space limit): both load and compare
// completely, an edit works, and afterwards the real open dialog opens, two small files
// load and their comparison runs.
#include "ChildProcess.h"
#include "MemoryCgroup.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

constexpr qint64 MiB = qint64{1} << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The limits these tests put on the child (a memory cgroup, prlimit) are Linux's.
#ifndef _WIN32

// Two big files that cost little disk (holes with some data spread over them) and differ
// in five bytes, and two small files that differ.
struct TMemoryFiles
{
    QTemporaryDir Dir;
    QString BigLeft = Dir.filePath(QStringLiteral("big-left.bin"));
    QString BigRight = Dir.filePath(QStringLiteral("big-right.bin"));
    QString Left = Dir.filePath(QStringLiteral("left.bin"));
    QString Right = Dir.filePath(QStringLiteral("right.bin"));

    explicit TMemoryFiles(qint64 bigSize)
    {
        const QByteArray data = PatternBytes(64 * 1024, 4);
        for (const QString& name : {BigLeft, BigRight}) {
            QFile big(name);
            if (!big.open(QIODevice::WriteOnly) || !big.resize(bigSize)) {
                ADD_FAILURE() << "cannot make the big file";
            }
            for (qint64 at = 0; at < bigSize; at += 512 * MiB) {
                big.seek(at);
                big.write(data);
            }
            if (name == BigRight) {
                for (int k = 1; k <= 5; ++k) {
                    big.seek(bigSize / 6 * k + 7);
                    big.write("\x5A", 1);
                }
            }
        }
        WriteFile(Left, PatternBytes(100, 1));
        WriteFile(Right, PatternBytes(100, 2));
    }
};

// Waits for the child to end and checks each step it reports; names the missing step.
void ExpectTheChildLivedThrough(QProcess& child, QByteArray& output, qint64 bigSize)
{
    const bool ended = WaitForOutput(child, output, "verdict ", 270000);
    child.waitForFinished(20000);
    output += child.readAllStandardOutput();
    const std::string said = output.toStdString() + child.readAllStandardError().toStdString();
    ASSERT_TRUE(ended) << "the child did not reach the last comparison; it said:\n" << said;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "killed:\n" << said;
    EXPECT_EQ(child.exitCode(), 0) << said;
    EXPECT_FALSE(output.contains("error ")) << "no error box:\n" << said;
    const QString lines = QString::number(bigSize / 16 + 1);
    EXPECT_TRUE(
        output.contains(QStringLiteral("big lines=%1 %1 differing=5 ２つのファイルは不一致です。\n")
                            .arg(lines)
                            .toUtf8()))
        << "step 1, the big pair loads and compares completely:\n"
        << said;
    EXPECT_TRUE(output.contains("edited ZZ 00 \n")) << "step 2, an edit far in:\n" << said;
    EXPECT_EQ(output.count("dialog\n"), 2) << "step 3, the real open dialog opens:\n" << said;
    EXPECT_TRUE(output.contains("loaded 7 7\n")) << "step 4, both small files load:\n" << said;
    EXPECT_TRUE(output.contains(QStringLiteral("verdict ２つのファイルは不一致です。").toUtf8()))
        << "step 5, the comparison runs:\n"
        << said;
}

// The child program on the files, in the cgroup: the shell joins it, then becomes the
// child, so all its memory is charged there.
TChild ChildInCgroup(const TMemoryCgroup& cgroup, const TMemoryFiles& files)
{
    const QStringList command =
        cgroup.Command(QString::fromUtf8(MEMORY_LIMIT_CHILD),
                       {files.BigLeft, files.BigRight, files.Left, files.Right});
    return TChild(command.first(), command.mid(1), TMemoryCgroup::Environment());
}

// The files are read where they lie, so a pair far larger than the memory the program may
// take loads and compares completely.
TEST(MemoryLimit, APairPastACgroupLimitLoadsAndComparesCompletely)
{
    TMemoryCgroup cgroup(2048 * MiB);
    if (cgroup.Dir().isEmpty()) {
        GTEST_SKIP() << "a memory cgroup is needed: " << cgroup.Why().toStdString();
    }
    // Under the address sanitizer every byte read costs several times more: a smaller
    // pair, still well past the limit, keeps the test within its time.
    const qint64 size = (kSanitized ? 3072 : 8192) * MiB;
    TMemoryFiles files(size);
    TChild child = ChildInCgroup(cgroup, files);
    QByteArray output;
    ExpectTheChildLivedThrough(*child, output, size);
}

// A pair whose every other line differs: what the comparison keeps (log runs, colour runs,
// the index) grows with the differences, and ends with the out-of-memory message, not a kill.
TEST(MemoryLimit, AComparisonPastACgroupLimitEndsWithTheMessageAndTheProgramGoesOn)
{
    TMemoryCgroup cgroup(512 * MiB);
    if (cgroup.Dir().isEmpty()) {
        GTEST_SKIP() << "a memory cgroup is needed: " << cgroup.Why().toStdString();
    }
    TMemoryFiles files(0);
    QByteArray odd(MiB, '\0');
    for (qint64 at = 16; at < MiB; at += 32) {
        odd.replace(at, 16, QByteArray(16, '\xFF'));
    }
    for (const QString& name : {files.BigLeft, files.BigRight}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (int k = 0; k < 256; ++k) {
            f.write(name == files.BigRight ? odd : QByteArray(MiB, '\0'));
        }
    }
    TChild child = ChildInCgroup(cgroup, files);
    QByteArray output;
    const bool ended = WaitForOutput(*child, output, "verdict ", 270000);
    child->waitForFinished(20000);
    output += child->readAllStandardOutput();
    const std::string said = output.toStdString() + child->readAllStandardError().toStdString();
    ASSERT_TRUE(ended) << "the child did not reach the last comparison; it said:\n" << said;
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit) << "killed:\n" << said;
    EXPECT_TRUE(
        output.contains(QStringLiteral("error ラビッカ|メモリが不足しています.\n").toUtf8()))
        << "the comparison ends with the message:\n"
        << said;
    EXPECT_TRUE(output.contains("loaded 7 7\n")) << "then both small files load:\n" << said;
    EXPECT_TRUE(output.contains(QStringLiteral("verdict ２つのファイルは不一致です。").toUtf8()))
        << "and their comparison runs:\n"
        << said;
}

TEST(MemoryLimit, APairPastAnAddressSpaceLimitLoadsAndComparesCompletely)
{
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (prlimit.isEmpty()) {
        GTEST_SKIP() << "needs prlimit (util-linux) to limit the child's address space";
    }
    if (kSanitized) {
        GTEST_SKIP() << "the address sanitizer's shadow memory cannot live under an "
                        "address-space limit";
    }
    const qint64 size = 4096 * MiB;
    TMemoryFiles files(size);
    TChild child(QString::fromUtf8(MEMORY_LIMIT_CHILD),
                 {files.BigLeft, files.BigRight, files.Left, files.Right, QStringLiteral("wait")},
                 QProcessEnvironment::systemEnvironment());
    QByteArray output;
    ASSERT_TRUE(WaitForOutput(*child, output, "\n", 60000))
        << "the child did not start: " << child->readAllStandardError().toStdString();
    const qint64 inUse = output.mid(3).trimmed().toLongLong();
    ASSERT_GT(inUse, 0) << output.toStdString();
    // Room for about 512 MiB more than the child has now: far less than the file.
    const QString limit = QString::number(inUse + 768 * MiB);
    TChild set(prlimit,
               {QStringLiteral("--pid"), QString::number(child->processId()),
                QStringLiteral("--as=") + limit + QLatin1Char(':') + limit},
               QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(set->waitForFinished(30000));
    ASSERT_EQ(set->exitCode(), 0) << set->readAllStandardError().toStdString();
    child->write("go\n");
    output.clear();
    ExpectTheChildLivedThrough(*child, output, size);
}

#endif

} // namespace
