// TBufFileStream against the plain truth: the file's bytes held in memory.
//
// Input: a buffer size, a file size (often near a multiple of the buffer, where the
// carry-over of a partial request happens), then a session of reads, seeks from each
// origin (including unknown ones and offsets that overflow), oversized requests and
// Size calls. The file content is a fixed pattern, so a file of a given size is made
// once and reused.
#include "BufStream.h"
#include "Exception.h"
#include "FuzzInput.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace {

constexpr std::int64_t kMaxFile = 3 * 64 * 1024 + 64;
// lseek takes targets up to the file system's largest file size and refuses the rest;
// that size differs between file systems, so far targets may go either way.
constexpr std::int64_t kFarTarget = std::int64_t{1} << 40;

// Byte i of every file: varied enough that a dropped, repeated or reordered byte shows.
std::uint8_t PatternByte(std::int64_t i)
{
    auto x = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    return static_cast<std::uint8_t>(x >> 17);
}

const std::vector<std::uint8_t>& Pattern()
{
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(static_cast<std::size_t>(kMaxFile));
        for (std::int64_t i = 0; i < kMaxFile; ++i) {
            b[static_cast<std::size_t>(i)] = PatternByte(i);
        }
        return b;
    }();
    return bytes;
}

// The path of a file of `size` pattern bytes, written on first use.
QString FileOfSize(std::int64_t size)
{
    static QTemporaryDir dir;
    static std::map<std::int64_t, QString> files;
    FUZZ_CHECK(dir.isValid());
    const auto it = files.find(size);
    if (it != files.end()) {
        return it->second;
    }
    if (files.size() >= 64) {
        for (const auto& f : files) {
            QFile::remove(f.second);
        }
        files.clear();
    }
    const QString path = dir.filePath(QStringLiteral("f%1.bin").arg(size));
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(reinterpret_cast<const char*>(Pattern().data()), size) == size);
    f.close();
    files.emplace(size, path);
    return path;
}

// A request size: mostly small or near the buffer's size, sometimes anything.
std::int32_t RequestSize(TFuzzInput& in, std::int32_t bufSize)
{
    switch (in.Byte() % 6) {
    case 0: return static_cast<std::int32_t>(in.Below(33));
    case 1: return 16;
    case 2: return bufSize - 8 + static_cast<std::int32_t>(in.Below(17));
    case 3: return static_cast<std::int32_t>(in.Below(std::int64_t{bufSize} + 2));
    case 4: return -static_cast<std::int32_t>(in.Below(4)) - (in.Byte() & 1 ? 0 : 1 << 30);
    default: return static_cast<std::int32_t>(in.Bits(4));
    }
}

// A seek target: mostly in or near the file, sometimes far or at the extremes.
std::int64_t SeekTarget(TFuzzInput& in, std::int64_t size, std::int64_t pos)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    switch (in.Byte() % 8) {
    case 0: return in.Below(size + 17) - 8;
    case 1: return size - in.Below(17) + 8;
    case 2: {
        // A stream may stand anywhere up to the largest offset, so near it this saturates.
        std::int64_t near = 0;
        return __builtin_add_overflow(pos, in.Below(65) - 32, &near) ? kMax : near;
    }
    case 3: return 0;
    case 4: return kMax - in.Below(4);
    case 5: return kMin + in.Below(4);
    case 6: return static_cast<std::int64_t>(in.Bits(8));
    default: return (std::int64_t{1} << (in.Byte() % 63)) - in.Below(3);
    }
}

void Run(TFuzzInput& in)
{
    const std::uint8_t b = in.Byte();
    const auto bufKB = static_cast<std::uint8_t>(b % 4 == 3 ? b : b % 3);
    const std::int32_t bufSize = std::int32_t{bufKB} << 10;
    const std::int64_t unit = std::min<std::int64_t>(std::max(bufSize, 1024), 64 * 1024);
    // Half the files end within 16 bytes of a multiple of the buffer.
    const std::int64_t size =
        in.Byte() & 1 ? in.Below(kMaxFile + 1)
                      : std::clamp<std::int64_t>(unit * in.Below(4) + in.Below(33) - 16, 0, kMaxFile);
    const std::vector<std::uint8_t>& content = Pattern();

    TBufFileStream stream(FileOfSize(size), fmOpenReadExclusive, bufKB);
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(bufSize) + 1);
    std::int64_t pos = 0;

    for (int step = 0; step < 2000 && !in.Empty(); ++step) {
        const int op = in.Byte() % 8;
        if (op <= 3) {
            const std::int32_t ask = RequestSize(in, bufSize);
            if (ask > bufSize) {
                bool raised = false;
                try {
                    stream.Read(buf.data(), ask);
                } catch (const Exception& e) {
                    raised = e.Message() == QStringLiteral("バッファの大きさを越えています。");
                }
                FUZZ_CHECK(raised);
                continue;
            }
            // A canary after the request: nothing may be written past it.
            const std::size_t room = static_cast<std::size_t>(std::max(ask, 0));
            buf[room] = 0xA5;
            const std::int32_t n = stream.Read(buf.data(), ask);
            const std::int64_t want =
                ask <= 0 ? 0 : std::clamp<std::int64_t>(size - pos, 0, ask);
            FUZZ_CHECK(n == want);
            FUZZ_CHECK(buf[room] == 0xA5);
            FUZZ_CHECK(n == 0 || std::memcmp(buf.data(), content.data() + pos,
                                             static_cast<std::size_t>(n)) == 0);
            pos += n;
        } else if (op <= 6) {
            const auto origin = static_cast<std::uint16_t>(in.Byte() % 8 == 0 ? 3 : op - 4);
            const std::int64_t base =
                origin == soFromCurrent ? pos : origin == soFromEnd ? size : 0;
            // Aim at a target; when no offset from this origin reaches it, the target
            // itself serves as an offset that overflows or lands far away.
            const std::int64_t aim = SeekTarget(in, size, pos);
            std::int64_t offset = 0;
            if (__builtin_sub_overflow(aim, base, &offset)) {
                offset = aim;
            }
            std::int64_t target = 0;
            const bool overflows = __builtin_add_overflow(base, offset, &target);
            const std::int64_t got = stream.Seek(offset, origin);
            if (origin > soFromEnd || overflows || target < 0) {
                FUZZ_CHECK(got == -1);
            } else if (target < kFarTarget) {
                FUZZ_CHECK(got == target);
            } else {
                FUZZ_CHECK(got == -1 || got == target);
            }
            if (got >= 0) {
                pos = got;
            }
            // Where the stream says it is, it is.
            FUZZ_CHECK(stream.Seek(0, soFromCurrent) == pos);
        } else {
            FUZZ_CHECK(stream.Size() == size);
        }
    }
    // Whatever came before, the rest of the file reads back exactly.
    if (bufSize > 0) {
        for (;;) {
            const std::int32_t n = stream.Read(buf.data(), bufSize);
            const std::int64_t want = std::clamp<std::int64_t>(size - pos, 0, bufSize);
            FUZZ_CHECK(n == want);
            FUZZ_CHECK(n == 0 || std::memcmp(buf.data(), content.data() + pos,
                                             static_cast<std::size_t>(n)) == 0);
            if (n == 0) {
                break;
            }
            pos += n;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TFuzzInput in(data, size);
    Run(in);
    return 0;
}
