/*
 * Keeps a selection set by the program as character positions until the view needs rows. The
 * setters store positions, mark them pending and schedule a refresh; ResolveSelection then moves
 * the cursor. Until that happens the getters answer from the stored positions, afterwards from the
 * cursor.
 */
#include "RichEdit.h"

#include <algorithm>

TRichEdit::TRichEdit(QWidget* parent) : TTextView(nullptr, parent)
{
    SetWordWrap(false);
    SetWantReturns(false);
    // The store is constructed after the base class, so it can be attached only here.
    SetDocument(&FStore);
}

TRichEdit::~TRichEdit()
{
    // The store dies before the base class: it must not call back into a dead view.
    SetDocument(nullptr);
}

void TRichEdit::Clear()
{
    FStore.Clear();
    FSelPending = false;
    SetDocument(&FStore); // caret, selection and scroll back to the start
}

std::int64_t TRichEdit::SelStart() const
{
    if (FSelPending) {
        return FSelStart;
    }
    // The caret lies before the anchor when the selection was made backwards.
    return FStore.PositionOfRowColumn(std::min(Cursor().Anchor(), Cursor().Caret()));
}

void TRichEdit::SetSelStart(std::int64_t position)
{
    FSelStart = std::clamp<std::int64_t>(position, 0, FStore.TextLength());
    FSelLength = 0;
    FSelPending = true;
    ScheduleRefresh();
}

std::int64_t TRichEdit::SelLength() const
{
    if (FSelPending) {
        return FSelLength;
    }
    const std::int64_t anchor = FStore.PositionOfRowColumn(Cursor().Anchor());
    const std::int64_t caret = FStore.PositionOfRowColumn(Cursor().Caret());
    return anchor < caret ? caret - anchor : anchor - caret;
}

void TRichEdit::SetSelLength(std::int64_t length)
{
    // Read before the pending flag is set, so that without a pending selection the start comes
    // from the cursor. In a text of 100 characters, start 90 and length 20 give a length of 10.
    FSelStart = SelStart();
    FSelLength = std::clamp<std::int64_t>(length, 0, FStore.TextLength() - FSelStart);
    FSelPending = true;
    ScheduleRefresh();
}

void TRichEdit::SetSelColor(TColor colour)
{
    FStore.SetColour(SelStart(), SelLength(), colour);
}

void TRichEdit::ResolveSelection() const
{
    if (FSelPending) {
        FSelPending = false;
        Cursor().Select(FStore.RowColumnOfPosition(FSelStart),
                        FStore.RowColumnOfPosition(FSelStart + FSelLength));
    }
}
