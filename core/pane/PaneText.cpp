/*
 * Stores a pane's lines as a list of segments, followed by a tail without a break. A dump segment
 * only names a range of numbered 16-byte pool lines, whose bytes come from memory blocks or, once
 * a file is set, from the file; a text segment holds a limited number of strings. Segments carry
 * their first line and first character, by which rows and positions are looked up. Edits split
 * segments at the ends of the range, exchange what lies between, join neighbours that fit and
 * renumber what follows. Pool numbers are not reused until Clear, so dump lines taken out can be
 * put back without copying bytes.
 */
#include "PaneText.h"

#include "DumpFormat.h"
#include "MemoryBudget.h"
#include "RangeLookup.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {
// A rough cost of one string besides its characters: the header of its shared data
// and the allocator's bookkeeping.
constexpr std::int64_t kStringOverhead = 32;

std::int64_t LineChars(const QString& s)
{
    return s.size() + 2;
}
} // namespace

TPaneText::TPaneText() = default;
TPaneText::~TPaneText() = default;

void TPaneText::SetFile(std::shared_ptr<TFileBytes> file)
{
    // From here on PoolLine reads pool numbers as places in the file, including those of lines
    // already stored in blocks; hence the text has to be empty.
    FFile = std::move(file);
}

const std::uint8_t* TPaneText::PoolLine(std::int64_t index, std::int64_t& lines) const
{
    if (FFile) {
        std::int64_t count = 0;
        const std::uint8_t* p = FFile->Bytes(index * kDumpBytesPerLine, count);
        // Only whole lines are reported, and none when the file gives no bytes.
        lines = p != nullptr ? count / kDumpBytesPerLine : 0;
        return p;
    }
    lines = kBlockLines - (index & (kBlockLines - 1));
    return FPool.Block(static_cast<std::size_t>(index >> kBlockShift)) +
           (index & (kBlockLines - 1)) * kDumpBytesPerLine;
}

void TPaneText::AppendDump(const std::uint8_t* bytes)
{
    std::int64_t lines = 1;
    std::memcpy(DumpRoom(lines), bytes, kDumpBytesPerLine);
    AppendDumps(1);
}

std::uint8_t* TPaneText::DumpRoom(std::int64_t& lines)
{
    // Everything that can fail comes first, so that running out of memory leaves the
    // text as it was.
    if (FPoolLines == static_cast<std::int64_t>(FPool.BlockCount()) * kBlockLines) {
        if (PaneBlockAllocationHook) {
            PaneBlockAllocationHook();
        }
        // Blocks of a fixed size: a growing array would need twice the memory while it
        // moves.
        FPool.AddBlock();
    }
    const std::int64_t used = FPoolLines & (kBlockLines - 1);
    // Cut to the current block, because the caller writes the lines in one stretch and the next
    // block lies elsewhere in memory.
    lines = std::clamp<std::int64_t>(lines, 1, kBlockLines - used);
    return FPool.Block(FPool.BlockCount() - 1) + used * kDumpBytesPerLine;
}

void TPaneText::AppendDumps(std::int64_t lines)
{
    if (lines <= 0) {
        return;
    }
    if (FSegments.empty() || !FSegments.back().IsDump() ||
        FSegments.back().PoolFirst + FSegments.back().Lines != FPoolLines) {
        TSegment seg;
        seg.FirstLine = FLineCount;
        seg.FirstChar = FLinesChars;
        seg.PoolFirst = FPoolLines;
        FSegments.push_back(std::move(seg));
    }
    TSegment& seg = FSegments.back();
    FPoolLines += lines;
    seg.Lines += lines;
    seg.Chars += lines * kDumpLineStride;
    FLineCount += lines;
    FLinesChars += lines * kDumpLineStride;
}

void TPaneText::AppendLine(QString line)
{
    const std::int64_t chars = LineChars(line);
    // Text segments are kept short because RowStart and RowColumnOfPosition walk through their
    // strings one by one.
    if (FSegments.empty() || FSegments.back().IsDump() ||
        FSegments.back().Text.size() >= kTextSegmentLines) {
        TSegment seg;
        seg.FirstLine = FLineCount;
        seg.FirstChar = FLinesChars;
        seg.Text.reserve(4);
        FSegments.push_back(std::move(seg));
    }
    TSegment& seg = FSegments.back();
    seg.Text.push_back(std::move(line));
    ++seg.Lines;
    seg.Chars += chars;
    ++FLineCount;
    FLinesChars += chars;
}

