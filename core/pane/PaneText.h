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
// A pane that shows a regular file keeps no bytes at all: its dump lines are the file's
// lines, read from the file (TFileBytes) when they are needed, and the pool stays empty.
// Bytes that the file no longer holds as loaded show as cells of "??", which no byte
// gives, and are no untouched dump line for the comparison.
//
// The pool only grows until Clear: a dump line that is edited becomes a text line and
// its 16 bytes stay unused in the pool. Not thread-safe.
#pragma once

#include "TextDocument.h"

#include "BytePool.h"
#include "FileBytes.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TPaneText
{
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

public:
    // Whole rows taken out of the text, as its own segments: lines with their breaks,
    // then the tail when the rows reached the end. Dump lines still refer to the pool or
    // the file, so the rows can go back in until Clear.
    struct TRows
    {
        std::vector<TSegment> Lines;
        bool HasTail = false;
        QString Tail;

        std::int64_t Count() const;
        std::int64_t MemoryUsage() const;
    };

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
    // as that many AppendDump calls would (no more than the room it gave); with a file,
    // the file's next `lines` lines, which its load has read.
    void AppendDumps(std::int64_t lines);
    // From now on dump lines are the lines of this file, by position: line k of the
    // file's dump is its bytes 16*k to 16*k + 15. Only while no dump line is kept.
    void SetFile(std::shared_ptr<TFileBytes> file);
    const std::shared_ptr<TFileBytes>& File() const noexcept { return FFile; }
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
    TTextPos RowColumnOfPosition(std::int64_t position) const;

    // The 16 bytes of a line that is an untouched dump line, else nullptr.
    const std::uint8_t* DumpBytes(std::int64_t line) const;
    // How many untouched dump lines follow from `line` on without a text line between
    // (0 when `line` is not one).
    std::int64_t DumpRun(std::int64_t line) const;
    // DumpBytes, and in `lines` how many untouched dump lines from `line` on lie one
    // after the other in memory (16 bytes each), 0 with nullptr.
    const std::uint8_t* DumpBytes(std::int64_t line, std::int64_t& lines) const;
    // How many lines from `line` on, `most` at most, are the file's own untouched dump
    // lines in their places (line k of the text is line k of the file's dump), read or
    // not: 0 without a file.
    std::int64_t FileLineRun(std::int64_t line, std::int64_t most) const;
    // How many dump lines from `line` on the file cannot give as loaded (they show "??"):
    // 0 when `line` is readable, or is no dump line.
    std::int64_t UnreadableRun(std::int64_t line) const;

    // Replaces the rows first .. last (inclusive, first <= last) by `rows` (at least
    // one). When last is the tail, the last of `rows` becomes the tail. Returns the rows
    // taken out.
    TRows ReplaceRows(std::int64_t first, std::int64_t last, std::vector<QString> rows);
    // The same with rows that were taken out before: they must hold a tail exactly when
    // last is the tail.
    TRows SwapRows(std::int64_t first, std::int64_t last, TRows rows);
    void Clear();

    std::int64_t MemoryUsage() const;

private:
    static constexpr int kBlockShift = 16; // 65536 lines of 16 bytes: 1 MiB a block
    static constexpr std::int64_t kBlockLines = std::int64_t{1} << kBlockShift;
    // Text segments stay short so that finding a line inside one is a short walk.
    static constexpr std::size_t kTextSegmentLines = 64;

    std::size_t SegmentOfLine(std::int64_t line) const;
    std::size_t SegmentOfChar(std::int64_t position) const;
    // Dump line `index` and, in `lines`, how many after it lie with it in memory;
    // nullptr when the file no longer holds it as loaded.
    const std::uint8_t* PoolLine(std::int64_t index, std::int64_t& lines) const;
    std::size_t Split(std::int64_t line);
    // Replaces lines [first, end) by `lines` and returns the segments taken out.
    std::vector<TSegment> ReplaceLines(std::int64_t first, std::int64_t end,
                                       std::vector<TSegment> lines);
    // Joins segment k to the one before it where they continue each other.
    void JoinAt(std::size_t k);
    static std::int64_t SegmentsMemory(const std::vector<TSegment>& segments);

    std::vector<TSegment> FSegments;
    TBytePool FPool;
    std::shared_ptr<TFileBytes> FFile;
    std::int64_t FPoolLines = 0;
    std::int64_t FLineCount = 0;
    std::int64_t FLinesChars = 0;
    QString FTail;
    mutable std::size_t FCached = 0;
};
