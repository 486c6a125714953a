// ByteFind: what the find looks for and where it finds it. A pattern is typed as
// hexadecimal bytes ("4D 5A 90", blanks optional) or as text in one of the encodings a
// file may hold it in; the search reads the bytes by blocks of 1 MiB through a reader of
// its own (TByteSource), keeping the last bytes of each block before the next so that a
// match across the edge of two blocks is found, and goes round the end (or the start)
// once when nothing lies ahead.
//
// No window and no pane: the find dialog runs it on a worker thread and hears its
// progress; a set stop flag ends it within a block.
#pragma once

#include "ByteSource.h"
#include "Stop.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

enum class TPatternKind
{
    Hex,
    Ascii,
    Utf8,
    ShiftJis,
    Utf16Le
};

// The bytes a typed pattern stands for, or nothing when the text is none of that kind
// (odd or non-hexadecimal digits; a character the encoding does not hold; empty).
std::optional<std::vector<std::uint8_t>> PatternBytes(const QString& text, TPatternKind kind);

struct TFindHit
{
    std::int64_t Position = -1; // of the match's first byte; -1 when there is none
    bool Wrapped = false;       // found only by going round the end (or the start)
};

// Reads at a time; a match across two reads is found all the same.
constexpr std::int64_t kFindBlockBytes = std::int64_t{1} << 20;

using TFindProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// The first match starting at `from` or after it (forward), or the last one starting
// before `from` (backward); when there is none that way, the one nearest the other end
// (Wrapped). Position -1 when the input holds none, or when `stop` was set (then
// Stopped() of the flag tells). Exceptions of the reader go on to the caller.
TFindHit FindBytes(const TByteSource& input, const std::vector<std::uint8_t>& pattern,
                   std::int64_t from, bool forward, const TStop& stop,
                   const TFindProgress& progress = nullptr,
                   std::int64_t blockBytes = kFindBlockBytes);
