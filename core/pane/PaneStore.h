// TPaneStore: the text of a dump pane, kept compactly so that files of gigabytes fit.
//
// The text is a list of lines, each followed by a two-character line break (CR LF),
// and then a last row without a break (the tail, usually empty). Lines that came from
// AddDump with 16 bytes are kept as those bytes (one byte of memory per file byte) and
// their text is made on demand; every other line is plain text. Editing a line turns
// just that line into plain text.
//
// A pane that shows a regular file keeps none of its bytes: SetFile hands it the open
// file, and AddFileDumps appends the file's lines, which are read from the file when
// they are needed (see TFileBytes).
//
// Character positions are 64-bit and count every line break as two characters. Line
// i of an untouched dump therefore starts at 50*i.
//
// Colours are kept per line: a line coloured as a whole or by its 16 three-character
// cells in red and blue costs a few bits, and equal neighbours are run-length coded;
// any other colouring of a line falls back to a sorted list of ranges for that line.
//
// The text limit counts characters of the whole text; a line that would pass it is
// refused whole with EOutOfResources "RichEdit での行の挿入エラー".
//
// An edit kept for undo holds the segments and colour runs it took out, never their
// text: taking out every line of a file's dump keeps a few segments.
//
// Not thread-safe; owned by its view.
#pragma once

#include "DumpFormat.h"
#include "TextDocument.h"

#include <cstdint>
#include <memory>

class TFileBytes;

class TPaneStore : public TTextDocument
{
public:
    // Large enough for a dump of 64 GiB (every 16 bytes take 50 characters).
    static constexpr std::int64_t kDefaultTextLimit = std::int64_t{1} << 38;

    TPaneStore();
    ~TPaneStore() override;

    // --- The line list, as a rich-edit control's Lines ---
    // The number of lines: the rows less the last one when it is empty.
    std::int64_t Count() const;
    // Line i without its break; "" for an index out of range (negative too).
    QString Line(std::int64_t i) const;
    // Appends text as a new line followed by a break (a non-empty tail is first ended
    // with a break). Breaks inside text make several lines. Raises EOutOfResources
    // when the text limit would be passed; then nothing changes.
    void Add(const QString& text);
    // Exactly Add(DumpText(bytes, n)), for n from 0 to 16, without making the text.
    void AddDump(const std::uint8_t* bytes, int n);
    // Room in the byte store for up to `lines` full dump lines after the text (`lines`
    // is set to the room given, at least 1): the caller writes their bytes there and
    // appends them with AddDumps. Running out of memory (std::bad_alloc) changes
    // nothing. Only after a line break (an empty last row, as while a file loads):
    // otherwise nullptr, and lines go through AddDump.
    std::uint8_t* DumpRoom(std::int64_t& lines);
    // Exactly `lines` AddDump calls with the 16-byte lines written at DumpRoom's place:
    // when the text limit would be passed, the lines that fit are appended and then
    // EOutOfResources is raised.
    void AddDumps(std::int64_t lines);
    // Dump lines from now on come from this file (only on an empty store); the store
    // keeps it open until Clear.
    void SetFile(std::shared_ptr<TFileBytes> file);
    const std::shared_ptr<TFileBytes>& File() const;
    // Appends the file's next `lines` full dump lines, as AddDumps does with the bytes
    // that DumpRoom gave: when the text limit would be passed, the lines that fit are
    // appended and then EOutOfResources is raised.
    void AddFileDumps(std::int64_t lines);
    // Empties text and colours and lets the file go. The text limit stays.
    void Clear();

    // --- Character positions ---
    std::int64_t TextLength() const;
    // The character position of (row, column), both clamped.
    std::int64_t PositionOfRowColumn(TTextPos p) const;
    // The row and column of a character position, clamped to the text; a position
    // inside a line break maps to the end of that row.
    TTextPos RowColumnOfPosition(std::int64_t position) const;

    // --- Colour ---
    // Sets the colour of the characters from start to start + length, both ends cut
    // to the end of the text (a negative start counts as 0; a non-positive length
    // colours nothing). Colouring line breaks has no visible effect and need not be kept.
    void SetColour(std::int64_t start, std::int64_t length, TColor colour);
    // Colours row `row` by its cells, as SetColour over each of its 16 cells would; only
    // for a row of 48 characters.
    void SetCellMask(std::int64_t row, TCellMask mask);
    // The colour of the character at a position (clDefault for a break or past the end).
    TColor ColourAt(std::int64_t position) const;
    // The first column of row `row` in `colour`, or -1 when the row has none (or is out
    // of range, or the colour is clDefault).
    std::int64_t FirstColumnIn(std::int64_t row, TColor colour) const;

    // --- Typed fast path for comparing ---
    // The 16 bytes of line i when it is an untouched full dump line, else nullptr.
    // Cheap when called for consecutive lines.
    const std::uint8_t* DumpBytes(std::int64_t i) const;
    // The same, and in `lines` how many untouched full dump lines from i on lie one
    // after the other in memory, 16 bytes each (0 with nullptr).
    const std::uint8_t* DumpBytes(std::int64_t i, std::int64_t& lines) const;
    // The bytes of line i when it is one of the last two lines that AddDump made of fewer
    // than 16 bytes (the end of a file: a line of 15 bytes and the empty line after it),
    // its text untouched: copied to `out`, their count; -1 for any other line.
    int ShortDumpBytes(std::int64_t i, std::uint8_t (&out)[kDumpBytesPerLine]) const;
    // The bytes line i was made of, whichever kind of dump line it is (DumpBytes, then
    // ShortDumpBytes): copied to `out`, their count, 16 for a full line; -1 for a line the
    // user typed in and for one whose bytes the file cannot give as loaded.
    int LineBytes(std::int64_t i, std::uint8_t (&out)[kDumpBytesPerLine]) const;
    // How many lines from i on, `most` at most, are the file's own untouched dump lines in
    // their places (line k is bytes 16*k to 16*k + 15 of the file), without reading them.
    std::int64_t FileLineRun(std::int64_t i, std::int64_t most) const;
    // How many dump lines from i on show "??": bytes that the file cannot give as loaded
    // (it changed, or a read failed). 0 when line i is readable or is no dump line.
    std::int64_t UnreadableRun(std::int64_t i) const;

    // --- Text limit ---
    std::int64_t TextLimit() const;
    void SetTextLimit(std::int64_t limit);

    // --- TTextDocument ---
    std::int64_t RowCount() const override;
    QString RowText(std::int64_t row) const override;
    std::int64_t RowLength(std::int64_t row) const override;
    void RowColours(std::int64_t row, std::vector<TColourSpan>& out) const override;
    TTextPos Replace(TTextPos from, TTextPos to, const QString& text) override;
    void ReplaceKept(TTextPos from, TTextPos to, const QString& text, TKeptEdit& kept) override;
    std::unique_ptr<TRowCut> SwapRows(std::int64_t first, std::int64_t count,
                                      std::unique_ptr<TRowCut> cut) override;

    // Bytes of memory held for text and colours, for benchmarks.
    std::int64_t MemoryUsage() const;

private:
    struct TImpl;
    class TCut;

    // Replace, handing the rows taken out to `kept` when it is given.
    TTextPos Edit(TTextPos from, TTextPos to, const QString& text, TKeptEdit* kept);

    // Colours the columns [c0, c1) of a row of len characters.
    void ColourRow(std::int64_t row, std::int64_t len, std::int64_t c0, std::int64_t c1,
                   TColor colour);

    std::unique_ptr<TImpl> FImpl;
};
