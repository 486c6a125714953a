/*
 * Lists the differences of two panes' files and moves the panes, the list and the aligned dump to
 * a chosen one. Work goes through RunJob, which stores a closing step in FDone and starts the
 * worker; Poll then follows the progress on the window's thread and runs that step once the work
 * has ended. Stopping, or a change of the files, clears FDone, so a result that comes too late is
 * dropped. FCurrent says whether the rows may be used: choosing, saving and copying depend on it,
 * and SetBusy reads it to enable the buttons.
 */
#include "DiffListForm.h"

#include "AlignedDump.h"
#include "Aligner.h"
#include "Application.h"
#include "Controls.h"
#include "DiffListModel.h"
#include "DiffListText.h"
#include "DiffNavigator.h"
#include "Exception.h"
#include "FileByteSource.h"
#include "ListView.h"
#include "ProgressBar.h"
#include "RichEdit.h"
#include "VisibleName.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace {

// How often the window looks at the worker: its progress, and whether it has ended.

const QString kNeedBoth =
    QStringLiteral("左右のペインにファイルを読み込むと、相違の一覧を作れます。");

} // namespace

TDiffListForm::TDiffListForm(QWidget* owner, const TComparedPanes& panes, TDiffNavigator& navigator)
    : TForm(owner, Qt::Window), FOwner(owner), FPanes(panes), FNavigator(navigator),
      FJob(this, [this] { Poll(); })
{
    SetCaption(QStringLiteral("相違の一覧"));
    setFont(ProportionalFont());
    Build();
    resize(1120, 640);

    // Closing goes through the stop button's path. With no work running StopClick returns at once,
    // so the status line keeps its text.
    OnClose = [this] { StopClick(); };
    // Has to follow Build, as it touches the buttons made there. FCurrent is still false, so the
    // save and copy buttons start disabled and Escape closes the window.
    SetBusy(false);
}

TDiffListForm::~TDiffListForm()
{
    // The job stops its work as it goes: the work never hears of the window again.
}

void TDiffListForm::Build()
{
    auto* top = new QVBoxLayout(this);
    Totals = new TLabel(this);
    Totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(Totals);

    Model = new TDiffListModel(this);
    List = new TListView(this);
    List->SetModel(Model);
    List->setAccessibleName(QStringLiteral("相違の一覧"));
    List->OnChoose = [this](int row) { ChooseRow(row); };
    Aligned = new TAlignedDump(this);
    // The list keeps its row on the hunk at the dump's top; a jump in the dump moves the
    // panes as choosing its row would.
    Aligned->OnTopHunk = [this](std::int64_t hunk) { List->SetCurrentRow(static_cast<int>(hunk)); };
    // Status is looked up when the handler runs, not when it is set here, so it may be made
    // further down in Build. The wrap message comes last so that it stays on the status line.
    Aligned->OnStepped = [this](std::int64_t hunk, const QString& wrapped) {
        List->SetCurrentRow(static_cast<int>(hunk));
        ChooseRow(static_cast<int>(hunk));
        if (!wrapped.isEmpty()) {
            Status->SetCaption(wrapped); // gone round the end, as F6 in the panes says
        }
    };
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(List);
    Splitter1->addWidget(Aligned);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 2);
    top->addWidget(Splitter1, 1);

    const TJobRow work = AddJobRow(this, top, 200, [this] { StopClick(); });
    Status = work.Status;
    ProgressBar1 = work.Bar;
    StopButton = work.Stop;

    auto* buttons = new QHBoxLayout();
    RefreshButton = new TButton(QStringLiteral("更新(&R)"), this);
    RefreshButton->OnClick = [this] { Refresh(); };
    SaveTextButton = new TButton(QStringLiteral("テキストで保存(&T)..."), this);
    SaveTextButton->OnClick = [this] { SaveAs(TExport::Text); };
    SaveCsvButton = new TButton(QStringLiteral("CSV で保存(&V)..."), this);
    SaveCsvButton->OnClick = [this] { SaveAs(TExport::Csv); };
    SaveOffsetsButton = new TButton(QStringLiteral("cmp -l 形式で保存(&M)..."), this);
    SaveOffsetsButton->setToolTip(QStringLiteral(
        "オフセットごとの比較で異なるバイトを 1 行ずつ保存します（両方にある長さまで）"));
    SaveOffsetsButton->OnClick = [this] { SaveAs(TExport::Offsets); };
    CopyButton = new TButton(QStringLiteral("コピー(&C)"), this);
    CopyButton->OnClick = [this] { CopyList(); };
    CloseButton = new TButton(QStringLiteral("閉じる"), this);
    CloseButton->OnClick = [this] { Close(); };
    for (TButton* b :
         {RefreshButton, SaveTextButton, SaveCsvButton, SaveOffsetsButton, CopyButton}) {
        buttons->addWidget(b);
    }
    // The stretch takes the spare width, which keeps the close button apart at the right end.
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    top->addLayout(buttons);

    const int digits = List->fontMetrics().horizontalAdvance(QStringLiteral("0000000000"));
    List->setColumnWidth(0, 50);
    for (int c = 1; c < 5; ++c) {
        List->setColumnWidth(c, digits);
    }
    List->setColumnWidth(5, 190);
}

