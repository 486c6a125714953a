// TDataValuesForm: the window "データの解釈": what the bytes at the caret read as (whole
// numbers, floating point numbers, binary, characters, times), for the left and the right
// file side by side, with the values that differ marked by a "≠" and a colour.
//
// It follows the caret of either pane: the address is the caret's row * 16 + column / 3,
// taken from the pane whose caret moved last (the focused one when both moved at once),
// and is read on both sides. It learns of a move as the pane repaints, which a caret move,
// an edit and a load all make it do, so the values follow within the same frame.
//
// The bytes come from the panes' own stores, never from their text: a file read in place
// gives its loaded bytes (or none, where the pane shows "??"), a pane that holds its
// bytes gives its untouched lines, and a line the user edited gives none. It keeps no
// handle of the panes' files between updates, so a load or a reset needs no word to it.
//
// It opens beside the main window where the screen has room; where it has to stand over
// it, it moves off the cells it reads at the caret (up to eight, on the caret's line) as
// it opens.
//
// Made by the main window on first use (Ctrl+I), as a tool window of its own.
#pragma once

#include "ComparedPanes.h"
#include "DataValues.h"
#include "Form.h"
#include "TextDocument.h"

#include <QPointer>
#include <cstdint>
#include <vector>

class QTableWidget;
class TButton;
class TLabel;
class TPaneStore;
class TRichEdit;
class TViewEvents;

// The bytes of a pane from a file address on, kValueBytes at most, as the pane holds
// them, and why they stop.
TValueBytes PaneBytesAt(const TPaneStore& store, std::int64_t address);

class TDataValuesForm : public TForm
{
    Q_OBJECT
public:
    TDataValuesForm(QWidget* owner, const TComparedPanes& panes);
    ~TDataValuesForm() override;

    TLabel* Address;
    QTableWidget* Table;
    TButton* CloseButton;

    // Shows the window beside its owner, following `pane` (one of the two).
    void Open(TRichEdit* pane);
    // Reads both sides at the followed caret again.
    void Refresh();
    // The rows as shown last.
    const std::vector<TValueRow>& Rows() const { return FRows; }
    // The file address shown, or -1 before there is one.
    std::int64_t ShownAddress() const { return FAddress; }
    const TRichEdit* Followed() const { return FSource; }

private:
    void Build();
    void Place();
    void PanePainted(TRichEdit* pane);
    // Whether the keyboard is, or was last in its window, on that pane.
    static bool Focused(const TRichEdit* pane);
    void ShowRows(const std::vector<TValueRow>& rows);

    QWidget* FOwner;
    TComparedPanes FPanes;
    TRichEdit* FSource;
    std::vector<QPointer<TViewEvents>> FHooks;
    std::vector<TValueRow> FRows;
    std::int64_t FAddress = -1;
    TTextPos FLastCarets[2]; // of the left and the right pane, as last seen
    bool FPlaced = false;
};
