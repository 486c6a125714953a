// Content-defined chunks: the aligner's anchor candidates.
//
// A chunk ends where a rolling hash of the last 64 bytes has its top Bits bits zero, at
// least Min and at most Max bytes after its start. Because the cut depends only on the
// bytes around it, an insertion or a deletion moves the cuts with the data, and the
// chunks after it are found again on the other side. Data without cut points (a long run
// of one byte value) is cut every Max bytes.
//
// Each chunk becomes one 16-byte entry: a 64-bit hash of its bytes, and its position and
// length packed into one word (position below 2^48, length at most 65,536).
#pragma once

#include "AlignPace.h"
#include "AlignWindow.h"

#include <cstdint>
#include <vector>

struct TChunkParams
{
    int Bits = 12;            // expected distance between cut points: 2^Bits past Min
    std::int64_t Min = 2048;  // at least 64: the rolling hash needs its whole window
    std::int64_t Max = 32768; // at most kMaxChunk
};

struct TChunkEntry
{
    std::uint64_t Hash;
    std::uint64_t PosLen;
};
static_assert(sizeof(TChunkEntry) == 16);

inline constexpr std::int64_t kMaxChunk = std::int64_t{1} << 16;
inline constexpr std::int64_t kMaxChunkPos = std::int64_t{1} << 48;

inline std::uint64_t PackPosLen(std::int64_t pos, std::int64_t len)
{
    return (static_cast<std::uint64_t>(pos) << 16) | static_cast<std::uint64_t>(len - 1);
}
inline std::int64_t PackedPos(std::uint64_t posLen)
{
    return static_cast<std::int64_t>(posLen >> 16);
}
inline std::int64_t PackedLen(std::uint64_t posLen)
{
    return static_cast<std::int64_t>(posLen & 0xFFFF) + 1;
}

// The length of the chunk that starts at p, given n bytes there (n <= Max unless the
// data goes on: a chunk never passes Max).
std::int64_t ChunkLength(const std::uint8_t* p, std::int64_t n, const TChunkParams& params);

// A 64-bit hash of n bytes.
std::uint64_t HashBytes(const std::uint8_t* p, std::int64_t n);

// Cuts [from, to) of the window's input into chunks and appends their entries to `out`;
// pace.Work counts the bytes. `to` must lie below kMaxChunkPos.
void CutChunks(TAlignWindow& window, std::int64_t from, std::int64_t to, const TChunkParams& params,
               std::vector<TChunkEntry>& out, TAlignPace& pace);
