/*
 * Joins a pane's text and its colours into one document, addressed by the same row numbers: rows 0
 * to LineCount() - 1 are ended lines and row LineCount() is the tail. Lines are appended to the
 * text alone, since colour rows past the stored ones count as uncoloured. An edit goes through
 * Edit, which checks the text limit, works out the new colours from the old rows and then replaces
 * the same row range in both parts. The rows taken out can travel as a TCut, which SwapRows puts
 * back by exchanging it for the rows then in place. Changes end with Touch, and those that append,
 * clear or edit without keeping call ChangedFrom before it.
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
    std::int64_t Limit = kDefaultTextLimit;
    // The dump's short last lines (the end of a file: a line of 15 bytes is followed by
    // the empty line that ends the dump, so there may be two): the bytes each was made of,
    // and its text, by which it is known to be untouched. The newer is Short[1].
    struct TShort
    {
        std::int64_t Line = -1;
        std::uint8_t Bytes[kDumpBytesPerLine] = {};
        int Count = 0;
        QString Text;
    } Short[2];

    // Whether the text limit lets an edit in.
    bool Allows(const TEdit& e) const;
    // The colours of the rows that an edit puts in: the characters kept on the first and
    // the last row keep their colours, moved to where they now stand; the inserted ones
    // have none.
    std::vector<TLineColours::TState> EditedColours(const TEdit& e) const;
};

// Text and colours of one row range, taken out together so that they go back together. The colour
// runs cover exactly the rows taken, so the text's count serves for both.
class TPaneStore::TCut : public TRowCut
{
public:
    TCut(TPaneText::TRows text, TLineColours::TRows colours)
        : FText(std::move(text)), FColours(std::move(colours))
    {}
    std::int64_t Rows() const override { return FText.Count(); }
    std::int64_t MemoryUsage() const override
    {
        return static_cast<std::int64_t>(sizeof(*this)) + FText.MemoryUsage() +
               FColours.MemoryUsage();
    }

    TPaneText::TRows FText;
    TLineColours::TRows FColours;
};

namespace {

[[noreturn]] void ThrowTextLimit()
{
    throw EOutOfResources(QStringLiteral("RichEdit での行の挿入エラー"));
}

// Gives the columns [c0, c1) of a row's spans the colour `colour` (clDefault removes
// any colour there).
void Paint(std::vector<TColourSpan>& spans, std::int64_t c0, std::int64_t c1, TColor colour)
{
    // The list is rebuilt in column order. One span can become three, hence room for two more:
    // painting [6, 9) blue into a red [0, 48) gives red [0, 6), blue [6, 9) and red [9, 48).
    std::vector<TColourSpan> out;
    out.reserve(spans.size() + 2);
    bool placed = false;
    auto place = [&] {
        placed = true;
        if (colour != clDefault) {
            AppendSpan(out, {c0, c1 - c0, colour});
        }
    };
    for (const TColourSpan& s : spans) {
        const std::int64_t end = s.Start + s.Length;
        if (end <= c0) {
            AppendSpan(out, s);
            continue;
        }
        // This span lies behind the painted range, so the new colour has to go in first or the
        // list would no longer be sorted.
        if (s.Start >= c1) {
            if (!placed) {
                place();
            }
            AppendSpan(out, s);
            continue;
        }
        // An overlapping span leaves what sticks out on either side. A side that does not stick
        // out gives a length of zero or less, and the code counts on AppendSpan to drop it.
        AppendSpan(out, {s.Start, c0 - s.Start, s.Color});
        if (!placed) {
            place();
        }
        AppendSpan(out, {c1, end - c1, s.Color});
    }
    // Reached when there are no spans or when they all end at or before c0.
    if (!placed) {
        place();
    }
    spans = std::move(out);
}

} // namespace

TPaneStore::TPaneStore() : FImpl(std::make_unique<TImpl>()) {}

TPaneStore::~TPaneStore() = default;

std::int64_t TPaneStore::Count() const
{
    // The tail counts as a line only when it has text, whereas RowCount counts it even when empty.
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
    std::int64_t added = JoinedLength(pieces) + 2;
    if (!t.Tail().isEmpty()) {
        added += 2;
    }
    // Checked before anything is changed. With the text already over a lowered limit the right
    // side is negative, so the addition is refused.
    if (added > FImpl->Limit - t.Length()) {
        ThrowTextLimit();
    }
    // LineCount() is still the tail's row here, the first row that this call can change, so it has
    // to be read before lines are appended.
    ChangedFrom(t.LineCount());
    // The tail is ended first because appended lines go in front of it; otherwise the new text
    // would land before what the user typed.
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
    if (n == kDumpBytesPerLine && t.Tail().isEmpty()) {
        if (kDumpLineStride > FImpl->Limit - t.Length()) {
            ThrowTextLimit();
        }
        ChangedFrom(t.LineCount());
        t.AppendDump(bytes);
        Touch();
        return;
    }
    // The end of a file, or a line after text that the user typed: rare enough to go
    // through the text. Its bytes are kept beside it, for readers of the pane's bytes.
    const int count = std::clamp(n, 0, kDumpBytesPerLine);
    QString text = DumpText(bytes, count);
    Add(text);
    // Done only after Add, which may throw: a refused line then leaves both entries as they were.
    // The older entry is dropped and the newer takes its place.
    FImpl->Short[0] = std::move(FImpl->Short[1]);
    TImpl::TShort& made = FImpl->Short[1];
    // Add leaves the tail empty, so the last counted line is the one just made.
    made.Line = Count() - 1;
    std::copy(bytes, bytes + count, made.Bytes);
    made.Count = count;
    made.Text = std::move(text);
}

int TPaneStore::ShortDumpBytes(std::int64_t i, std::uint8_t (&out)[kDumpBytesPerLine]) const
{
    for (const TImpl::TShort& line : FImpl->Short) {
        // Edits do not have to update Short: a line whose text has changed since no longer equals
        // the stored text and is passed over.
        if (i == line.Line && Line(i) == line.Text) {
            std::copy(line.Bytes, line.Bytes + line.Count, out);
            return line.Count;
        }
    }
    return -1;
}

int TPaneStore::LineBytes(std::int64_t i, std::uint8_t (&out)[kDumpBytesPerLine]) const
{
    if (const std::uint8_t* bytes = DumpBytes(i)) {
        std::copy(bytes, bytes + kDumpBytesPerLine, out);
        return kDumpBytesPerLine;
    }
    return ShortDumpBytes(i, out);
}

std::uint8_t* TPaneStore::DumpRoom(std::int64_t& lines)
{
    // Appended dump lines go in front of the tail, so with text in it they would end up before
    // that text instead of after it.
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
    // Whole lines only: with room for 120 characters and a stride of 50, two of three lines fit.
    // Those two are appended and announced before the exception is raised.
    const std::int64_t fit = std::min(lines, room / kDumpLineStride);
    ChangedFrom(t.LineCount());
    t.AppendDumps(fit);
    Touch();
    if (fit < lines) {
        ThrowTextLimit();
    }
}

void TPaneStore::SetFile(std::shared_ptr<TFileBytes> file)
{
    FImpl->Text.SetFile(std::move(file));
}

const std::shared_ptr<TFileBytes>& TPaneStore::File() const
{
    return FImpl->Text.File();
}

void TPaneStore::AddFileDumps(std::int64_t lines)
{
    // The file's lines are counted as the pool's are; only where their bytes are differs.
    AddDumps(lines);
}

void TPaneStore::SetCellMask(std::int64_t row, TCellMask mask)
{
    // The bits are stored without looking at the row's length. On a row shorter than 48 characters
    // they could name cells past its end, which TLineColours expects to be clear.
    FImpl->Colours.SetMask(row, mask.Bits);
    Touch();
}

void TPaneStore::Clear()
{
    ChangedFrom(0);
    FImpl->Text.Clear();
    FImpl->Colours.Clear();
    for (TImpl::TShort& line : FImpl->Short) {
        // Without this, a line of a later text with the same number and the same text would be
        // given the old bytes.
        line.Line = -1;
    }
    Touch();
}

std::int64_t TPaneStore::TextLength() const
{
    return FImpl->Text.Length();
}

std::int64_t TPaneStore::PositionOfRowColumn(TTextPos p) const
{
    p = Clamp(p);
    return FImpl->Text.RowStart(p.Row) + p.Column;
}

TTextPos TPaneStore::RowColumnOfPosition(std::int64_t position) const
{
    return FImpl->Text.RowColumnOfPosition(std::clamp<std::int64_t>(position, 0, TextLength()));
}

void TPaneStore::SetColour(std::int64_t start, std::int64_t length, TColor colour)
{
    const TPaneText& t = FImpl->Text;
    TLineColours& colours = FImpl->Colours;
    const std::int64_t total = t.Length();
    start = std::max<std::int64_t>(start, 0);
    if (length <= 0 || start >= total) {
        return;
    }
    // Compared by subtraction so that a huge length cannot overflow: with total 100 and start 90,
    // a length over 10 gives end 100.
    const std::int64_t end = length > total - start ? total : start + length;
    const bool maskable = TCellMask::Fits(colour);

    std::int64_t row = t.RowColumnOfPosition(start).Row;
    std::int64_t rowStart = t.RowStart(row);
    // The bound includes LineCount(), the tail's row.
    while (row <= t.LineCount() && rowStart < end) {
        const std::int64_t len = t.RowLength(row);
        const std::int64_t c0 = std::max<std::int64_t>(start - rowStart, 0);
        // Cut to the row's characters, so its break is left out. A range that starts inside the
        // break, say at column 49 of a dump line, gets c0 = 49 and c1 = 48 and paints nothing on
        // this row.
        const std::int64_t c1 = std::min(end - rowStart, len);
        if (c0 < c1 && c0 == 0 && c1 == kDumpLineChars && maskable) {
            // A range over many whole dump lines sets them all at once.
            const std::int64_t whole =
                std::min(t.DumpRun(row), (end - rowStart - kDumpLineChars) / kDumpLineStride + 1);
            if (whole > 1) {
                colours.SetMasks(row, whole, TCellMask::Whole(colour).Bits);
                row += whole;
                rowStart += whole * kDumpLineStride;
                continue;
            }
        }
        if (c0 < c1) {
            ColourRow(row, len, c0, c1, colour);
        }
        rowStart += len + 2;
        ++row;
    }
    Touch();
}

void TPaneStore::ColourRow(std::int64_t row, std::int64_t len, std::int64_t c0, std::int64_t c1,
                           TColor colour)
{
    TLineColours& colours = FImpl->Colours;
    TCellMask mask;
    // SetSpan works on a local copy, so a refusal leaves the row's stored colours alone. Columns 3
    // to 5 in red are cell 1 and fit a mask; columns 4 to 5 are part of a cell and take the way
    // below, where FromSpans still returns a mask if the result allows one.
    if (colours.MaskOf(row, mask.Bits) && mask.SetSpan(c0, c1, len, colour)) {
        // Whole cells in red or blue on a row kept as a mask: the comparator's case.
        colours.SetMask(row, mask.Bits);
        return;
    }
    std::vector<TColourSpan> spans;
    colours.Spans(row, len, spans);
    Paint(spans, c0, c1, colour);
    colours.SetState(row, TLineColours::FromSpans(std::move(spans), len));
}

TColor TPaneStore::ColourAt(std::int64_t position) const
{
    const TPaneText& t = FImpl->Text;
    if (position < 0 || position >= t.Length()) {
        return clDefault;
    }
    const TTextPos p = t.RowColumnOfPosition(position);
    // Taken from the position because p.Column is cut to the row's length: position 49 of a dump
    // gives column 49 here, while p.Column would be 48.
    const std::int64_t column = position - t.RowStart(p.Row);
    return FImpl->Colours.ColourAt(p.Row, column, t.RowLength(p.Row));
}

std::int64_t TPaneStore::FirstColumnIn(std::int64_t row, TColor colour) const
{
    if (row < 0 || row >= RowCount()) {
        return -1;
    }
    return FImpl->Colours.FirstColumnIn(row, colour, FImpl->Text.RowLength(row));
}

const std::uint8_t* TPaneStore::DumpBytes(std::int64_t i) const
{
    return FImpl->Text.DumpBytes(i);
}

const std::uint8_t* TPaneStore::DumpBytes(std::int64_t i, std::int64_t& lines) const
{
    return FImpl->Text.DumpBytes(i, lines);
}

std::int64_t TPaneStore::FileLineRun(std::int64_t i, std::int64_t most) const
{
    return FImpl->Text.FileLineRun(i, most);
}

std::int64_t TPaneStore::UnreadableRun(std::int64_t i) const
{
    return FImpl->Text.UnreadableRun(i);
}

std::int64_t TPaneStore::TextLimit() const
{
    return FImpl->Limit;
}

void TPaneStore::SetTextLimit(std::int64_t limit)
{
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
        out.clear();
        return;
    }
    FImpl->Colours.Spans(row, FImpl->Text.RowLength(row), out);
}

TTextPos TPaneStore::Replace(TTextPos from, TTextPos to, const QString& text)
{
    return Edit(from, to, text, nullptr);
}

void TPaneStore::ReplaceKept(TTextPos from, TTextPos to, const QString& text, TKeptEdit& kept)
{
    Edit(from, to, text, &kept);
}

TTextPos TPaneStore::Edit(TTextPos from, TTextPos to, const QString& text, TKeptEdit* kept)
{
    TEdit e = BeginEdit(from, to, text);
    if (kept != nullptr) {
        *kept = TKeptEdit();
        // Set before the checks, so that an edit that is refused or changes nothing leaves a
        // record with equal From and After and no cut.
        kept->From = kept->After = e.From;
        kept->To = e.To;
    }
    // Unlike Add, an edit over the limit is dropped without an exception; the caller gets the
    // start position back.
    if (!FImpl->Allows(e) || !e.Changes()) {
        return e.From;
    }
    // Must run before the rows are replaced, since it reads the old rows' lengths and colours. The
    // row count below is likewise taken before e.Rows is moved away.
    const std::vector<TLineColours::TState> states = FImpl->EditedColours(e);
    const auto newRows = static_cast<std::int64_t>(e.Rows.size());
    TPaneText::TRows textOut = FImpl->Text.ReplaceRows(e.From.Row, e.To.Row, std::move(e.Rows));
    TLineColours::TRows coloursOut =
        FImpl->Colours.ReplaceRows(e.From.Row, e.To.Row - e.From.Row + 1, states);
    if (kept != nullptr) {
        kept->After = e.After;
        kept->FirstRow = e.From.Row;
        kept->Rows = newRows;
        kept->Cut = std::make_unique<TCut>(std::move(textOut), std::move(coloursOut));
    } else {
        ChangedFrom(e.From.Row);
    }
    Touch();
    return e.After;
}

bool TPaneStore::TImpl::Allows(const TEdit& e) const
{
    // Measured in positions, so breaks between the two ends count as two characters each. With 2
    // characters left under the limit, putting 8 in place of 5 grows the text by 3 and is refused.
    const std::int64_t removed =
        (Text.RowStart(e.To.Row) + e.To.Column) - (Text.RowStart(e.From.Row) + e.From.Column);
    // An edit that does not grow the text is always allowed, so that a text over a
    // lowered limit can still be cut down.
    return e.Inserted <= removed || e.Inserted - removed <= Limit - Text.Length();
}

std::vector<TLineColours::TState> TPaneStore::TImpl::EditedColours(const TEdit& e) const
{
    std::vector<TColourSpan> firstSpans;
    std::vector<TColourSpan> lastSpans;
    Colours.Spans(e.From.Row, Text.RowLength(e.From.Row), firstSpans);
    Colours.Spans(e.To.Row, Text.RowLength(e.To.Row), lastSpans);
    std::vector<TColourSpan> head;
    for (const TColourSpan& s : firstSpans) {
        // Cuts the spans at the start of the edit. A span that begins behind it gets a negative
        // length, which AppendSpan has to drop.
        AppendSpan(head, {s.Start, std::min(s.Start + s.Length, e.From.Column) - s.Start, s.Color});
    }
    std::vector<TColourSpan> tail;
    // How far the text behind the edit moves within its row. If the edit ended at column 10 and
    // the inserted text ends at column 4, the shift is -6, and a span [6, 15) keeps its part [10,
    // 15) as [4, 9).
    const std::int64_t shift = e.After.Column - e.To.Column;
    for (const TColourSpan& s : lastSpans) {
        const std::int64_t s0 = std::max(s.Start, e.To.Column);
        AppendSpan(tail, {s0 + shift, s.Start + s.Length - s0, s.Color});
    }

    std::vector<TLineColours::TState> states(e.Rows.size());
    // With one new row, head and tail share it, and head comes first to keep the columns sorted.
    // With more, the rows between first and last stay at the default state, an empty mask.
    if (e.Rows.size() == 1) {
        for (const TColourSpan& s : tail) {
            AppendSpan(head, s);
        }
        states.front() = TLineColours::FromSpans(std::move(head), e.Rows.front().size());
    } else {
        states.front() = TLineColours::FromSpans(std::move(head), e.Rows.front().size());
        states.back() = TLineColours::FromSpans(std::move(tail), e.Rows.back().size());
    }
    return states;
}

std::unique_ptr<TRowCut> TPaneStore::SwapRows(std::int64_t first, std::int64_t count,
                                              std::unique_ptr<TRowCut> cut)
{
    auto* in = dynamic_cast<TCut*>(cut.get());
    // Nothing is changed for a null cut, one of another class or a range outside the rows. The cut
    // may hold a different number of rows than `count`, but it must include a tail exactly when
    // the range reaches the last row, because the text takes its new tail from it.
    if (in == nullptr || count <= 0 || first < 0 || first + count > RowCount()) {
        return nullptr;
    }
    TPaneText::TRows textOut = FImpl->Text.SwapRows(first, first + count - 1, std::move(in->FText));
    TLineColours::TRows coloursOut = FImpl->Colours.SwapRows(first, count, std::move(in->FColours));
    Touch();
    return std::make_unique<TCut>(std::move(textOut), std::move(coloursOut));
}

std::int64_t TPaneStore::MemoryUsage() const
{
    return static_cast<std::int64_t>(sizeof(TImpl)) + FImpl->Text.MemoryUsage() +
           FImpl->Colours.MemoryUsage();
}
