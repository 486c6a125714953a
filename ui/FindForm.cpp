/*
 * Searches the bytes behind one or both dump panes without blocking the window, and selects the
 * nearest match. FindClick and FindNext both lead to Start, which turns the pattern into bytes,
 * takes the start address from the caret in FPane, and hands the search to FJob. Poll then runs on
 * the window's thread, shows progress, and calls Finish once the worker is done; Finish picks one
 * hit and Select shows it. FRunPanes and FResults run parallel, index for index. Select moves
 * FPane to the match's pane, where the next search continues.
 */
#include "FindForm.h"

#include "Application.h"
#include "Controls.h"
#include "DiffListSide.h"
#include "DumpFormat.h"
#include "Exception.h"
#include "ProgressBar.h"
#include "RichEdit.h"
#include "TextViewAccessible.h"
#include "WrapNotice.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// How often the window looks at the worker.
// A search that ends sooner shows no progress at all, so a short one does not flicker.
constexpr qint64 kShowProgressMs = 200;

const QString kNotFound = QStringLiteral("見つかりませんでした");

// The file address of a caret position in a dump.
std::int64_t AddressOf(TTextPos pos)
{
    // Whole cells are counted, so a caret anywhere within a cell gives that cell's byte; Select
    // does the reverse.
    return pos.Row * kDumpBytesPerLine + pos.Column / kDumpCellChars;
}

} // namespace

TFindForm::TFindForm(QWidget* owner, const TComparedPanes& panes)
    : TForm(owner, Qt::Dialog), FOwner(owner), FPanes(panes), FPane(panes.Right),
      FJob(this, [this] { Poll(); })
{
    SetCaption(QStringLiteral("検索"));
    setAccessibleName(QStringLiteral("検索"));
    setFont(ProportionalFont());
    Build();
    OnClose = [this] { StopClick(); };
    // Must follow Build, which creates the bar and the stop button that this hides.
    SetBusy(false);
}

TFindForm::~TFindForm()
{
    // The job stops its work as it goes: the work never hears of the window again.
}

void TFindForm::Build()
{
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    Pattern = new QLineEdit(this);
    Pattern->setAccessibleName(QStringLiteral("検索する内容"));
    Kind = new QComboBox(this);
    Kind->addItems({QStringLiteral("16 進数のバイト"), QStringLiteral("テキスト (ASCII)"),
                    QStringLiteral("テキスト (UTF-8)"), QStringLiteral("テキスト (Shift_JIS)"),
                    QStringLiteral("テキスト (UTF-16LE)")});
    Direction = new QComboBox(this);
    Direction->addItems({QStringLiteral("次へ (後ろへ)"), QStringLiteral("前へ (先頭へ)")});
    Where = new QComboBox(this);
    Where->addItems({QStringLiteral("左のファイル"), QStringLiteral("右のファイル"),
                     QStringLiteral("両方のファイル")});
    Where->setCurrentIndex(static_cast<int>(TWhere::Both));
    form->addRow(QStringLiteral("検索する内容(&T):"), Pattern);
    form->addRow(QStringLiteral("形式(&K):"), Kind);
    form->addRow(QStringLiteral("方向(&D):"), Direction);
    form->addRow(QStringLiteral("対象(&W):"), Where);
    top->addLayout(form);

    const TJobRow work = AddJobRow(this, top, 160, [this] { StopClick(); });
    Status = work.Status;
    ProgressBar1 = work.Bar;
    StopButton = work.Stop;

    auto* buttons = new QHBoxLayout();
    FindButton = new TButton(QStringLiteral("検索(&F)"), this);
    FindButton->setDefault(true);
    FindButton->OnClick = [this] { FindClick(); };
    CloseButton = new TButton(QStringLiteral("閉じる"), this);
    CloseButton->OnClick = [this] { Close(); };
    SetCancelButton(CloseButton);
    buttons->addStretch(1);
    buttons->addWidget(FindButton);
    buttons->addWidget(CloseButton);
    top->addLayout(buttons);
    connect(Pattern, &QLineEdit::returnPressed, this,
            [this] { Application->Guard([this] { FindClick(); }); });
    resize(420, sizeHint().height());
}

void TFindForm::Open(TRichEdit* pane)
{
    if (pane != nullptr) {
        FPane = pane;
    }
    // Centred on the owner at the first opening only; later openings leave the window where it was
    // last put.
    if (!FPlaced) {
        FPlaced = true;
        const QRect main = FOwner->frameGeometry();
        move(main.center() - QPoint(width() / 2, height() / 2));
    }
    TForm::Show();
    Pattern->setFocus();
    Pattern->selectAll();
}

void TFindForm::FindClick()
{
    Start(Direction->currentIndex() == 0);
}

