#include "DiffNavigator.h"

#include "Application.h"
#include "Comparison.h"
#include "ContextMenu.h"
#include "DumpAddress.h"
#include "DumpFormat.h"
#include "InputDialog.h"
#include "MarkScrollBar.h"
#include "Memo.h"
#include "RichEdit.h"
#include "TextViewAccessible.h"
#include "ViewEvents.h"
#include "WrapNotice.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

const QString kNoDifference = QStringLiteral("相違はありません");

// The byte of a cell as its pane shows it, or nothing when the pane has no such cell.
QString CellByte(const TPaneStore& store, std::int64_t row, std::int64_t cell)
{
    if (row >= store.RowCount()) {
        return {};
    }
    const QString text = store.RowText(row).mid(kDumpCellChars * cell, 2);
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    return hex.match(text).hasMatch() ? text : QString();
}

// The column of the first red character of a row, or 0.
std::int64_t FirstRed(const TPaneStore& store, std::int64_t row)
{
    return std::max<std::int64_t>(store.FirstColumnIn(row, clRed), 0);
}

} // namespace

TDiffNavigator::TDiffNavigator(const TComparedPanes& panes, std::function<void()> showList)
    : FPanes(panes), FShowList(std::move(showList))
{
    FSeenRevision = panes.Comparison->Version();
    FMarkBar = new TMarkScrollBar();
    FMarkBar->OnMarks = [this](std::vector<bool>& marked) { FillMarks(marked); };
    panes.Right->setVerticalScrollBar(FMarkBar);
    panes.Right->Refresh(); // the new bar takes the pane's range and place

    for (TRichEdit* pane : {panes.Left, panes.Right}) {
        auto* hook = new TViewEvents(pane);
        hook->OnKey = [this, pane](const QKeyEvent& key) { return Key(key, pane); };
        hook->OnToolTip = [this, pane](QPoint point) { return CellTip(pane, point); };
        hook->OnContextMenu = [this, pane](QPoint global) { BuildMenu(pane)->Popup(global); };
        FHooks.push_back(hook);
        FConnections.push_back(QObject::connect(
            pane->verticalScrollBar(), &QScrollBar::valueChanged, [this, pane] { Follow(pane); }));
    }
    // The marks are looked at again whenever the right pane repaints, which it does
    // after every change of its text or colours, so a finished comparison shows at once.
    FHooks.back()->OnPaint = [this] { FMarkBar->SetMarksRevision(MarksRevision()); };

    auto* log = new TViewEvents(panes.Log);
    log->OnKey = [this](const QKeyEvent& key) { return Key(key, FPanes.Log); };
    log->OnContextMenu = [this](QPoint global) { BuildMenu(FPanes.Log)->Popup(global); };
    log->OnDoubleClick = [this](QPoint point) { GoToLogRow(FPanes.Log->PosAt(point).Row); };
    FHooks.push_back(log);
}

TDiffNavigator::~TDiffNavigator()
{
    // The panes outlive this object a little (their window is being destroyed): nothing
    // of theirs may call back in here.
    for (const QMetaObject::Connection& c : FConnections) {
        QObject::disconnect(c);
    }
    for (TViewEvents* hook : FHooks) {
        delete hook;
    }
    FMarkBar->OnMarks = nullptr;
    delete FDialog.data();
}

