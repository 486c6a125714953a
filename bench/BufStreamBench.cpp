// Reading a 256 MiB file in 16-byte requests through the 16 KiB read-ahead buffer,
// against a plain loop of 16 KiB reads over the same file, in the same run and with a
// warm cache. The goal is at most 3 times the plain loop.
#include "BufStream.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr qint64 kFileSize = qint64{256} << 20;

// One fixture file for the whole run, filled with varied bytes and read once so that
// both loops meet a warm cache.
const QString& FixturePath()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench-XXXXXX"));
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("256MiB.bin"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(p));
            std::exit(1);
        }
        QByteArray block(1 << 20, Qt::Uninitialized);
        std::uint32_t x = 12345;
        for (qint64 done = 0; done < kFileSize; done += block.size()) {
            for (char& c : block) {
                x = x * 1664525u + 1013904223u;
                c = static_cast<char>(x >> 24);
            }
            f.write(block);
        }
        f.close();
        f.open(QIODevice::ReadOnly);
        while (!f.read(1 << 20).isEmpty()) {
        }
        return p;
    }();
    return path;
}

void BM_BufFileStream16ByteRequests(benchmark::State& state)
{
    const QString& path = FixturePath();
    for (auto _ : state) {
        TBufFileStream stream(path, fmOpenReadExclusive, 16);
        unsigned char buf[16];
        unsigned sum = 0;
        std::int32_t n = 0;
        while ((n = stream.Read(buf, 16)) > 0) {
            sum += buf[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_BufFileStream16ByteRequests)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifndef _WIN32
void BM_Plain16KiBReads(benchmark::State& state)
{
    const QByteArray native = QFile::encodeName(FixturePath());
    auto buf = std::make_unique<unsigned char[]>(16384);
    for (auto _ : state) {
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        unsigned sum = 0;
        ssize_t n = 0;
        while ((n = ::read(fd, buf.get(), 16384)) > 0) {
            sum += buf[0];
        }
        ::close(fd);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_Plain16KiBReads)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

} // namespace

BENCHMARK_MAIN();