void TFindForm::FindNext(bool forward, TRichEdit* pane)
{
    if (pane != nullptr) {
        FPane = pane;
    }
    // With no pattern, or one of spaces alone, the window opens to ask for one and no search
    // starts.
    if (Pattern->text().trimmed().isEmpty()) {
        Open(pane);
        return;
    }
    Start(forward);
}

void TFindForm::Start(bool forward)
{
    // A request made during a run is dropped: the lines below replace FRunPanes and FResults,
    // which Finish still needs for that run.
    if (FJob.Running()) {
        return;
    }
    const auto kind = static_cast<TPatternKind>(Kind->currentIndex());
    const std::optional<std::vector<std::uint8_t>> pattern = PatternBytes(Pattern->text(), kind);
    if (!pattern) {
        Status->SetCaption(
            kind == TPatternKind::Hex
                ? QStringLiteral("16 進数のバイトを入力してください（例: 4D 5A 90）。")
                : QStringLiteral("その形式で表せる文字を入力してください。"));
        return;
    }
    const auto where = static_cast<TWhere>(Where->currentIndex());
    std::vector<TRichEdit*> panes;
    if (where != TWhere::Right) {
        panes.push_back(FPanes.Left);
    }
    if (where != TWhere::Left) {
        panes.push_back(FPanes.Right);
    }
    // From the caret's cell on, or past the match selected there.
    const TTextPos anchor = FPane->AnchorPos();
    const TTextPos caret = FPane->CaretPos();
    // The smaller end is the selection's start, whichever way it was made. With a match at address
    // 16 selected, a forward search starts at 17, so it can still find a match that overlaps the
    // old one. The one address serves both files.
    std::int64_t from = AddressOf(std::min(anchor, caret));
    if (forward && anchor != caret) {
        ++from;
    }

    std::vector<std::shared_ptr<const TByteSource>> inputs;
    std::vector<TRichEdit*> searched;
    // Opening a reader may throw; the run members are set only after this block, so they are
    // unchanged when it fails.
    try {
        for (TRichEdit* pane : panes) {
            if (!TDiffListSide::Loaded(pane->Store())) {
                continue;
            }
            const QString which = pane == FPanes.Left ? QStringLiteral("左") : QStringLiteral("右");
            inputs.push_back(TDiffListSide::OfPane(pane->Store(), which).OpenInput());
            searched.push_back(pane);
        }
    } catch (const Exception& e) {
        Status->SetCaption(e.ShownMessage());
        return;
    }
    if (inputs.empty()) {
        Status->SetCaption(QStringLiteral("ファイルが読み込まれていません。"));
        return;
    }
    FRunPanes = searched;
    FRunLength = static_cast<std::int64_t>(pattern->size());
    FRunForward = forward;
    // One result per input, filled by index. The work captures this pointer and copies of the
    // rest, not the form, so it reads no member that the window's thread may change or destroy
    // meanwhile.
    FResults = std::make_shared<std::vector<TFindHit>>(inputs.size());
    Status->SetCaption(QString());
    FLastNotice.clear();
    FJob.Start(
        [inputs, bytes = *pattern, from, forward, results = FResults](TBackgroundJob::TRun& run) {
            std::int64_t total = 0;
            for (const auto& input : inputs) {
                total += input->Size();
            }
            std::int64_t before = 0;
            // Progress runs over the inputs as one span: with sizes 100 and 50, 20 bytes done in
            // the second are reported as 120 of 150. A stop leaves the results of inputs not yet
            // reached untouched.
            for (std::size_t i = 0; i < inputs.size() && !run.Stopped(); ++i) {
                (*results)[i] = FindBytes(*inputs[i], bytes, from, forward, run.StopFlag(),
                                          [&](std::int64_t done, std::int64_t all) {
                                              // Each input counts its size (and the pattern's)
                                              // once.
                                              run.Progress(before + std::min(done, all), total);
                                          });
                before += inputs[i]->Size();
            }
        });
    FSince.start();
    SetBusy(true);
}

void TFindForm::Poll()
{
    // A poll queued before a stop or before Finish can still arrive; without this check it could
    // finish the same run twice.
    if (!FJob.Running()) {
        return;
    }
    if (FSince.elapsed() >= kShowProgressMs) {
        if (!ProgressBar1->isVisible()) {
            Status->SetCaption(QStringLiteral("検索しています..."));
            ProgressBar1->setVisible(true);
            StopButton->setVisible(true);
        }
        // A total of 0 becomes 1, so the bar keeps a range that is not empty.
        ProgressBar1->SetMax(std::max<std::int64_t>(FJob.Total(), 1));
        ProgressBar1->SetPosition(FJob.Done());
        ProgressBar1->Sync();
    }
    if (FJob.Finished()) {
        Finish();
    }
}