void TDiffListForm::Place()
{
    // Beside the main window where the screen has room, so that the panes the rows move
    // stay in sight; over it, a little down and to the right, where it has none.
    const QRect main = FOwner->frameGeometry();
    const QRect room = FOwner->screen()->availableGeometry();
    const QSize size = frameGeometry().size();
    // Tried in this order: right of the main window, below it, left of it. QRect's right() and
    // bottom() are the last pixel inside, hence the + 1: a window at x 100 and 800 wide has
    // right() 899, so the place beside it starts at 900.
    const QPoint places[] = {
        {main.right() + 1, main.top()},
        {main.left(), main.bottom() + 1},
        {main.left() - size.width(), main.top()},
    };
    for (const QPoint& at : places) {
        if (room.contains(QRect(at, size))) {
            move(at);
            return;
        }
    }
    move(main.topLeft() + QPoint(60, 60));
}

void TDiffListForm::Open()
{
    // Placed on the first opening only, so that a later one leaves the window where the user has
    // moved it.
    if (!FPlaced) {
        FPlaced = true;
        Place();
    }
    Show();
    // A list whose making was stopped or failed left FCurrent false, so opening again makes it
    // anew. A stopped save leaves FCurrent true, and the rows are kept.
    if (!FJob.Running() && !FCurrent) {
        Refresh();
    }
}

void TDiffListForm::Refresh()
{
    if (FJob.Running()) {
        return;
    }
    // Before the check for two loaded files, so that a refresh with an empty pane shows no rows of
    // an earlier pair under the message.
    Forget();
    const TPaneStore& leftPane = FPanes.Left->Store();
    const TPaneStore& rightPane = FPanes.Right->Store();
    if (!TDiffListSide::Loaded(leftPane) || !TDiffListSide::Loaded(rightPane)) {
        Status->SetCaption(kNeedBoth);
        return;
    }
    const TJobTexts texts{QStringLiteral("相違を探しています..."),
                          QStringLiteral("一覧の作成を中止しました。［更新］で作り直せます。"),
                          QStringLiteral("一覧を作れませんでした。")};
    std::shared_ptr<const TByteSource> left;
    std::shared_ptr<const TByteSource> right;
    // Runs on the window's thread. A failure is thrown on from here, so RunJob is not reached and
    // no work starts on half a pair.
    SayFailure(texts.Failed, [&] {
        FLeft = TDiffListSide::OfPane(leftPane, QStringLiteral("左"));
        FRight = TDiffListSide::OfPane(rightPane, QStringLiteral("右"));
        left = FLeft.OpenInput();
        right = FRight.OpenInput();
    });
    // The worker puts its result here and the closing step takes it. Both hold it by shared
    // pointer, and the work does not capture the window, so a worker that outlives the window
    // still writes to valid memory.
    auto found = std::make_shared<std::optional<std::vector<THunk>>>();
    RunJob(
        texts,
        [left, right, found](TBackgroundJob::TRun& job) {
            *found = Align(
                *left, *right,
                [&job](std::int64_t done, std::int64_t total) { job.Progress(done, total); },
                job.StopFlag());
        },
        [this, found] {
            // The files must still hold what the panes loaded, or the list is of others.
            FLeft.CheckUnchanged();
            FRight.CheckUnchanged();
            // value() throws when there is no result instead of reading an empty one, and
            // SayFailure then reports it as a failed list.
            std::vector<THunk> hunks = std::move(found->value());
            FTotals = AlignTotals(hunks, FLeft.Size(), FRight.Size());
            // Asked before the hunks are moved into the model, as the vector's content cannot be
            // relied on afterwards. The totals are taken before the move for the same reason.
            const bool any = !hunks.empty();
            Model->SetHunks(std::move(hunks), FLeft.ShownInput(), FRight.ShownInput());
            // Only after SetHunks, since the dump shares the rows the model now holds. Row numbers
            // and hunk numbers are therefore the same, which ChooseRow and the dump's handlers
            // rely on.
            Aligned->SetPair(Model->SharedHunks(), FLeft.Size(), FRight.Size(),
                             TAlignedBytes(FLeft.ShownInput(), FRight.ShownInput()));
            Totals->SetCaption(DiffListTotalsText(FTotals));
            // Set once the checks above have passed, and before SetBusy, which would otherwise
            // leave the save and copy buttons disabled.
            FCurrent = true;
            SetBusy(false);
            Status->SetCaption(
                any ? QStringLiteral("行を選ぶと、左右のペインがその位置へ移ります。") : QString());
            List->SetCurrentRow(0);
        });
}

