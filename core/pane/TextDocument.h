// TTextDocument: what an editor view needs of the text it shows and edits.
//
// The text is a sequence of rows. Every row but the last is followed by a line break;
// the last row is the text after the final break (usually empty). So a document always
// has at least one row, and an empty document has exactly one empty row. Columns count
// UTF-16 code units of a row's text; a row's text never contains a break.
//
// Edits go through Replace, which takes positions as (row, column) and clamps them:
// a row past the end means the last row, a column past the row's end means its end.
// Views hold no pointer into a document's rows: they ask for what they paint.
//
// A store that an edit history works on also keeps what its edits take out (ReplaceKept)
// and puts it back (SwapRows), as its own pieces rather than as text, and says which rows
// changes from elsewhere (appends, a Clear, a plain Replace) have left alone.
#pragma once

#include "Color.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

struct TTextPos
{
    std::int64_t Row = 0;
    std::int64_t Column = 0;

    friend bool operator==(const TTextPos&, const TTextPos&) = default;
    friend auto operator<=>(const TTextPos&, const TTextPos&) = default;
};

// A run of characters of one row in one colour, for painting.
struct TColourSpan
{
    std::int64_t Start = 0;
    std::int64_t Length = 0;
    TColor Color = clDefault;

    friend bool operator==(const TColourSpan&, const TColourSpan&) = default;
};

// Appends a span after the last one of a row's sorted spans, joining the two when they
// meet in the same colour, so that equal neighbours are one span; an empty span (length
// 0 or less) adds nothing.
void AppendSpan(std::vector<TColourSpan>& spans, TColourSpan s);

// Whole rows taken out of a document, held as the document's own pieces (segments over
// file bytes, lines of text, colour runs, log records) so that they can be put back.
// Made and read only by the document that took them.
class TRowCut
{
public:
    virtual ~TRowCut() = default;
    // Rows held; the document's last row (the one without a break) is among them when
    // it was among the rows taken.
    virtual std::int64_t Rows() const = 0;
    // Bytes of memory that nothing but this cut holds.
    virtual std::int64_t MemoryUsage() const = 0;
};

// An edit made through ReplaceKept: rows [FirstRow, FirstRow + Rows) now stand where
// the rows of Cut stood. From, To and After are Replace's positions: the clamped range
// before the edit and the end of the inserted text after it.
struct TKeptEdit
{
    TTextPos From;
    TTextPos To;
    TTextPos After;
    std::int64_t FirstRow = 0;
    std::int64_t Rows = 0;
    // Empty when nothing changed or when the document keeps no cuts.
    std::unique_ptr<TRowCut> Cut;
};

class TTextDocument
{
public:
    virtual ~TTextDocument() = default;

    // Rows including the last one after the final break; at least 1.
    virtual std::int64_t RowCount() const = 0;
    // The text of a row without its break; "" for a row out of range.
    virtual QString RowText(std::int64_t row) const = 0;
    // Length of RowText(row), without making the text where that can be avoided.
    virtual std::int64_t RowLength(std::int64_t row) const { return RowText(row).size(); }
    // The coloured runs of a row, sorted and not overlapping; characters in no span
    // have the default colour. Default: no colours.
    virtual void RowColours(std::int64_t row, std::vector<TColourSpan>& out) const
    {
        (void)row;
        out.clear();
    }

    // Deletes the text from `from` to `to` (in either order; clamped) and inserts
    // `text` there, where "\r\n", "\n" and "\r" each stand for one line break. Returns
    // the position just after the inserted text. The rows touched become plain text
    // rows; inserted characters have the default colour, others keep theirs. A store
    // with a text limit refuses an edit that would pass it: nothing changes and the
    // result is `from` (the earlier of the two positions, clamped).
    virtual TTextPos Replace(TTextPos from, TTextPos to, const QString& text) = 0;

