// TFindForm: the window "検索": finds bytes, typed in hexadecimal ("4D 5A 90") or as text
// in ASCII, UTF-8, Shift_JIS or UTF-16LE, in the left, the right or both panes' files,
// forward or backward from the caret; F3 and Shift+F3 find the next and the previous
// match of the last pattern without the window.
//
// The search reads the files' bytes as loaded (ByteFind.h) on a worker thread, through
// readers of its own, so that both windows take commands meanwhile; after 200 ms it shows
// its progress and a stop button, and closing the window stops it too. A match is
// selected in its pane, cell by cell, and put in the pane's middle, and the window moves
// off it should it cover it (below or above it, on the screen); none says
// 見つかりませんでした, and a match found only by going round the end (or the start) says
// so as F6 does (先頭に戻りました, 末尾に戻りました), beside the pane and to assistive
// technology.
//
// Made by the main window on first use, which owns it and tells it when the panes' files
// are about to change (FilesChanged): it stops and lets go of the files.
#pragma once

#include "ByteFind.h"
#include "ComparedPanes.h"
#include "Form.h"
#include "PolledJob.h"
#include "TextDocument.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class TButton;
class TLabel;
class TProgressBar;
class TRichEdit;

class TFindForm : public TForm
{
    Q_OBJECT
public:
    TFindForm(QWidget* owner, const TComparedPanes& panes);
    ~TFindForm() override;

    // The choices of the window, in the order their lists show them.
    enum class TWhere
    {
        Left,
        Right,
        Both
    };

    QLineEdit* Pattern;
    QComboBox* Kind;      // TPatternKind's order
    QComboBox* Direction; // 次 (forward), 前
    QComboBox* Where;     // TWhere's order
    TLabel* Status;
    TProgressBar* ProgressBar1;
    TButton* FindButton;
    TButton* StopButton;
    TButton* CloseButton;

    // Shows the window in front, its caret reading from `pane` (nullptr: as before).
    void Open(TRichEdit* pane);
    // Finds the next (or previous) match of the window's pattern from the caret; opens
    // the window when it has none yet.
    void FindNext(bool forward, TRichEdit* pane);
    // 検索 in the window: in its direction.
    void FindClick();
    void StopClick();
    // The panes' files are about to change.
    void FilesChanged();

    bool Busy() const { return FJob.Running(); }
    // The last notice (not found, or a wrap); empty after a plain match.
    const QString& LastNotice() const { return FLastNotice; }

private:
    struct TSideHit
    {
        TRichEdit* Pane = nullptr;
        TFindHit Hit;
    };
    void Build();
    void Start(bool forward);
    void Poll();
    void Finish();
    void Select(const TSideHit& found, std::int64_t length);
    // Moves the window off the cells from..to of the pane, should it cover them.
    void KeepClearOf(TRichEdit* pane, TTextPos from, TTextPos to);
    void Notice(const QString& text);
    void SetBusy(bool busy);

    QWidget* FOwner;
    TComparedPanes FPanes;
    TRichEdit* FPane; // whose caret a search starts from
    TPolledJob FJob;
    QElapsedTimer FSince;
    // What the run under way looks in and for, and what it found (written by the worker,
    // read once it has ended).
    std::vector<TRichEdit*> FRunPanes;
    std::int64_t FRunLength = 0;
    bool FRunForward = true;
    std::shared_ptr<std::vector<TFindHit>> FResults;
    QString FLastNotice;
    bool FPlaced = false;
};