void TFindForm::Finish()
{
    // Comes before End, which rethrows what the work threw, so the window is usable again after a
    // failed search too.
    SetBusy(false);
    Status->SetCaption(QString());
    try {
        FJob.End();
    } catch (const Exception& e) {
        Status->SetCaption(QStringLiteral("検索できませんでした: ") + e.ShownMessage());
        return;
    }
    // The nearest match that lies ahead; a match found by going round comes after any
    // that did not, and at a tie the pane of the caret wins.
    TSideHit best;
    for (std::size_t i = 0; i < FRunPanes.size(); ++i) {
        const TFindHit& hit = (*FResults)[i];
        if (hit.Position < 0) {
            continue;
        }
        const auto better = [this](const TFindHit& a, const TFindHit& b) {
            if (a.Wrapped != b.Wrapped) {
                return !a.Wrapped;
            }
            return FRunForward ? a.Position < b.Position : a.Position > b.Position;
        };
        // Forward, with plain hits at 32 on the left and 16 on the right, the right one wins; were
        // the 16 wrapped, the left would. With both plain at 32, better is false both ways, and
        // the right replaces the left only if it is FPane.
        if (best.Pane == nullptr || better(hit, best.Hit) ||
            (!better(best.Hit, hit) && FRunPanes[i] == FPane)) {
            best = {FRunPanes[i], hit};
        }
    }
    if (best.Pane == nullptr) {
        Status->SetCaption(kNotFound);
        Notice(kNotFound);
        return;
    }
    Select(best, FRunLength);
}

void TFindForm::Select(const TSideHit& found, std::int64_t length)
{
    TRichEdit* pane = found.Pane;
    const std::int64_t first = found.Hit.Position;
    // Both ends are inclusive: 3 bytes found at address 5 end at 7, and the selection reaches the
    // last character of that cell.
    const std::int64_t last = first + length - 1;
    const TTextPos from{first / kDumpBytesPerLine, kDumpCellChars * (first % kDumpBytesPerLine)};
    const TTextPos to{last / kDumpBytesPerLine,
                      kDumpCellChars * (last % kDumpBytesPerLine) + kDumpCellChars - 1};
    pane->SetSelection(from, to);
    const int page = pane->Layout().PageLines(pane->viewport()->height());
    // Centres the match's first row: a page of 21 lines leaves 10 above it.
    pane->SetTopRow(from.Row - (page - 1) / 2);
    // Set before Notice, which places its tip over FPane.
    FPane = pane;
    // The main window's keyboard goes to the match's pane, there now when 検索 is not in
    // front and once it goes: its selection shows either way, and keys go on from it.
    pane->setFocus(Qt::OtherFocusReason);
    KeepClearOf(pane, from, to);
    const QString where =
        QStringLiteral("%1のアドレス 0x%2 に見つかりました")
            .arg(pane == FPanes.Left ? QStringLiteral("左") : QStringLiteral("右"))
            .arg(QString::number(first, 16).toUpper().rightJustified(6, u'0'));
    Status->SetCaption(where);
    if (found.Hit.Wrapped) {
        Notice(WrapNotice(FRunForward));
    } else {
        TTextViewAccessible::Announce(pane, where);
    }
}

void TFindForm::KeepClearOf(TRichEdit* pane, TTextPos from, TTextPos to)
{
    // Select calls this after scrolling, as the match's place on the screen depends on it. A null
    // rectangle leaves the window where it is.
    const QRect match = pane->SpanOnScreen(from, to);
    if (isVisible() && !match.isNull()) {
        // A line's height of room above and below, so that the lines beside the match
        // show too.
        MoveClearOf(match, pane->Layout().LineHeight());
    }
}

void TFindForm::Notice(const QString& text)
{
    FLastNotice = text;
    TRichEdit* near = FPane;
    const QPoint at = near->mapToGlobal(QPoint(near->width() / 3, near->height() / 2));
    TApplication::ShowPlainTip(at, text, near);
    TTextViewAccessible::Announce(near, text);
}

void TFindForm::StopClick()
{
    // Closing the window and changing the files come here too, so with no search under way the
    // status must stay as it stands.
    if (!FJob.Running()) {
        return;
    }
    FJob.Stop();
    // Poll ignores a stopped run, so Finish does not come to enable the button; it is done here.
    SetBusy(false);
    Status->SetCaption(QStringLiteral("検索を中止しました。"));
}

void TFindForm::FilesChanged()
{
    StopClick();
}

// Going busy does not show the bar and the stop button: Poll does that once the delay has passed.
void TFindForm::SetBusy(bool busy)
{
    FindButton->setEnabled(!busy);
    if (!busy) {
        ProgressBar1->setVisible(false);
        StopButton->setVisible(false);
    }
}
