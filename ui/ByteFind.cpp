/*
 * Turns typed text into the bytes to look for, then finds them in a byte source block by block.
 * PatternBytes comes first and gives no value for text it cannot use, so what it does return has
 * at least one byte, as FindBytes needs. FindBytes runs up to two passes, First going forward or
 * Last going backward, through one TScan, so that both add to the same progress count. A set stop
 * flag is looked at between blocks and makes the whole search return no hit.
 */
#include "ByteFind.h"

#include "ShiftJis.h"

#include <QStringEncoder>
#include <algorithm>
#include <functional>

namespace {

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// Pairs the digits up: `high` holds the first digit of a pair and is -1 between bytes, so "4D5A
// 90" gives 4D 5A 90. A digit left over at the end is refused. Empty or blank text gives an empty
// vector, which PatternBytes turns into no value.
std::optional<std::vector<std::uint8_t>> HexBytes(const QString& text)
{
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (high >= 0) {
                return std::nullopt; // a blank inside a byte: "4 D"
            }
            continue;
        }
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
            high = -1;
        }
    }
    if (high >= 0) {
        return std::nullopt;
    }
    return bytes;
}

struct TScan
{
    const TByteSource& Input;
    const std::vector<std::uint8_t>& Pattern;
    const TStop& Stop;
    const TFindProgress& Progress;
    std::int64_t Block;
    std::int64_t Done = 0;
    std::int64_t Total = 0;

    bool Stopped() const { return Stop.Requested(); }
    // Appends to `into`, so that bytes kept from the block before stay in front. Done counts the
    // bytes asked for, not those got.
    void Read(std::vector<std::uint8_t>& into, std::int64_t pos, std::int64_t n)
    {
        const std::size_t at = into.size();
        into.resize(at + static_cast<std::size_t>(n));
        const std::int64_t got = Input.ReadAt(pos, into.data() + at, n);
        into.resize(at + static_cast<std::size_t>(std::max<std::int64_t>(got, 0)));
        Done += n;
        if (Progress) {
            Progress(std::min(Done, Total), Total);
        }
    }

    // The first match that starts in [lo, hi), or -1.
    std::int64_t First(std::int64_t lo, std::int64_t hi)
    {
        const auto m = static_cast<std::int64_t>(Pattern.size());
        // A match starting at hi - 1 needs m - 1 bytes more: with hi 10 and m 3 the end is 12,
        // exclusive, so no match that starts at hi or later is seen.
        const std::int64_t end = std::min(Input.Size(), hi - 1 + m); // the last byte read
        const std::boyer_moore_horspool_searcher searcher(Pattern.begin(), Pattern.end());
        std::vector<std::uint8_t> buffer;
        std::int64_t bufferStart = lo;
        for (std::int64_t pos = lo; pos < end && !Stopped();) {
            const std::int64_t n = std::min(Block, end - pos);
            Read(buffer, pos, n);
            const auto at = std::search(buffer.begin(), buffer.end(), searcher);
            if (at != buffer.end()) {
                return bufferStart + (at - buffer.begin());
            }
            pos += n;
            // What may begin a match that the next block ends.
            const auto keep = std::min<std::size_t>(buffer.size(), Pattern.size() - 1);
            // The kept bytes are one short of a whole pattern, so no match is met twice.
            buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(keep));
            bufferStart = pos - static_cast<std::int64_t>(keep);
        }
        return -1;
    }

    // The last match that starts in [lo, hi), or -1.
    std::int64_t Last(std::int64_t lo, std::int64_t hi)
    {
        const auto m = static_cast<std::int64_t>(Pattern.size());
        // Pattern and buffer are both walked backwards, so the first hit of the search is the last
        // match. The searcher keeps iterators into `reversed`, which must outlive it.
        const std::vector<std::uint8_t> reversed(Pattern.rbegin(), Pattern.rend());
        const std::boyer_moore_horspool_searcher searcher(reversed.begin(), reversed.end());
        std::vector<std::uint8_t> carry; // the first bytes of the block after this one
        for (std::int64_t end = std::min(Input.Size(), hi - 1 + m); end > lo && !Stopped();) {
            const std::int64_t from = std::max(lo, end - Block);
            std::vector<std::uint8_t> buffer;
            Read(buffer, from, end - from);
            buffer.insert(buffer.end(), carry.begin(), carry.end());
            // With `from` 100, m 3 and the match's last byte at index 6, rend - at is 7 and the
            // position is 100 + 7 - 3 = 104.
            const auto at = std::search(buffer.rbegin(), buffer.rend(), searcher);
            if (at != buffer.rend()) {
                // `at` is the match's last byte, counted from the buffer's end.
                return from + static_cast<std::int64_t>(buffer.rend() - at) - m;
            }
            const auto keep = std::min<std::size_t>(buffer.size(), Pattern.size() - 1);
            carry.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(keep));
            end = from;
        }
        return -1;
    }
};

} // namespace

