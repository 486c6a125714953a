// TAlignedDump: the aligned dump of the list of differences ("整列表示"): both files
// side by side, row by row as the aligner lined them up (AlignRows.h, AlignRowText.h),
// with an overview strip of the whole pair beside it.
//
// The rows are worked out from the hunks, never made: a paint finds the rows on screen
// (O(log hunks) each) and reads the bytes they show with one read a side
// (TAlignedBytes), since the rows on screen tile each file in order. Equal bytes are
// blue, bytes that differ red, gaps "--" in grey on grey, and a kind mark (= ≠ + -) says
// each row's kind without colour; a replaced, inserted or deleted row has a pale
// background of its kind, as the overview strip colours it.
//
// Keys: F6 / Shift+F6 the next / previous hunk, Ctrl+G an address of either side, Ctrl+C
// the selected rows as text. Scrolling by the user tells OnTopHunk which hunk stands at
// the top, so that the list can follow; a jump tells OnStepped where it went.
//
// Keeps the hunks by shared pointer and the readers it was given; Clear lets go of both.
#pragma once

#include "AlignRows.h"
#include "AlignedBytes.h"
#include "RowView.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class TOverviewStrip;
class TInputDialog;

class TAlignedDump : public QWidget
{
    Q_OBJECT
public:
    // Rows copied at most, so that a copy of the whole of a large pair is refused rather
    // than built.
    static constexpr std::int64_t kMaxCopyRows = 65536;

    explicit TAlignedDump(QWidget* parent = nullptr);
    ~TAlignedDump() override;

    TRowView* View;
    TOverviewStrip* Strip;

    void SetPair(std::shared_ptr<const std::vector<THunk>> hunks, std::int64_t leftSize,
                 std::int64_t rightSize, TAlignedBytes bytes);
    void Clear();
    const TAlignRows& Rows() const { return FRows; }

    // Puts the hunk's first row near the top, current; tells no one.
    void ShowHunk(std::int64_t hunk);
    // To the next (forward) or previous hunk from the current row, round the ends;
    // OnStepped hears of it.
    void StepHunk(bool forward);
    // The row of one side's address, current and in view.
    void GoToAddress(bool right, std::int64_t address);
    void AskAddress();
    // To the place at this share of the whole (0 top, 1 bottom).
    void PickShare(double share);
    // The selected rows as text, one line each; raises Exception past kMaxCopyRows.
    QString SelectedText() const;
    void CopySelection();

    std::function<void(std::int64_t hunk)> OnTopHunk;
    // With the notice of a step that went round the end (else empty).
    std::function<void(std::int64_t hunk, const QString& wrapped)> OnStepped;

private:
    std::vector<TCommand> Commands();
    // One colour a pixel row of the strip: what its stretch of rows holds.
    void StripColours(std::vector<QRgb>& colours) const;
    void FillRows(std::int64_t first, std::int64_t count, TRowView::TRows& out);
    void Scrolled(std::int64_t top);
    // Shows `row` current, a few rows below the top where there are rows above it.
    void Place(std::int64_t row);
    QString Spoken(std::int64_t row) const;

    TAlignRows FRows;
    TAlignedBytes FBytes;
    int FDigits = 6;
    std::uint64_t FRevision = 0;
    bool FPlacing = false; // the program, not the user, scrolls
    TInputDialog* FDialog = nullptr;
};