void TPaneText::EndTail()
{
    // The line takes the number the tail's row had, so the text keeps its row; the new empty tail
    // is the row after it.
    QString tail = std::move(FTail);
    FTail = QString();
    AppendLine(std::move(tail));
}

QString TPaneText::RowText(std::int64_t row) const
{
    // Rows past the end also read as the tail. Negative rows must be kept out by the caller.
    if (row >= FLineCount) {
        return FTail;
    }
    const TSegment& seg = FSegments[SegmentOfLine(row)];
    const std::int64_t offset = row - seg.FirstLine;
    if (seg.IsDump()) {
        std::int64_t lines = 0;
        const std::uint8_t* bytes = PoolLine(seg.PoolFirst + offset, lines);
        return bytes != nullptr ? DumpText(bytes, kDumpBytesPerLine) : UnreadableDumpText();
    }
    return seg.Text[static_cast<std::size_t>(offset)];
}

std::int64_t TPaneText::RowLength(std::int64_t row) const
{
    if (row >= FLineCount) {
        return FTail.size();
    }
    const TSegment& seg = FSegments[SegmentOfLine(row)];
    if (seg.IsDump()) {
        // Known without reading the bytes, so the file is not touched. The text shown for
        // unreadable lines has to be of this length too.
        return kDumpLineChars;
    }
    return seg.Text[static_cast<std::size_t>(row - seg.FirstLine)].size();
}

std::int64_t TPaneText::RowStart(std::int64_t row) const
{
    if (row >= FLineCount) {
        return FLinesChars;
    }
    const TSegment& seg = FSegments[SegmentOfLine(row)];
    const std::int64_t offset = row - seg.FirstLine;
    if (seg.IsDump()) {
        return seg.FirstChar + offset * kDumpLineStride;
    }
    std::int64_t pos = seg.FirstChar;
    for (std::int64_t i = 0; i < offset; ++i) {
        pos += LineChars(seg.Text[static_cast<std::size_t>(i)]);
    }
    return pos;
}

TTextPos TPaneText::RowColumnOfPosition(std::int64_t position) const
{
    if (position >= FLinesChars) {
        return {FLineCount, std::min<std::int64_t>(position - FLinesChars, FTail.size())};
    }
    const TSegment& seg = FSegments[SegmentOfChar(position)];
    std::int64_t offset = position - seg.FirstChar;
    if (seg.IsDump()) {
        return {seg.FirstLine + offset / kDumpLineStride,
                std::min<std::int64_t>(offset % kDumpLineStride, kDumpLineChars)};
    }
    std::int64_t row = seg.FirstLine;
    for (const QString& line : seg.Text) {
        // For lines "AB" and "C", which take 4 and 3 characters with their breaks, offset 5 passes
        // the first and leaves 1: the end of the second line.
        if (offset < LineChars(line)) {
            return {row, std::min<std::int64_t>(offset, line.size())};
        }
        offset -= LineChars(line);
        ++row;
    }
    return {FLineCount, 0}; // not reached: the segment holds the position
}

const std::uint8_t* TPaneText::DumpBytes(std::int64_t line) const
{
    std::int64_t lines = 0;
    return DumpBytes(line, lines);
}

std::int64_t TPaneText::DumpRun(std::int64_t line) const
{
    if (line < 0 || line >= FLineCount) {
        return 0;
    }
    const TSegment& seg = FSegments[SegmentOfLine(line)];
    // Counts up to the segment's end only. A dump segment right after it is left out, so the true
    // run can be longer; SetColour then simply takes another turn of its loop.
    return seg.IsDump() ? seg.FirstLine + seg.Lines - line : 0;
}

const std::uint8_t* TPaneText::DumpBytes(std::int64_t line, std::int64_t& lines) const
{
    lines = 0;
    if (line < 0 || line >= FLineCount) {
        return nullptr;
    }
    const TSegment& seg = FSegments[SegmentOfLine(line)];
    if (!seg.IsDump()) {
        return nullptr;
    }
    const std::int64_t index = seg.PoolFirst + line - seg.FirstLine;
    std::int64_t together = 0;
    const std::uint8_t* bytes = PoolLine(index, together);
    // Ends at the segment or where the stored bytes stop being contiguous, whichever comes first.
    // When the file gives no bytes, `together` is 0 and so is the result.
    lines = std::min(seg.FirstLine + seg.Lines - line, together);
    return bytes;
}