void TDiffListForm::FilesChanged()
{
    if (!FJob.Running() && !FCurrent) {
        return;
    }
    // The work is stopped and its closing step dropped before the list is forgotten; that step
    // would fill the window with the old files' hunks.
    FJob.Stop();
    FDone = nullptr;
    Forget();
    SetBusy(false);
    Status->SetCaption(
        QStringLiteral("ペインのファイルが変わりました。［更新］で一覧を作り直します。"));
}

void TDiffListForm::Forget()
{
    Model->Clear();
    Aligned->Clear();
    Totals->SetCaption(QString());
    // Has to come before SetBusy below, which disables saving and copying by it.
    FCurrent = false;
    FLeft = TDiffListSide();
    FRight = TDiffListSide();
    SetBusy(false);
}

void TDiffListForm::ChooseRow(int row)
{
    const std::vector<THunk>& hunks = Model->Hunks();
    // Rows outside the list do nothing: with 3 hunks, 0 to 2 go on, while -1 and 3 return.
    if (!FCurrent || row < 0 || static_cast<std::size_t>(row) >= hunks.size()) {
        return;
    }
    const THunk& h = hunks[static_cast<std::size_t>(row)];
    FNavigator.GoToAddresses(h.LeftPos, h.RightPos);
    Aligned->ShowHunk(row);
}

void TDiffListForm::StopClick()
{
    if (!FJob.Running()) {
        return;
    }
    FJob.Stop();
    FDone = nullptr;
    // After a stopped save or copy FCurrent is still true, so this enables the save and copy
    // buttons again. After a stopped refresh they stay disabled.
    SetBusy(false);
    Status->SetCaption(FTexts.Stopped);
}

void TDiffListForm::RunJob(const TJobTexts& texts, TBackgroundJob::TWork work,
                           std::function<void()> done)
{
    // Callers first make sure that no work runs, as a second start would replace the closing step
    // of the first. The step and the texts are stored before the start because Poll and StopClick
    // read them.
    FDone = std::move(done);
    FTexts = texts;
    ProgressBar1->SetMax(0);
    ProgressBar1->SetPosition(0);
    FJob.Start(std::move(work));
    SetBusy(true);
    Status->SetCaption(texts.Doing);
}

void TDiffListForm::Poll()
{
    if (!FJob.Running()) {
        return; // the timer and the worker's wake-up both came for a run already ended
    }
    ProgressBar1->SetMax(FJob.Total());
    ProgressBar1->SetPosition(FJob.Done());
    ProgressBar1->Sync();
    if (!FJob.Finished()) {
        return;
    }
    // Taken out of the member first, so that the step stays alive while it runs even if FDone is
    // set anew. A moved-from std::function has no specified content, hence the explicit nullptr.
    const std::function<void()> done = std::move(FDone);
    FDone = nullptr;
    // The controls and the status line are reset before the outcome is known: a failure then
    // leaves the window usable, and the closing step's own message is not wiped.
    SetBusy(false);
    Status->SetCaption(QString());
    SayFailure(FTexts.Failed, [&] {
        // Before the closing step, so that work that failed skips it: a failed save does not say
        // that it has saved.
        FJob.End(); // the work's failure goes to the error box from here
        if (done) {
            done();
        }
    });
}

void TDiffListForm::SayFailure(const QString& failed, const std::function<void()>& step)
{
    try {
        step();
    } catch (const EFileChanged& e) {
        // As the main window says it, so that the user knows to load the file again.
        Status->SetCaption(QStringLiteral("ファイル ") + IsolatedName(e.FileName()) +
                           QStringLiteral(" は読み込んだ後で変更されました。") + failed);
        // A bare throw passes on the same exception with its own type, so the caller's remaining
        // steps are skipped as well.
        throw;
    } catch (...) {
        Status->SetCaption(failed);
        throw;
    }
}

void TDiffListForm::SetBusy(bool busy)
{
    StopButton->setEnabled(busy);
    RefreshButton->setEnabled(!busy);
    for (TButton* b : {SaveTextButton, SaveCsvButton, SaveOffsetsButton, CopyButton}) {
        // Needs both an idle worker and a current list, so callers that change FCurrent do so
        // before they call this.
        b->setEnabled(!busy && FCurrent);
    }
    ProgressBar1->setVisible(busy);
    if (!busy) {
        ProgressBar1->SetPosition(0);
        ProgressBar1->Sync();
    }
    // Escape stops the work while there is some, and closes the window otherwise.
    SetCancelButton(busy ? StopButton : CloseButton);
}
