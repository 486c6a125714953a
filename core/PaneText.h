// TPaneText: the characters of a dump pane, without colours.
//
// The text is lines, each followed by a two-character break, then a tail row without
// a break. Rows are numbered from 0; the tail is row LineCount(). The lines are kept
// as a list of segments: a dump segment refers to consecutive full dump lines whose 16
// bytes each sit in a pool of fixed 1 MiB blocks, a text segment holds up to a few
// dozen lines as strings. Each segment knows its first line and first character
// (64-bit), so a row or a position is found by a binary search, and the segment of the
// previous lookup is tried first so that walking rows in order costs O(1) each.
//
// The pool only grows until Clear: a dump line that is edited becomes a text line and
// its 16 bytes stay unused in the pool. Not thread-safe.
#pragma once

#include "TextDocument.h"

#include "BytePool.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Called before every new block of dump bytes is taken: a test seam that may throw
// std::bad_alloc to show how running out of memory during a load is handled.
extern std::function<void()> PaneBlockAllocationHook;

class TPaneText
{
public:
    TPaneText();
    ~TPaneText();
    TPaneText(const TPaneText&) = delete;
    TPaneText& operator=(const TPaneText&) = delete;

    // Lines followed by a break (the rows before the tail).
    std::int64_t LineCount() const noexcept { return FLineCount; }
    std::int64_t Length() const noexcept { return FLinesChars + FTail.size(); }
    const QString& Tail() const noexcept { return FTail; }

    // Appends a full dump line of 16 bytes after the lines; the tail stays after it.
    void AppendDump(const std::uint8_t* bytes);
    // Room for full dump lines after the last one taken in the byte pool: up to
    // `lines` (at least 1) are written at the returned place, then appended with
    // AppendDumps. Takes a new block of memory when the last one is full; running out
    // of memory (std::bad_alloc) changes nothing. `lines` is set to the room given.
    std::uint8_t* DumpRoom(std::int64_t& lines);
    // Appends `lines` full dump lines whose bytes were written at DumpRoom's place,
    // as that many AppendDump calls would (no more than the room it gave).
    void AppendDumps(std::int64_t lines);
    // Appends a line of text (which holds no break) after the lines.
    void AppendLine(QString line);
    // Ends the tail with a break: it becomes the last line and the tail is empty.
    void EndTail();

    // Rows are 0 .. LineCount(); callers pass rows in that range.
    QString RowText(std::int64_t row) const;
    std::int64_t RowLength(std::int64_t row) const;
    std::int64_t RowStart(std::int64_t row) const;
    // The row and column of a position from 0 to Length(); a position inside a break
    // gives the end of that row.
    TTextPos PosOf(std::int64_t position) const;

    // The 16 bytes of a line that is an untouched dump line, else nullptr.
    const std::uint8_t* DumpBytes(std::int64_t line) const;
    // How many untouched dump lines follow from `line` on without a text line between
    // (0 when `line` is not one).
    std::int64_t DumpRun(std::int64_t line) const;
    // DumpBytes, and in `lines` how many untouched dump lines from `line` on lie one
    // after the other in memory (16 bytes each), 0 with nullptr.
    const std::uint8_t* DumpBytes(std::int64_t line, std::int64_t& lines) const;

    // Replaces the rows first .. last (inclusive, first <= last) by `rows` (at least
    // one). When last is the tail, the last of `rows` becomes the tail.
    void ReplaceRows(std::int64_t first, std::int64_t last, std::vector<QString> rows);
    void Clear();

    std::int64_t MemoryUsage() const;

private:
    struct TSegment
    {
        std::int64_t FirstLine = 0;
        std::int64_t FirstChar = 0;
        std::int64_t Lines = 0;
        std::int64_t Chars = 0;      // with the breaks
        std::int64_t PoolFirst = -1; // dump segment: pool index of its first line
        std::vector<QString> Text;   // text segment: its lines
        bool IsDump() const noexcept { return PoolFirst >= 0; }
    };

    static constexpr int kBlockShift = 16; // 65536 lines of 16 bytes: 1 MiB a block
    static constexpr std::int64_t kBlockLines = std::int64_t{1} << kBlockShift;
    // Text segments stay short so that finding a line inside one is a short walk.
    static constexpr std::size_t kTextSegmentLines = 64;

    std::size_t SegmentOfLine(std::int64_t line) const;
    std::size_t SegmentOfChar(std::int64_t position) const;
    const std::uint8_t* PoolLine(std::int64_t index) const
    {
        return FPool.Block(static_cast<std::size_t>(index >> kBlockShift)) +
               (index & (kBlockLines - 1)) * 16;
    }
    std::size_t Split(std::int64_t line);
    void ReplaceLines(std::int64_t first, std::int64_t end, std::vector<QString> lines);

    std::vector<TSegment> FSegments;
    TBytePool FPool;
    std::int64_t FPoolLines = 0;
    std::int64_t FLineCount = 0;
    std::int64_t FLinesChars = 0;
    QString FTail;
    mutable std::size_t FCached = 0;
};