std::int64_t TPaneText::FileLineRun(std::int64_t line, std::int64_t most) const
{
    if (!FFile || line < 0 || line >= FLineCount || most <= 0) {
        return 0;
    }
    std::int64_t end = line;
    for (std::size_t k = SegmentOfLine(line); k < FSegments.size() && end - line < most; ++k) {
        const TSegment& seg = FSegments[k];
        if (!seg.IsDump() || seg.PoolFirst != seg.FirstLine) {
            break;
        }
        end = seg.FirstLine + seg.Lines;
    }
    // The last segment may reach beyond `most`.
    return std::min(end - line, most);
}

std::int64_t TPaneText::UnreadableRun(std::int64_t line) const
{
    if (!FFile || line < 0 || line >= FLineCount) {
        return 0;
    }
    const TSegment& seg = FSegments[SegmentOfLine(line)];
    if (!seg.IsDump()) {
        return 0;
    }
    std::int64_t count = 0;
    const std::int64_t pos = (seg.PoolFirst + line - seg.FirstLine) * kDumpBytesPerLine;
    if (FFile->Bytes(pos, count) != nullptr) {
        return 0;
    }
    // A count below one line still stands for one, since this line could not be read; the upper
    // bound keeps the run inside the segment.
    return std::clamp<std::int64_t>(count / kDumpBytesPerLine, 1, seg.FirstLine + seg.Lines - line);
}

TPaneText::TRows TPaneText::ReplaceRows(std::int64_t first, std::int64_t last,
                                        std::vector<QString> rows)
{
    TRows in;
    // The range includes the tail, so the last new row becomes the tail and gets no break. `rows`
    // must not be empty here.
    if (last >= FLineCount) {
        in.HasTail = true;
        in.Tail = std::move(rows.back());
        rows.pop_back();
    }
    for (QString& line : rows) {
        if (in.Lines.empty() || in.Lines.back().Text.size() >= kTextSegmentLines) {
            in.Lines.emplace_back();
        }
        // The length is added before the string is moved away. The segments' first line and
        // character stay unset, as ReplaceLines numbers them.
        in.Lines.back().Chars += LineChars(line);
        in.Lines.back().Text.push_back(std::move(line));
        ++in.Lines.back().Lines;
    }
    return SwapRows(first, last, std::move(in));
}

TPaneText::TRows TPaneText::SwapRows(std::int64_t first, std::int64_t last, TRows rows)
{
    TRows out;
    // `end` is exclusive. When the range includes the tail it stops at FLineCount, since the tail
    // is exchanged on its own and is in no segment; for an edit in the tail alone the line range
    // is empty.
    std::int64_t end = last + 1;
    if (last >= FLineCount) {
        out.HasTail = true;
        out.Tail = std::exchange(FTail, std::move(rows.Tail));
        end = FLineCount;
    }
    out.Lines = ReplaceLines(first, end, std::move(rows.Lines));
    return out;
}

std::int64_t TPaneText::TRows::Count() const
{
    std::int64_t n = HasTail ? 1 : 0;
    for (const TSegment& seg : Lines) {
        n += seg.Lines;
    }
    return n;
}

std::int64_t TPaneText::TRows::MemoryUsage() const
{
    return SegmentsMemory(Lines) + (HasTail ? Tail.capacity() * 2 + kStringOverhead : 0);
}

void TPaneText::Clear()
{
    // The swap gives the list's memory back, which clear() would not have to do.
    std::vector<TSegment>().swap(FSegments);
    FPool.Clear();
    FFile.reset();
    // Pool numbers start over here, so rows cut out before must not be put back afterwards: their
    // dump segments would name other bytes.
    FPoolLines = 0;
    FLineCount = 0;
    FLinesChars = 0;
    FTail = QString();
    FCached = 0;
}

std::int64_t TPaneText::MemoryUsage() const
{
    return FPool.MemoryUsage() + SegmentsMemory(FSegments) + FTail.capacity() * 2 + kStringOverhead;
}

std::int64_t TPaneText::SegmentsMemory(const std::vector<TSegment>& segments)
{
    auto bytes = static_cast<std::int64_t>(segments.capacity() * sizeof(TSegment));
    for (const TSegment& seg : segments) {
        bytes += static_cast<std::int64_t>(seg.Text.capacity() * sizeof(QString));
        for (const QString& s : seg.Text) {
            bytes += s.capacity() * 2 + kStringOverhead;
        }
    }
    return bytes;
}