std::vector<TCommand> TDiffNavigator::Commands(const TTextView* view)
{
    const bool any = !FPanes.Comparison->Lines().Empty();
    const bool dump = FPanes.Left->Store().Count() > 0 || FPanes.Right->Store().Count() > 0;
    std::vector<TCommand> commands{
        {QStringLiteral("次の相違へ(&N)"),
         {QKeySequence(Qt::Key_F6), QKeySequence(Qt::ALT | Qt::Key_Down)},
         any,
         [this] { NextDifference(); }},
        {QStringLiteral("前の相違へ(&B)"),
         {QKeySequence(Qt::SHIFT | Qt::Key_F6), QKeySequence(Qt::ALT | Qt::Key_Up)},
         any,
         [this] { PreviousDifference(); }},
        {QStringLiteral("アドレスへ移動(&G)..."),
         {QKeySequence(Qt::CTRL | Qt::Key_G)},
         dump,
         [this] { AskAddress(); }},
        {QStringLiteral("相違の一覧(&L)..."),
         {QKeySequence(Qt::CTRL | Qt::Key_L)},
         dump,
         [this] { FShowList(); }},
    };
    // The values at a pane's caret; the log has no bytes under its caret.
    if (view != FPanes.Log && OnShowValues) {
        TRichEdit* pane = view == FPanes.Left ? FPanes.Left : FPanes.Right;
        commands.push_back({QStringLiteral("データの解釈(&I)..."),
                            {QKeySequence(Qt::CTRL | Qt::Key_I)},
                            dump,
                            [this, pane] { OnShowValues(pane); }});
    }
    if (OnFind && OnFindNext) {
        TRichEdit* pane = view == FPanes.Left    ? FPanes.Left
                          : view == FPanes.Right ? FPanes.Right
                                                 : nullptr;
        commands.push_back({QStringLiteral("検索(&F)..."),
                            {QKeySequence(Qt::CTRL | Qt::Key_F)},
                            dump,
                            [this, pane] { OnFind(pane); }});
        commands.push_back(
            {QStringLiteral("次を検索(&X)"), {QKeySequence(Qt::Key_F3)}, dump, [this, pane] {
                 OnFindNext(true, pane);
             }});
        commands.push_back({QStringLiteral("前を検索(&V)"),
                            {QKeySequence(Qt::SHIFT | Qt::Key_F3)},
                            dump,
                            [this, pane] { OnFindNext(false, pane); }});
    }
    return commands;
}

bool TDiffNavigator::Key(const QKeyEvent& key, const TTextView* view)
{
    return RunCommandKey(Commands(view), key);
}

std::int64_t TDiffNavigator::StartLine(bool forward)
{
    if (FPanes.Comparison->Version() != FSeenRevision) {
        // The caret stands where the comparison last coloured; the first difference of
        // a new comparison is the one the user is after.
        FSeenRevision = FPanes.Comparison->Version();
        return forward ? -1 : std::numeric_limits<std::int64_t>::max();
    }
    return FPanes.Right->CaretPos().Row;
}

void TDiffNavigator::NextDifference()
{
    Step(true);
}

void TDiffNavigator::PreviousDifference()
{
    Step(false);
}

void TDiffNavigator::Step(bool forward)
{
    const TDiffIndex& index = FPanes.Comparison->Lines();
    if (index.Empty()) {
        Notice(kNoDifference);
        Announce(kNoDifference);
        return;
    }
    constexpr std::int64_t kPastEnd = std::numeric_limits<std::int64_t>::max();
    const std::int64_t from = StartLine(forward);
    std::int64_t line = forward ? index.Next(from) : index.Previous(from);
    const bool wrapped = line < 0;
    if (wrapped) {
        line = forward ? index.Next(-1) : index.Previous(kPastEnd);
    }
    GoToDifferingLine(line);
    // A reader hears where the jump went as the tooltip names a cell, after the
    // notice of a wrap.
    QString said = CellText(line, FPanes.Right->CaretPos().Column / kDumpCellChars);
    if (wrapped) {
        const QString notice = WrapNotice(forward);
        Notice(notice);
        said = notice + u'\u3000' + said;
    }
    Announce(said);
}

void TDiffNavigator::GoToDifferingLine(std::int64_t line)
{
    GoToLine(line, FirstRed(FPanes.Right->Store(), line));
}

void TDiffNavigator::GoToLine(std::int64_t line, std::int64_t column)
{
    FLastNotice.clear();
    FSeenRevision = FPanes.Comparison->Version();
    FShift = 0;
    FFollowing = true; // each pane is placed on its own; neither follows the other now
    for (TRichEdit* pane : {FPanes.Right, FPanes.Left}) {
        const TPaneStore& store = pane->Store();
        const std::int64_t row = std::clamp<std::int64_t>(line, 0, store.RowCount() - 1);
        const TTextPos pos{row, std::clamp<std::int64_t>(column, 0, store.RowLength(row))};
        pane->SetSelection(pos, pos);
        const int page = pane->Layout().PageLines(pane->viewport()->height());
        pane->SetTopRow(row - (page - 1) / 2);
    }
    FFollowing = false;
}

