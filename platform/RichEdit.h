// TRichEdit: a dump pane: an editor view that owns its text as a TPaneStore.
//
// No word wrap, Enter inserts nothing (Ctrl+Enter breaks the row), a vertical scroll
// bar only, the fixed-pitch font. The program's logic reads and appends through Store()
// and selects and colours through character positions, where every line break counts
// as two characters.
//
// The comparator selects and colours up to 16 times a line over tens of millions of
// lines, so SetSelStart and SetSelLength cost O(log n): the selection is kept as
// positions and turned into rows only when the view needs it (to paint, or on the
// user's next key or click), and nothing repaints or scrolls on the spot. SetSelColor
// costs O(log n) for each row it colours, except that a stretch of whole dump lines in
// one colour is set at once. Colouring does not scroll the pane to the coloured text.
//
// Has no signals or slots of its own, so it needs no meta-object beyond TTextView's.
#pragma once

#include "PaneStore.h"
#include "TextView.h"

#include <cstdint>

class TRichEdit : public TTextView
{
public:
    explicit TRichEdit(QWidget* parent = nullptr);
    ~TRichEdit() override;

    TPaneStore& Store() { return FStore; }
    const TPaneStore& Store() const { return FStore; }

    // Empties text and colours and forgets the edit history; the caret goes to the start
    // and the view to the top.
    void Clear();

    // An empty selection at this character position, cut to the text (negative: 0).
    std::int64_t SelStart() const;
    void SetSelStart(std::int64_t position);
    // The selection from SelStart over this many characters, cut to the end of the text
    // (negative: 0).
    std::int64_t SelLength() const;
    void SetSelLength(std::int64_t length);
    // Colours the selected characters; an empty selection changes nothing.
    void SetSelColor(TColor colour);

protected:
    void ResolveSelection() const override;

private:
    TPaneStore FStore;
    // While set, the selection is FSelStart and FSelLength, and the cursor is stale.
    mutable bool FSelPending = false;
    std::int64_t FSelStart = 0;
    std::int64_t FSelLength = 0;
};