std::size_t TPaneText::SegmentOfLine(std::int64_t line) const
{
    // Works because segments follow one another without gaps, in lines as in characters. `line`
    // must be below FLineCount; the tail has no segment.
    return FindCovering<&TSegment::FirstLine, &TSegment::Lines>(FSegments, line, FCached);
}

std::size_t TPaneText::SegmentOfChar(std::int64_t position) const
{
    return FindCovering<&TSegment::FirstChar, &TSegment::Chars>(FSegments, position, FCached);
}

std::size_t TPaneText::Split(std::int64_t line)
{
    if (line >= FLineCount) {
        return FSegments.size();
    }
    const std::size_t k = SegmentOfLine(line);
    TSegment& seg = FSegments[k];
    const std::int64_t offset = line - seg.FirstLine;
    if (offset == 0) {
        return k;
    }
    TSegment rest;
    rest.FirstLine = line;
    rest.Lines = seg.Lines - offset;
    if (seg.IsDump()) {
        rest.PoolFirst = seg.PoolFirst + offset;
        rest.Chars = rest.Lines * kDumpLineStride;
    } else {
        const auto from = seg.Text.begin() + offset;
        rest.Text.assign(std::make_move_iterator(from), std::make_move_iterator(seg.Text.end()));
        seg.Text.erase(from, seg.Text.end());
        for (const QString& s : rest.Text) {
            rest.Chars += LineChars(s);
        }
    }
    // The rest's first character depends on the shortened Chars, so that comes first. The insert
    // comes last because it may move the segments and leave `seg` dangling.
    seg.Lines = offset;
    seg.Chars -= rest.Chars;
    rest.FirstChar = seg.FirstChar + seg.Chars;
    FSegments.insert(FSegments.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(rest));
    return k + 1;
}

std::vector<TPaneText::TSegment> TPaneText::ReplaceLines(std::int64_t first, std::int64_t end,
                                                         std::vector<TSegment> lines)
{
    // The lower end is split first: splitting at `end` then inserts only behind `from`, which
    // stays valid. The other way round, `to` could be off by one.
    const std::size_t from = Split(first);
    const std::size_t to = Split(end);
    const auto at = FSegments.begin() + static_cast<std::ptrdiff_t>(from);
    std::vector<TSegment> removed(
        std::make_move_iterator(at),
        std::make_move_iterator(FSegments.begin() + static_cast<std::ptrdiff_t>(to)));
    FSegments.erase(at, FSegments.begin() + static_cast<std::ptrdiff_t>(to));
    // The position is worked out again, as the erase has made `at` invalid.
    FSegments.insert(FSegments.begin() + static_cast<std::ptrdiff_t>(from),
                     std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    // Join segments that now meet, so that repeated edits in one place do not leave a
    // trail of one-line segments, and a dump line put back joins its neighbours again.
    JoinAt(from + lines.size());
    // Joined after the upper seam, because a join here removes a segment and would shift that
    // seam's index.
    JoinAt(from);

    // The segment before the change is the earliest that a split or join can have resized. Its own
    // start is still right, so numbering can resume from it.
    const std::size_t moved = from > 0 ? from - 1 : 0;
    FLineCount = RenumberFrom<&TSegment::FirstLine, &TSegment::Lines>(FSegments, moved);
    FLinesChars = RenumberFrom<&TSegment::FirstChar, &TSegment::Chars>(FSegments, moved);
    // The old index may now lie past the end of the list.
    FCached = 0;
    return removed;
}

void TPaneText::JoinAt(std::size_t k)
{
    if (k == 0 || k >= FSegments.size()) {
        return;
    }
    TSegment& a = FSegments[k - 1];
    TSegment& b = FSegments[k];
    if (a.IsDump() != b.IsDump()) {
        return;
    }
    if (a.IsDump() ? a.PoolFirst + a.Lines != b.PoolFirst
                   : a.Text.size() + b.Text.size() > kTextSegmentLines) {
        return;
    }
    // Dump segments hold no strings, so for them this adds nothing and the larger line count alone
    // extends the range.
    a.Text.insert(a.Text.end(), std::make_move_iterator(b.Text.begin()),
                  std::make_move_iterator(b.Text.end()));
    a.Lines += b.Lines;
    a.Chars += b.Chars;
    FSegments.erase(FSegments.begin() + static_cast<std::ptrdiff_t>(k));
}
