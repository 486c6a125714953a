// The find's patterns (hexadecimal and the text encodings) and its search by blocks, held
// against std::search on seeded data: matches across block edges, both directions, the
// way round the end and the start, and a stop.
#include "ByteFind.h"
#include "RandomPick.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// Takes ints so that callers can write hexadecimal literals in braces without casts; each one is
// cut down to a byte here.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> list)
{
    std::vector<std::uint8_t> out;
    for (const int b : list) {
        out.push_back(static_cast<std::uint8_t>(b));
    }
    return out;
}

TEST(FindPattern, TypedTextBecomesTheBytesOfItsKindOrNothing)
{
    using B = std::optional<std::vector<std::uint8_t>>;
    const struct
    {
        const char* Text;
        TPatternKind Kind;
        // The optional tells a refusal from a result: text that makes no pattern, the empty text
        // included, must give nullopt and not an empty vector.
        B Expected;
    } cases[] = {
        {"4D 5A 90", TPatternKind::Hex, Bytes({0x4D, 0x5A, 0x90})},
        {"4d5a90", TPatternKind::Hex, Bytes({0x4D, 0x5A, 0x90})},
        {"  ff 00 ", TPatternKind::Hex, Bytes({0xFF, 0x00})},
        {"4D 5", TPatternKind::Hex, std::nullopt}, // half a byte
        {"4 D", TPatternKind::Hex, std::nullopt},  // a blank inside a byte
        {"4G", TPatternKind::Hex, std::nullopt},
        {"0x4D", TPatternKind::Hex, std::nullopt},
        {"", TPatternKind::Hex, std::nullopt},
        {"MZ", TPatternKind::Ascii, Bytes({0x4D, 0x5A})},
        {"あ", TPatternKind::Ascii, std::nullopt},
        {"aあ", TPatternKind::Utf8, Bytes({0x61, 0xE3, 0x81, 0x82})},
        {"aあｱ", TPatternKind::ShiftJis, Bytes({0x61, 0x82, 0xA0, 0xB1})},
        {"\xF0\x9F\x98\x80", TPatternKind::ShiftJis, std::nullopt}, // no such character
        {"Aあ", TPatternKind::Utf16Le, Bytes({0x41, 0x00, 0x42, 0x30})},
        {"", TPatternKind::Utf8, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PatternBytes(QString::fromUtf8(c.Text), c.Kind), c.Expected) << c.Text;
    }
}

// What the find must give, the plain way.
TFindHit Model(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& pattern,
               std::int64_t from, bool forward)
{
    // Gathers the starts in ascending order, which the binary searches below rely on.
    std::vector<std::int64_t> starts;
    for (auto at = data.begin();;) {
        at = std::search(at, data.end(), pattern.begin(), pattern.end());
        if (at == data.end()) {
            break;
        }
        starts.push_back(at - data.begin());
        // Steps on by one byte, not by the pattern's length, so that overlapping matches count
        // too: 00 00 in 00 00 00 starts at 0 and at 1.
        ++at;
    }
    if (starts.empty()) {
        return {};
    }
    // Forward takes the first start at or after from, backward the last one strictly before it.
    // With starts 3 and 10, forward from 3 gives 3 and from 11 wraps to 3; backward from 10 gives
    // 3 and from 3 wraps to 10.
    if (forward) {
        const auto ahead = std::lower_bound(starts.begin(), starts.end(), from);
        return ahead != starts.end() ? TFindHit{*ahead, false} : TFindHit{starts.front(), true};
    }
    const auto behind = std::lower_bound(starts.begin(), starts.end(), from);
    return behind != starts.begin() ? TFindHit{*(behind - 1), false}
                                    : TFindHit{starts.back(), true};
}

