/*
 * Lists the differing bytes of two sources as text lines. Both are read a block at a time at the
 * same positions and compared in slices, with a look at the stop flag before each slice. Lines
 * gather in one buffer that goes to the device when it is large enough and once more at the end.
 */
#include "OffsetListing.h"

#include "DiffListText.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::int64_t kBlockBytes = std::int64_t{1} << 20;
// Bytes compared between two looks at the stop flag: a block that differs everywhere
// makes a line per byte, which takes a while.
constexpr std::int64_t kSliceBytes = std::int64_t{64} << 10;
constexpr qsizetype kWriteChunk = 64 * 1024;

// Counts decimal digits of a non-negative value: 0 gives 1 and 4096 gives 4.
int Digits(std::int64_t v)
{
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// "  12 101  60\n": the offset right-aligned to `width`, the bytes in octal.
void AppendLine(QByteArray& out, std::int64_t offset, int width, std::uint8_t a, std::uint8_t b)
{
    char digits[24];
    int n = 0;
    // The digits come out lowest first and are copied backwards below; the loop runs at least
    // once, so 0 would still print a digit.
    do {
        digits[n++] = static_cast<char>('0' + offset % 10);
        offset /= 10;
    } while (offset != 0);
    for (int pad = n; pad < width; ++pad) {
        out += ' ';
    }
    while (n > 0) {
        out += digits[--n];
    }
    for (const std::uint8_t byte : {a, b}) {
        // Filled from the right: 65 gives 1, 0, 1 and the cell " 101". A byte needs at most three
        // octal digits (255 is 377), so the first character stays a space and separates the
        // fields.
        char cell[4] = {' ', ' ', ' ', ' '};
        int at = 3;
        std::uint8_t v = byte;
        do {
            cell[at--] = static_cast<char>('0' + (v & 7));
            v = static_cast<std::uint8_t>(v >> 3);
        } while (v != 0);
        out.append(cell, 4);
    }
    out += '\n';
}

} // namespace

bool WriteOffsetDifferences(QIODevice& out, const TByteSource& left, const TByteSource& right,
                            const TAlignProgress& progress, const TStop& stop)
{
    const std::int64_t common = std::min(left.Size(), right.Size());
    // Offsets count from 1, so the largest one printed is the common length itself.
    const int width = Digits(common);
    std::vector<std::uint8_t> a(static_cast<std::size_t>(kBlockBytes));
    std::vector<std::uint8_t> b(static_cast<std::size_t>(kBlockBytes));
    QByteArray buffer;
    std::int64_t pos = 0;
    while (pos < common) {
        const std::int64_t want = std::min(kBlockBytes, common - pos);
        // Only what both reads delivered is compared; the rest of either buffer may be left from
        // an earlier block.
        const std::int64_t got =
            std::min(left.ReadAt(pos, a.data(), want), right.ReadAt(pos, b.data(), want));
        if (got <= 0) {
            break; // a file that became shorter ends the common length
        }
        for (std::int64_t from = 0; from < got; from += kSliceBytes) {
            if (stop.Requested()) {
                // Lines still in the buffer are dropped, while those written earlier stay in the
                // output.
                return false;
            }
            const std::int64_t to = std::min(got, from + kSliceBytes);
            for (std::int64_t i = from; i < to;) {
                // Equal runs are skipped a word at a time.
                if (to - i >= 8 && std::memcmp(&a[static_cast<std::size_t>(i)],
                                               &b[static_cast<std::size_t>(i)], 8) == 0) {
                    i += 8;
                    continue;
                }
                const auto k = static_cast<std::size_t>(i);
                if (a[k] != b[k]) {
                    AppendLine(buffer, pos + i + 1, width, a[k], b[k]);
                }
                // With the next difference 3 bytes ahead, four single steps pass it before whole
                // words can match again.
                ++i;
            }
            if (buffer.size() >= kWriteChunk) {
                WriteAll(out, buffer.constData(), buffer.size());
                buffer.clear();
            }
        }
        pos += got;
        if (progress) {
            progress(pos, common);
        }
    }
    WriteAll(out, buffer.constData(), buffer.size());
    return true;
}
