/*
 * Keeps a pane's text together with the colours of its characters and turns edits, appended dump
 * lines and colour ranges into changes of both. Text and colours are two separate stores joined
 * only by row number, so whatever removes or replaces rows in one must do the same in the other.
 * Positions count a row's break as two characters, and the text limit is measured in the same
 * unit. Appending goes through Add, AddDump or the pair DumpRoom and AddDumps, and typed edits
 * through Replace. Colouring goes through SetColor, which sets whole runs of dump lines at once
 * where it can and otherwise hands single rows to ColourRow.
 */
#include "PaneStore.h"

#include "DumpFormat.h"
#include "Exception.h"
#include "LineColours.h"
#include "PaneText.h"

#include <algorithm>
#include <utility>

struct TPaneStore::TImpl
{
    TPaneText Text;
    TLineColours Colours;
    // Counted in characters with two for a break. It bounds growth only: text already longer than
    // a lowered limit stays.
    std::int64_t Limit = kDefaultTextLimit;
};

namespace {

// Appending reports a full pane through this exception, whereas Replace turns an edit down by
// returning its start.
[[noreturn]] void ThrowTextLimit()
{
    throw EOutOfResources(QStringLiteral("RichEdit での行の挿入エラー"));
}

// The pieces of text between its breaks ("\r\n", "\n" or "\r"): n breaks give n + 1
// pieces.
std::vector<QString> SplitBreaks(const QString& text)
{
    std::vector<QString> pieces;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        pieces.push_back(text.mid(start, i - start));
        // Skips the second half of a "\r\n" pair, so "a\r\nb" gives two pieces and not an empty
        // third one between them.
        if (c == u'\r' && i + 1 < n && text.at(i + 1).unicode() == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    // Pushed even when empty, so the result has at least one piece. Replace depends on that when
    // it takes front() and back().
    pieces.push_back(text.mid(start));
    return pieces;
}

// Characters that the pieces take as lines: each piece and a break between pieces.
std::int64_t PiecesChars(const std::vector<QString>& pieces)
{
    // A break costs two characters whatever it was in the source: "a\nb" counts as 1 + 2 + 1 = 4.
    std::int64_t chars = 2 * (static_cast<std::int64_t>(pieces.size()) - 1);
    for (const QString& p : pieces) {
        chars += p.size();
    }
    return chars;
}

// Appends a span, joining it to the last one when they meet in the same colour.
void PushSpan(std::vector<TColourSpan>& spans, TColourSpan s)
{
    // Callers cut spans by plain subtraction and rely on this test to drop a part that comes out
    // empty or negative.
    if (s.Length <= 0) {
        return;
    }
    if (!spans.empty() && spans.back().Color == s.Color &&
        spans.back().Start + spans.back().Length == s.Start) {
        spans.back().Length += s.Length;
    } else {
        spans.push_back(s);
    }
}

// Gives the columns [c0, c1) of a row's spans the colour `color` (clDefault removes
// any colour there).
void Paint(std::vector<TColourSpan>& spans, std::int64_t c0, std::int64_t c1, TColor color)
{
    // Expects spans in column order without overlap, and leaves them so. Painting [3, 5) blue over
    // a red [0, 10) gives red [0, 3), blue [3, 5) and red [5, 10).
    std::vector<TColourSpan> out;
    out.reserve(spans.size() + 2);
    bool placed = false;
    auto place = [&] {
        // Set for clDefault too, where nothing is pushed: the gap left in the list is what removes
        // the colour.
        placed = true;
        if (color != clDefault) {
            PushSpan(out, {c0, c1 - c0, color});
        }
    };
    for (const TColourSpan& s : spans) {
        const std::int64_t end = s.Start + s.Length;
        if (end <= c0) {
            PushSpan(out, s);
            continue;
        }
        if (s.Start >= c1) {
            if (!placed) {
                place();
            }
            PushSpan(out, s);
            continue;
        }
        // The span overlaps the painted range: what sticks out to the left is pushed first, then
        // the new colour once, then what sticks out to the right, which keeps the list in column
        // order.
        PushSpan(out, {s.Start, c0 - s.Start, s.Color});
        if (!placed) {
            place();
        }
        PushSpan(out, {c1, end - c1, s.Color});
    }
    if (!placed) {
        place();
    }
    spans = std::move(out);
}

// The cell mask that colours a whole dump line, or false for a colour a mask cannot say.
bool WholeLineMask(TColor color, std::uint32_t& mask)
{
    if (color == clRed) {
        mask = TLineColours::kRedBits;
    } else if (color == clBlue) {
        mask = TLineColours::kBlueBits;
    } else if (color == clDefault) {
        mask = 0;
    } else {
        return false;
    }
    return true;
}

} // namespace

TPaneStore::TPaneStore() : FImpl(std::make_unique<TImpl>()) {}

TPaneStore::~TPaneStore() = default;

std::int64_t TPaneStore::Count() const
{
    // The tail counts as a line only when it holds text, while RowCount() includes it even when
    // empty.
    return FImpl->Text.LineCount() + (FImpl->Text.Tail().isEmpty() ? 0 : 1);
}

QString TPaneStore::Line(std::int64_t i) const
{
    if (i < 0 || i >= Count()) {
        return QString();
    }
    return FImpl->Text.RowText(i);
}

void TPaneStore::Add(const QString& text)
{
    TPaneText& t = FImpl->Text;
    std::vector<QString> pieces = SplitBreaks(text);
    // Every piece becomes a line with its break, and a non-empty tail gets one first.
    std::int64_t added = PiecesChars(pieces) + 2;
    if (!t.Tail().isEmpty()) {
        added += 2;
    }
    // The whole addition is checked before the tail is ended or a piece is appended, so a refusal
    // leaves the text as it was. The right side is negative when the text is over a lowered limit,
    // which refuses too.
    if (added > FImpl->Limit - t.Length()) {
        ThrowTextLimit();
    }
    if (!t.Tail().isEmpty()) {
        t.EndTail();
    }
    for (QString& p : pieces) {
        t.AppendLine(std::move(p));
    }
    Touch();
}

void TPaneStore::AddDump(const std::uint8_t* bytes, int n)
{
    TPaneText& t = FImpl->Text;
    // Only a full line that starts on an empty tail can be kept as bytes; after typed text it
    // would have to share the flow of Add, which ends the tail first.
    if (n == kDumpBytesPerLine && t.Tail().isEmpty()) {
        if (kDumpLineStride > FImpl->Limit - t.Length()) {
            ThrowTextLimit();
        }
        t.AppendDump(bytes);
        Touch();
        return;
    }
    // The end of a file, or a line after text that the user typed: rare enough to go
    // through the text.
    Add(DumpText(bytes, std::clamp(n, 0, kDumpBytesPerLine)));
}

std::uint8_t* TPaneStore::DumpRoom(std::int64_t& lines)
{
    // AddDumps does not look at the tail itself, so offering no room here is what sends the caller
    // another way while typed text is pending.
    if (!FImpl->Text.Tail().isEmpty()) {
        lines = 0;
        return nullptr;
    }
    return FImpl->Text.DumpRoom(lines);
}

void TPaneStore::AddDumps(std::int64_t lines)
{
    TPaneText& t = FImpl->Text;
    const std::int64_t room = std::max<std::int64_t>(FImpl->Limit - t.Length(), 0);
    // Unlike Add, this keeps what fits: with room for 3 lines and 5 offered, 3 are appended and
    // the exception follows. Touch() comes before the throw because the text has changed by then.
    const std::int64_t fit = std::min(lines, room / kDumpLineStride);
    t.AppendDumps(fit);
    Touch();
    if (fit < lines) {
        ThrowTextLimit();
    }
}

void TPaneStore::Clear()
{
    FImpl->Text.Clear();
    FImpl->Colours.Clear();
    Touch();
}

std::int64_t TPaneStore::TextLength() const
{
    return FImpl->Text.Length();
}

std::int64_t TPaneStore::PositionOf(TTextPos p) const
{
    p = Clamp(p);
    return FImpl->Text.RowStart(p.Row) + p.Column;
}

TTextPos TPaneStore::PosOf(std::int64_t position) const
{
    return FImpl->Text.PosOf(std::clamp<std::int64_t>(position, 0, TextLength()));
}

void TPaneStore::SetColor(std::int64_t start, std::int64_t length, TColor color)
{
    const TPaneText& t = FImpl->Text;
    TLineColours& colours = FImpl->Colours;
    const std::int64_t total = t.Length();
    start = std::max<std::int64_t>(start, 0);
    if (length <= 0 || start >= total) {
        return;
    }
    // Compares with the characters left instead of adding first, so a huge length cannot overflow
    // start + length.
    const std::int64_t end = length > total - start ? total : start + length;
    std::uint32_t wholeMask = 0;
    const bool maskable = WholeLineMask(color, wholeMask);

    std::int64_t row = t.PosOf(start).Row;
    std::int64_t rowStart = t.RowStart(row);
    while (row <= t.LineCount() && rowStart < end) {
        const std::int64_t len = t.RowLength(row);
        const std::int64_t c0 = std::max<std::int64_t>(start - rowStart, 0);
        // Cut at the row's length, so the break takes no colour; a range that covers only the
        // break leaves c0 >= c1 and the row is skipped.
        const std::int64_t c1 = std::min(end - rowStart, len);
        if (c0 < c1 && c0 == 0 && c1 == kDumpLineChars && maskable) {
            // A range over many whole dump lines sets them all at once.
            const std::int64_t whole =
                std::min(t.DumpRun(row), (end - rowStart - kDumpLineChars) / kDumpLineStride + 1);
            // The count above needs no break after the last line: a range ending exactly with the
            // text of the third line gives 2 + 1 = 3, and one character less gives 2. A single
            // line gains nothing here and goes to ColourRow.
            if (whole > 1) {
                colours.SetMasks(row, whole, wholeMask);
                row += whole;
                rowStart += whole * kDumpLineStride;
                continue;
            }
        }
        if (c0 < c1) {
            ColourRow(row, len, c0, c1, color);
        }
        // Steps over the row's text and the two characters of its break.
        rowStart += len + 2;
        ++row;
    }
    Touch();
}

void TPaneStore::ColourRow(std::int64_t row, std::int64_t len, std::int64_t c0, std::int64_t c1,
                           TColor color)
{
    TLineColours& colours = FImpl->Colours;
    std::uint32_t mask = 0;
    // A mask can only say whole cells, so the range must start on a cell and end on one, or at the
    // end of the row, where the last cell may be narrower.
    const bool cells = c0 % kDumpCellChars == 0 && c1 <= kDumpLineChars &&
                       (c1 % kDumpCellChars == 0 || c1 == len) &&
                       (color == clRed || color == clBlue || color == clDefault);
    if (cells && colours.MaskOf(row, mask)) {
        // Whole cells in red or blue on a row kept as a mask: the comparator's case.
        const int j0 = static_cast<int>(c0 / kDumpCellChars);
        // Rounded up so that a narrower last cell is included.
        const int j1 = static_cast<int>((c1 + kDumpCellChars - 1) / kDumpCellChars);
        // Sets bits j0 to j1 - 1: for j0 = 2 and j1 = 5 it is 31 & ~3 = 28, cells 2, 3 and 4.
        const std::uint32_t bits = ((1u << j1) - 1u) & ~((1u << j0) - 1u);
        // Red sits in the low half and blue in the high half. Both are cleared first, so a cell
        // never ends up with two colours, and for clDefault the clearing is the whole job.
        mask &= ~(bits | (bits << 16));
        if (color == clRed) {
            mask |= bits;
        } else if (color == clBlue) {
            mask |= bits << 16;
        }
        colours.SetMask(row, mask);
        return;
    }
    // Any other colour, range or row is painted as spans, and FromSpans then chooses the state to
    // store from the result.
    std::vector<TColourSpan> spans;
    colours.Spans(row, len, spans);
    Paint(spans, c0, c1, color);
    colours.SetState(row, TLineColours::FromSpans(std::move(spans), len));
}

TColor TPaneStore::ColorAt(std::int64_t position) const
{
    const TPaneText& t = FImpl->Text;
    if (position < 0 || position >= t.Length()) {
        return clDefault;
    }
    const TTextPos p = t.PosOf(position);
    const std::int64_t column = position - t.RowStart(p.Row);
    return FImpl->Colours.ColourAt(p.Row, column, t.RowLength(p.Row));
}

const std::uint8_t* TPaneStore::DumpBytes(std::int64_t i) const
{
    return FImpl->Text.DumpBytes(i);
}

const std::uint8_t* TPaneStore::DumpBytes(std::int64_t i, std::int64_t& lines) const
{
    return FImpl->Text.DumpBytes(i, lines);
}

std::int64_t TPaneStore::TextLimit() const
{
    return FImpl->Limit;
}

void TPaneStore::SetTextLimit(std::int64_t limit)
{
    // A negative limit becomes 0, which refuses all growth.
    FImpl->Limit = std::max<std::int64_t>(limit, 0);
}

std::int64_t TPaneStore::RowCount() const
{
    return FImpl->Text.LineCount() + 1;
}

QString TPaneStore::RowText(std::int64_t row) const
{
    if (row < 0 || row >= RowCount()) {
        return QString();
    }
    return FImpl->Text.RowText(row);
}

std::int64_t TPaneStore::RowLength(std::int64_t row) const
{
    if (row < 0 || row >= RowCount()) {
        return 0;
    }
    return FImpl->Text.RowLength(row);
}

void TPaneStore::RowColours(std::int64_t row, std::vector<TColourSpan>& out) const
{
    if (row < 0 || row >= RowCount()) {
        // Emptied so that a caller reusing the vector does not see the spans of an earlier row.
        out.clear();
        return;
    }
    FImpl->Colours.Spans(row, FImpl->Text.RowLength(row), out);
}

TTextPos TPaneStore::Replace(TTextPos from, TTextPos to, const QString& text)
{
    TPaneText& t = FImpl->Text;
    from = Clamp(from);
    to = Clamp(to);
    if (to < from) {
        std::swap(from, to);
    }
    std::vector<QString> rows = SplitBreaks(text);
    const std::int64_t inserted = PiecesChars(rows);
    const std::int64_t removed =
        (t.RowStart(to.Row) + to.Column) - (t.RowStart(from.Row) + from.Column);
    // An edit that does not grow the text is always allowed, so that a text over a
    // lowered limit can still be cut down.
    if (inserted > removed && inserted - removed > FImpl->Limit - t.Length()) {
        return from;
    }
    if (inserted == 0 && removed == 0) {
        return from;
    }
    const auto newRows = static_cast<std::int64_t>(rows.size());
    // Worked out before the kept text is joined to the pieces, while rows.back() is still only the
    // inserted part. From column 4, "xy" ends at column 6 of the same row, and "xy\nz" at column 1
    // of the next.
    const TTextPos after{from.Row + newRows - 1,
                         (newRows == 1 ? from.Column : 0) + rows.back().size()};

    // The characters kept on the first and the last row keep their colours, moved to
    // where they now stand; the inserted ones have none.
    const QString first = t.RowText(from.Row);
    const QString last = to.Row == from.Row ? first : t.RowText(to.Row);
    std::vector<TColourSpan> firstSpans;
    std::vector<TColourSpan> lastSpans;
    FImpl->Colours.Spans(from.Row, first.size(), firstSpans);
    FImpl->Colours.Spans(to.Row, last.size(), lastSpans);
    std::vector<TColourSpan> head;
    for (const TColourSpan& s : firstSpans) {
        // Cuts the span at the edit's start; one that begins at or after it gets no positive
        // length and is dropped.
        PushSpan(head, {s.Start, std::min(s.Start + s.Length, from.Column) - s.Start, s.Color});
    }
    std::vector<TColourSpan> tail;
    // Replacing columns 4 to 7 by "xy" gives 6 - 7 = -1, so the character from column 7 now stands
    // at column 6.
    const std::int64_t shift = after.Column - to.Column;
    for (const TColourSpan& s : lastSpans) {
        const std::int64_t s0 = std::max(s.Start, to.Column);
        PushSpan(tail, {s0 + shift, s.Start + s.Length - s0, s.Color});
    }
    // With a single piece, front and back are the same string, which becomes kept start, inserted
    // text, kept end.
    rows.front().prepend(first.left(from.Column));
    rows.back().append(last.mid(to.Column));

    std::vector<TLineColours::TState> states(rows.size());
    if (newRows == 1) {
        // Both kept parts share one row here. When nothing was inserted they meet, and PushSpan
        // joins equal colours back into one span.
        for (const TColourSpan& s : tail) {
            PushSpan(head, s);
        }
        states.front() = TLineColours::FromSpans(std::move(head), rows.front().size());
    } else {
        states.front() = TLineColours::FromSpans(std::move(head), rows.front().size());
        states.back() = TLineColours::FromSpans(std::move(tail), rows.back().size());
    }
    // The states above are built first because they need the sizes of the rows, which are moved
    // away here. Both calls replace the same old rows by the same number of new ones, which keeps
    // text and colours in step.
    t.ReplaceRows(from.Row, to.Row, std::move(rows));
    FImpl->Colours.ReplaceRows(from.Row, to.Row - from.Row + 1, states);
    Touch();
    return after;
}

std::int64_t TPaneStore::MemoryUsage() const
{
    return static_cast<std::int64_t>(sizeof(TImpl)) + FImpl->Text.MemoryUsage() +
           FImpl->Colours.MemoryUsage();
}