    // Replace for an edit history: the same edit, with the rows it takes out handed over
    // in `kept` instead of dropped. A document that keeps no cuts makes a plain Replace
    // and leaves kept.Cut empty (the default).
    virtual void ReplaceKept(TTextPos from, TTextPos to, const QString& text, TKeptEdit& kept);
    // Puts the rows of `cut` (taken by this document) in place of rows
    // [first, first + count) and returns those rows as a cut of their own. The rows
    // replaced must reach the last row exactly when the cut's rows did, as the rows that
    // an edit or a swap left there do. Not held to any text limit: it puts back what
    // the document held before. Default: no cuts (nullptr, nothing changes).
    virtual std::unique_ptr<TRowCut> SwapRows(std::int64_t first, std::int64_t count,
                                              std::unique_ptr<TRowCut> cut);

    // Rows from the first on that no change other than ReplaceKept and SwapRows has
    // touched since the last ForgetOtherChanges: an append leaves the rows before the
    // last one, a plain Replace those before its first row, a Clear none.
    std::int64_t UntouchedRows() const noexcept { return FUntouchedRows; }
    void ForgetOtherChanges() noexcept { FUntouchedRows = kAllRows; }

    // The text between two positions (in either order; clamped), breaks as "\r\n".
    virtual QString Text(TTextPos from, TTextPos to) const;

    // The position brought onto an existing row and column: a row past the end means
    // the end of the last row, a column past a row's end means that end, negative
    // values mean 0.
    TTextPos Clamp(TTextPos p) const;
    // Both ends of a range clamped, the earlier one first.
    std::pair<TTextPos, TTextPos> ClampRange(TTextPos from, TTextPos to) const;

    // Grows by one on every change of text or colour: a view that remembers the value
    // knows whether it must look again.
    std::uint64_t Revision() const noexcept { return FRevision; }

    // Called on the first change after ChangesSeen (or after it is set), so that a view
    // learns of a burst of millions of appends once, not a million times. The view
    // calls ChangesSeen when it has looked.
    void SetOnChanged(std::function<void()> onChanged)
    {
        FOnChanged = std::move(onChanged);
        FNotified = false;
    }
    void ChangesSeen() noexcept { FNotified = false; }

protected:
    static constexpr std::int64_t kAllRows = std::numeric_limits<std::int64_t>::max();

    // A change made neither by ReplaceKept nor by SwapRows: rows from `row` on may differ.
    void ChangedFrom(std::int64_t row) noexcept
    {
        FUntouchedRows = std::min(FUntouchedRows, std::max<std::int64_t>(row, 0));
    }

    // Every change of text or colour calls this.
    void Touch()
    {
        ++FRevision;
        if (!FNotified && FOnChanged) {
            FNotified = true;
            FOnChanged();
        }
    }
    // The pieces of text between its breaks ("\r\n", "\n" or "\r"): n breaks give
    // n + 1 pieces, so there is always at least one.
    static std::vector<QString> SplitBreaks(const QString& text);
    // The characters that rows take as text: their own and a two-character break
    // between each two of them.
    static std::int64_t JoinedLength(const std::vector<QString>& rows);

    // What every Replace starts from, whatever the store keeps: the ends clamped and
    // in order, and the rows that take the place of rows From.Row to To.Row (the new
    // text cut at its breaks, the first piece after what stays before From, the last
    // before what stays after To). A store that takes the edit puts Rows in and
    // returns After; one that refuses it changes nothing and returns From.
    struct TEdit
    {
        TTextPos From;
        TTextPos To;
        // Where the inserted text ends once the edit is in.
        TTextPos After;
        // Characters inserted, a break counting two.
        std::int64_t Inserted = 0;
        std::vector<QString> Rows;

        // False for an empty text put in place of an empty range.
        bool Changes() const noexcept { return From != To || Inserted != 0; }
    };
    TEdit BeginEdit(TTextPos from, TTextPos to, const QString& text) const;

private:
    std::int64_t FUntouchedRows = kAllRows;
    std::uint64_t FRevision = 0;
    bool FNotified = false;
    std::function<void()> FOnChanged;
};