TEST(FindBytes, FindsWhatStdSearchFindsAcrossBlockEdgesBothWaysAndRound)
{
    const TStop go;
    const struct
    {
        std::int64_t Size;
        // The block size handed to FindBytes. With 1, each byte of a pattern lies in a block of
        // its own; with 7, a pattern of 8 bytes cannot fit into one block.
        std::int64_t Block;
        int Alphabet; // few letters: many matches, many of them across edges
        unsigned Seed;
    } cases[] = {
        {3 * kFindBlockBytes + 123, kFindBlockBytes, 256, 1},
        {2 * kFindBlockBytes + 5, kFindBlockBytes, 4, 2},
        {5000, 7, 3, 3},
        {600, 1, 2, 4},
        {257, 64, 5, 5},
    };
    for (const auto& c : cases) {
        std::mt19937 rng(c.Seed);
        const auto pick = RandomPick(rng);
        std::vector<std::uint8_t> data(static_cast<std::size_t>(c.Size));
        for (std::uint8_t& b : data) {
            b = static_cast<std::uint8_t>(pick(0, c.Alphabet - 1));
        }
        // A pattern across each block edge, to be sure there is one there.
        const std::vector<std::uint8_t> edge = Bytes({0xE1, 0xE2, 0xE3, 0xE4, 0xE5});
        // Each copy starts two bytes before an edge and ends three bytes after it: for blocks of 7
        // the first covers 5 to 9, the next 26 to 30. A block of 1 would give -1 as the start,
        // hence the lower limit of 0.
        for (std::int64_t at = std::max<std::int64_t>(c.Block - 2, 0); at + 5 <= c.Size;
             at += c.Block * 3) {
            std::copy(edge.begin(), edge.end(), data.begin() + at);
        }
        const TMemoryByteSource input(data);
        for (int round = 0; round < 40; ++round) {
            std::vector<std::uint8_t> pattern;
            if (round % 4 == 0) {
                pattern = edge;
            } else if (round % 4 == 1) {
                pattern = Bytes({0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA}); // never there
            } else {
                // Starting no later than 8 bytes before the end, even the longest cut of 8 bytes
                // stays inside the data.
                const std::int64_t at = pick(0, c.Size - 8);
                pattern.assign(data.begin() + at, data.begin() + at + pick(1, 8));
            }
            const std::int64_t from = pick(0, c.Size);
            // Backward falls on the odd rounds that 3 does not divide, such as 1, 5 and 7:
            // thirteen of the forty.
            const bool forward = round % 2 == 0 || round % 3 == 0;
            const TFindHit hit = FindBytes(input, pattern, from, forward, go, nullptr, c.Block);
            const TFindHit expected = Model(data, pattern, from, forward);
            EXPECT_EQ(hit.Position, expected.Position)
                << "seed " << c.Seed << " round " << round << " from " << from
                << (forward ? " forward" : " backward");
            EXPECT_EQ(hit.Wrapped, expected.Wrapped) << "seed " << c.Seed << " round " << round;
        }
    }
}

TEST(FindBytes, AStopEndsItWithoutAMatchAndProgressCoversTheInput)
{
    std::vector<std::uint8_t> data(static_cast<std::size_t>(3 * kFindBlockBytes), 0);
    // The only 1 is the last byte, so the pair 0, 1 matches at size - 2 alone and the search has
    // to read all three blocks to get there.
    data.back() = 1;
    const TMemoryByteSource input(data);
    TStop stop;
    std::int64_t last = 0;
    std::int64_t total = 0;
    int calls = 0;
    const TFindHit hit =
        FindBytes(input, Bytes({0, 1}), 0, true, stop, [&](std::int64_t done, std::int64_t all) {
            EXPECT_GE(done, last);
            last = done;
            total = all;
            ++calls;
        });
    EXPECT_EQ(hit.Position, static_cast<std::int64_t>(data.size()) - 2);
    EXPECT_GE(calls, 3) << "a report a block";
    EXPECT_LE(last, total);

    // The request comes before the call and the match is still in the data, so -1 can only come
    // from the stop.
    stop.Request();
    EXPECT_EQ(FindBytes(input, Bytes({0, 1}), 0, true, stop).Position, -1);
    // Nothing to find: a pattern longer than the input, or empty.
    stop.Clear();
    // The three bytes given are zeros like the pattern's, so they agree with it as far as they go;
    // that must not count as a match.
    EXPECT_EQ(
        FindBytes(TMemoryByteSource(std::span(data).first(3)), Bytes({0, 0, 0, 0}), 0, true, stop)
            .Position,
        -1);
}

} // namespace
