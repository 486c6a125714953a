// TDiffListForm: the window "相違の一覧": the differences of the two panes' files as the
// aligner finds them (blocks replaced, inserted and deleted, however far the rest has
// moved), one row per hunk, with their totals.
//
// The aligner runs on a worker thread, with progress and a stop button (Escape too), so
// that both windows take commands meanwhile; closing the window stops it. A worker that
// does not end at once (its read of a hung mount never returns) is left to end alone:
// every work holds what it reads (readers of its own, the rows) by shared pointer, so
// the window, the panes and their files may go while it waits. Choosing a row
// moves each pane to its own side's address of the hunk, and the panes in step keep that
// offset until the next jump; below the rows, the aligned dump (AlignedDump.h) shows
// both files lined up, keeps the list's row on the hunk at its top and jumps with it.
// The list is saved as plain text, as CSV or, for the comparison by offsets, as one line
// per differing byte (OffsetListing.h), or copied to the clipboard; a save writes a temporary file
// that replaces the chosen name only once it is whole, and a failed one says why in the error box
// and leaves nothing behind.
//
// Made by the main window, which owns it and tells it when the panes' files are about
// to change (FilesChanged): it stops, lets go of every handle of those files, and
// forgets the list. It reads the panes but never changes them, nor the comparison's
// colours, log, status or verdict.
#pragma once

#include "AlignHunk.h"
#include "ComparedPanes.h"
#include "DiffListSide.h"
#include "Form.h"
#include "PolledJob.h"
#include "SaveDialog.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QSplitter;
class TAlignedDump;
class TButton;
class TDiffListModel;
class TDiffNavigator;
class TLabel;
class TListView;
class TProgressBar;

class TDiffListForm : public TForm
{
    Q_OBJECT
public:
    // A window of `owner`'s, listing the differences of its panes; a chosen row moves
    // the panes there through `navigator`.
    TDiffListForm(QWidget* owner, const TComparedPanes& panes, TDiffNavigator& navigator);
    ~TDiffListForm() override;

    enum class TExport
    {
        Text,
        Csv,
        Offsets
    };

    TLabel* Totals;
    TListView* List;
    // Below the list, the two files lined up row by row ("整列表示").
    QSplitter* Splitter1;
    TAlignedDump* Aligned;
    TLabel* Status;
    TProgressBar* ProgressBar1;
    TButton* StopButton;
    TButton* RefreshButton;
    TButton* SaveTextButton;
    TButton* SaveCsvButton;
    TButton* SaveOffsetsButton;
    TButton* CopyButton;
    TButton* CloseButton;
    TDiffListModel* Model;

    // Shows the window in front; makes the list unless it has the panes' one already or
    // is at work.
    void Open();
    // Makes the list anew from the panes' files.
    void Refresh();
    // The panes' files are about to change.
    void FilesChanged();
    // Both panes to the addresses of a row's hunk, and the aligned dump to the hunk.
    void ChooseRow(int row);
    void SaveAs(TExport form);
    void CopyList();
    // Ends the running work (nothing when none runs); what it was making is dropped.
    void StopClick();

    // Whether work runs on the worker thread.
    bool Busy() const { return FJob.Running(); }
    // Whether the rows are those of the panes' files as they are now.
    bool Current() const { return FCurrent; }

private:
    // What a save or a copy reads on the worker, all its own: readers of both files
    // (checked unchanged first), the rows and their totals.
    struct TWorkInputs
    {
        std::shared_ptr<const TByteSource> Left;
        std::shared_ptr<const TByteSource> Right;
        std::shared_ptr<const std::vector<THunk>> Hunks;
        TAlignTotals Totals;
    };
    TWorkInputs WorkInputs() const;

    void Build();
    void Place();
    // What the status line says while work runs, after a stop and after a failure.
    struct TJobTexts
    {
        QString Doing;
        QString Stopped;
        QString Failed;
    };
    void RunJob(const TJobTexts& texts, TBackgroundJob::TWork work, std::function<void()> done);
    // Runs `step`; what it throws goes on to the error box, and the status line says
    // `failed`, after the file's name when the file no longer holds the bytes loaded.
    void SayFailure(const QString& failed, const std::function<void()>& step);
    void Poll();
    void SetBusy(bool busy);
    void Forget();

    QWidget* FOwner;
    TComparedPanes FPanes;
    TDiffNavigator& FNavigator;
    TPolledJob FJob;
    std::function<void()> FDone; // on the window's thread, once the work has ended
    TJobTexts FTexts;
    TDiffListSide FLeft;
    TDiffListSide FRight;
    TAlignTotals FTotals;
    bool FCurrent = false;
    bool FPlaced = false; // put beside the main window, once
    TSaveDialog FSaveDialog;
};