void TDiffNavigator::GoToAddresses(std::int64_t leftAddress, std::int64_t rightAddress)
{
    FLastNotice.clear();
    FSeenRevision = FPanes.Comparison->Version();
    std::int64_t rows[2] = {0, 0};
    int i = 0;
    for (const auto& [pane, address] :
         {std::pair{FPanes.Left, leftAddress}, std::pair{FPanes.Right, rightAddress}}) {
        const TPaneStore& store = pane->Store();
        const std::int64_t row =
            std::clamp<std::int64_t>(address / kDumpBytesPerLine, 0, store.RowCount() - 1);
        const std::int64_t column = std::clamp<std::int64_t>(
            kDumpCellChars * (address % kDumpBytesPerLine), 0, store.RowLength(row));
        pane->SetSelection({row, column}, {row, column});
        rows[i++] = row;
    }
    FShift = rows[1] - rows[0];
    FShiftRevision = FPanes.Comparison->Version();
    // The right pane is placed from the left one, as following it would place it, so
    // that both carets are in view whichever pane's end holds it back.
    FFollowing = true;
    TRichEdit* left = FPanes.Left;
    const int page = left->Layout().PageLines(left->viewport()->height());
    left->SetTopRow(rows[0] - (page - 1) / 2);
    FPanes.Right->SetTopRow(left->TopRow() + FShift);
    FFollowing = false;
}

void TDiffNavigator::GoToAddress(std::int64_t address)
{
    const TPaneStore& left = FPanes.Left->Store();
    const TPaneStore& right = FPanes.Right->Store();
    std::int64_t last = std::max(left.Count(), right.Count()) - 1;
    // A dump of whole lines ends in an empty line; the last line of bytes is the one
    // before it.
    if (last > 0 && left.RowLength(last) == 0 && right.RowLength(last) == 0) {
        --last;
    }
    const std::int64_t line = address / kDumpBytesPerLine;
    if (line > last) {
        GoToLine(std::max<std::int64_t>(0, last), std::numeric_limits<std::int64_t>::max());
        return;
    }
    GoToLine(line, kDumpCellChars * (address % kDumpBytesPerLine));
}

void TDiffNavigator::AskAddress()
{
    if (FDialog) {
        FDialog->raise();
        FDialog->activateWindow();
        return;
    }
    auto* dialog = new TInputDialog(FPanes.Right->window(), QStringLiteral("アドレスへ移動"),
                                    QStringLiteral("移動先のアドレス（16 進数）(&A):"));
    dialog->OnCheck = [](const QString& text) {
        return ParseHexAddress(text)
                   ? QString()
                   : QStringLiteral(
                         "16 進数のアドレスを入力してください（例: 1A2B、0x1A2B、1A2Bh）。");
    };
    dialog->OnAccept = [this](const QString& text) { GoToAddress(*ParseHexAddress(text)); };
    FDialog = dialog;
    dialog->Ask();
}

TInputDialog* TDiffNavigator::AddressDialog() const
{
    return FDialog.data();
}

bool TDiffNavigator::GoToLogRow(std::int64_t row)
{
    // Only the records of compared lines carry a line; text, typed or edited, is no record
    // however it reads.
    const std::optional<TLogRecord> record = FPanes.Log->Store().RecordAt(row);
    if (!record || (record->Kind != TLogKind::LineDiffer && record->Kind != TLogKind::LineAgree)) {
        return false;
    }
    GoToDifferingLine(record->Line);
    return true;
}

void TDiffNavigator::SetScrollSync(bool on)
{
    FSync = on;
    if (on) {
        Follow(FPanes.Right);
    }
}

