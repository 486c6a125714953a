// The find's search of a file's bytes beside grep on the same file in the same run,
// alternating: a 4-byte string that occurs once, at the end of a sparse file, and one
// that does not occur. Each run of the search is a fresh process (this program started
// again as a child), as a user's first search meets it; the file is read where it lies,
// through the reader the find uses.
//
//   bench_find [size in MiB, default 4096] [runs, default 5]
//
// Goal: at most 1.2 times `LC_ALL=C grep -c -F -a` for the same pattern, warm cache.
#include "BenchProcess.h"
#include "BenchStats.h"
#include "ByteFind.h"
#include "FileByteSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 MiB = qint64{1} << 20;
const QByteArray kPresent = QByteArray::fromHex("DEADBEEF");
const QByteArray kAbsent = QByteArray::fromHex("0BADF00D");

int Child(const QString& file, const QByteArray& pattern)
{
    TFileByteSource input(file);
    const std::vector<std::uint8_t> bytes(pattern.begin(), pattern.end());
    const TStop stop;
    const TFindHit hit = FindBytes(input, bytes, 0, true, stop);
    std::printf("%lld\n", static_cast<long long>(hit.Position));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "child") == 0) {
        QCoreApplication app(argc, argv);
        return Child(QString::fromLocal8Bit(argv[2]), QByteArray::fromHex(argv[3]));
    }
    QCoreApplication app(argc, argv);
    const qint64 size = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 4096) * MiB;
    const int runs = argc > 2 ? QByteArray(argv[2]).toInt() : 5;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sparse.bin"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size - kPresent.size()) ||
            !f.seek(size - kPresent.size()) || f.write(kPresent) != kPresent.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    const QString self = QCoreApplication::applicationFilePath();
    std::printf("%-8s %9s %9s %6s  %s\n", "pattern", "find", "grep", "ratio", "found at");
    for (const QByteArray& pattern : {kPresent, kAbsent}) {
        std::vector<double> find, grep;
        QByteArray at;
        const QStringList child{QStringLiteral("child"), file, QString::fromLatin1(pattern.toHex())};
        RunTimed(self, child); // warm
        for (int r = 0; r < runs; ++r) {
            find.push_back(RunTimed(self, child, &at));
            grep.push_back(GrepTime(file, pattern));
        }
        const double f = Median(find);
        const double g = Median(grep);
        std::printf("%-8s %6.0f ms %6.0f ms %5.2fx  %s\n", pattern.toHex().constData(), f, g, f / g,
                    at.constData());
        std::fflush(stdout);
    }
    return 0;
}