std::optional<std::vector<std::uint8_t>> PatternBytes(const QString& text, TPatternKind kind)
{
    std::optional<std::vector<std::uint8_t>> bytes;
    switch (kind) {
    case TPatternKind::Hex:
        bytes = HexBytes(text);
        break;
    case TPatternKind::Ascii: {
        std::vector<std::uint8_t> ascii;
        for (const QChar c : text) {
            if (c.unicode() > 0x7F) {
                return std::nullopt;
            }
            ascii.push_back(static_cast<std::uint8_t>(c.unicode()));
        }
        bytes = std::move(ascii);
        break;
    }
    case TPatternKind::Utf8: {
        // toUtf8 would put a replacement character for a lone surrogate, and the search would look
        // for bytes nobody typed.
        if (text.isValidUtf16()) {
            const QByteArray utf8 = text.toUtf8();
            bytes.emplace(utf8.begin(), utf8.end());
        }
        break;
    }
    case TPatternKind::ShiftJis:
        bytes = ShiftJisBytes(text);
        break;
    case TPatternKind::Utf16Le: {
        std::vector<std::uint8_t> utf16;
        for (const QChar c : text) {
            utf16.push_back(static_cast<std::uint8_t>(c.unicode() & 0xFF));
            utf16.push_back(static_cast<std::uint8_t>(c.unicode() >> 8));
        }
        bytes = std::move(utf16);
        break;
    }
    }
    if (bytes && bytes->empty()) {
        return std::nullopt;
    }
    return bytes;
}

TFindHit FindBytes(const TByteSource& input, const std::vector<std::uint8_t>& pattern,
                   std::int64_t from, bool forward, const TStop& stop,
                   const TFindProgress& progress, std::int64_t blockBytes)
{
    const std::int64_t size = input.Size();
    const auto m = static_cast<std::int64_t>(pattern.size());
    // An empty pattern must not reach the scan, where Pattern.size() - 1 would wrap round.
    if (m == 0 || m > size) {
        return {};
    }
    from = std::clamp<std::int64_t>(from, 0, size);
    // A block of 0 bytes would never move the scan on.
    TScan scan{input, pattern, stop, progress, std::max<std::int64_t>(blockBytes, 1)};
    // Two passes overlap by up to m - 1 bytes: size 100, m 4 and `from` 40 read 60 + 43 = 103
    // bytes, within the total of 104.
    scan.Total = size + m;
    TFindHit hit;
    if (forward) {
        hit.Position = scan.First(from, size);
        // The second pass tries only the starts that the first one left out.
        if (hit.Position < 0 && from > 0 && !scan.Stopped()) {
            hit = {scan.First(0, from), true};
        }
    } else {
        hit.Position = scan.Last(0, from);
        if (hit.Position < 0 && from < size && !scan.Stopped()) {
            hit = {scan.Last(from, size), true};
        }
    }
    if (scan.Stopped() || hit.Position < 0) {
        return {};
    }
    return hit;
}