void TDiffNavigator::Follow(const TRichEdit* source)
{
    if (!FSync || FFollowing) {
        return;
    }
    if (FShift != 0 && FPanes.Comparison->Version() != FShiftRevision) {
        FShift = 0; // a new comparison (or load) lines the panes up as the comparison does
    }
    FFollowing = true;
    const bool fromLeft = source == FPanes.Left;
    TRichEdit* other = fromLeft ? FPanes.Right : FPanes.Left;
    other->SetTopRow(source->TopRow() + (fromLeft ? FShift : -FShift));
    FFollowing = false;
}

QString TDiffNavigator::CellTip(const TRichEdit* pane, QPoint point) const
{
    const TTextLayout& layout = pane->Layout();
    if (point.y() < 0 || point.x() < 0) {
        return {};
    }
    // The character under the point: half a cell to the left, the nearest boundary.
    const TTextPos pos = pane->PosAt(QPoint(point.x() - layout.NarrowWidth() / 2, point.y()));
    const std::int64_t row = pane->TopRow() + point.y() / layout.LineHeight();
    const TPaneStore& store = pane->Store();
    if (pos.Row != row ||
        pos.Column >= std::min<std::int64_t>(store.RowLength(row), kDumpLineChars)) {
        return {};
    }
    return CellText(row, pos.Column / kDumpCellChars);
}

QString TDiffNavigator::CellText(std::int64_t row, std::int64_t cell) const
{
    return CellDescription(row * kDumpBytesPerLine + cell,
                           CellByte(FPanes.Left->Store(), row, cell),
                           CellByte(FPanes.Right->Store(), row, cell));
}

void TDiffNavigator::Announce(const QString& text) const
{
    // Said by the view that has the keyboard, where a reader's attention is.
    TTextView* view = FPanes.Right;
    for (TTextView* other :
         {static_cast<TTextView*>(FPanes.Left), static_cast<TTextView*>(FPanes.Log)}) {
        if (other->hasFocus()) {
            view = other;
        }
    }
    TTextViewAccessible::Announce(view, text);
}

void TDiffNavigator::Notice(const QString& text)
{
    FLastNotice = text;
    QWidget* near = FPanes.Right->hasFocus() || !FPanes.Left->hasFocus()
                        ? static_cast<QWidget*>(FPanes.Right)
                        : static_cast<QWidget*>(FPanes.Left);
    const QPoint at = near->mapToGlobal(QPoint(near->width() / 3, near->height() / 2));
    TApplication::ShowPlainTip(at, text, near);
}

std::uint64_t TDiffNavigator::MarksRevision() const
{
    // The marks depend on the index and on how many rows the track stands for.
    return FPanes.Comparison->Version() * 1000003u +
           static_cast<std::uint64_t>(FPanes.Right->Store().RowCount());
}

void TDiffNavigator::FillMarks(std::vector<bool>& marked) const
{
    const TDiffIndex& index = FPanes.Comparison->Lines();
    const std::int64_t rows = FPanes.Right->Store().RowCount();
    const auto pixels = static_cast<std::int64_t>(marked.size());
    if (index.Empty() || pixels == 0) {
        return;
    }
    // Pixel p stands for rows [p*rows/pixels, (p+1)*rows/pixels), at least one row.
    for (std::int64_t p = 0; p < pixels; ++p) {
        const std::int64_t from = p * rows / pixels;
        const std::int64_t to = std::max(from + 1, (p + 1) * rows / pixels);
        marked[static_cast<std::size_t>(p)] = index.Any(from, to - from);
    }
}

TContextMenu* TDiffNavigator::BuildMenu(TTextView* view)
{
    auto* menu = new TContextMenu(view);
    menu->AddUndoCommands(view);
    menu->AddCommands(Commands(view));
    if (view != FPanes.Log) {
        menu->addSeparator();
        menu->AddCheck(QStringLiteral("スクロールを同期する(&S)"), FSync,
                       [this](bool on) { SetScrollSync(on); });
    }
    menu->addSeparator();
    menu->AddEditCommands(view);
    return menu;
}
