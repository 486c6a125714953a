#include "DataValuesForm.h"

#include "Application.h"
#include "Controls.h"
#include "DumpFormat.h"
#include "PaneStore.h"
#include "RichEdit.h"
#include "ViewEvents.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kDifferMark = QStringLiteral("≠ ");
// A pale red behind the values that differ, as the panes' red; the "≠" says it as well
// for whoever does not see the colour.
const QColor kDifferBackground(255, 218, 218);

} // namespace

TValueBytes PaneBytesAt(const TPaneStore& store, std::int64_t address)
{
    TValueBytes side;
    side.Present = store.Count() > 0;
    if (!side.Present || address < 0) {
        return side;
    }
    const auto append = [&side](const std::uint8_t* from, std::int64_t count) {
        side.Bytes.insert(side.Bytes.end(), from, from + count);
    };
    std::int64_t pos = address;
    while (side.Bytes.size() < static_cast<std::size_t>(kValueBytes)) {
        const std::int64_t line = pos / kDumpBytesPerLine;
        const std::int64_t offset = pos % kDumpBytesPerLine;
        const std::int64_t want = std::min<std::int64_t>(
            kValueBytes - static_cast<std::int64_t>(side.Bytes.size()), kDumpBytesPerLine - offset);
        if (line >= store.Count()) {
            side.Stop = TBytesStop::End;
            break;
        }
        // A line as the pane holds it or reads it from its file where it lies.
        std::uint8_t bytes[kDumpBytesPerLine];
        const int n = store.LineBytes(line, bytes);
        if (n == kDumpBytesPerLine) {
            append(bytes + offset, want);
            pos += want;
            continue;
        }
        if (n >= 0) {
            // A short line ends the file.
            if (offset < n) {
                append(bytes + offset, std::min<std::int64_t>(want, n - offset));
            }
            side.Stop = TBytesStop::End;
            break;
        }
        if (store.UnreadableRun(line) > 0) {
            side.Stop = TBytesStop::Unreadable; // the pane shows "??" there
            break;
        }
        side.Stop = TBytesStop::Edited;
        break;
    }
    return side;
}

TDataValuesForm::TDataValuesForm(QWidget* owner, const TComparedPanes& panes)
    : TForm(owner, Qt::Tool), FOwner(owner), FPanes(panes), FSource(panes.Right)
{
    SetCaption(QStringLiteral("データの解釈"));
    setAccessibleName(QStringLiteral("データの解釈"));
    setFont(ProportionalFont());
    Build();
    resize(460, 560);

    for (TRichEdit* pane : {panes.Left, panes.Right}) {
        // Where the carets stand now is no move.
        FLastCarets[pane == panes.Left ? 0 : 1] = pane->CaretPos();
        auto* hook = new TViewEvents(pane);
        hook->OnPaint = [this, pane] { PanePainted(pane); };
        FHooks.emplace_back(hook);
    }
}

TDataValuesForm::~TDataValuesForm()
{
    // The panes may outlive this window: their hooks may not call in here any more.
    for (const QPointer<TViewEvents>& hook : FHooks) {
        delete hook.data();
    }
}

void TDataValuesForm::Build()
{
    auto* top = new QVBoxLayout(this);
    Address = new TLabel(this);
    Address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(Address);

    const std::vector<QString> types = ValueTypes();
    Table = new QTableWidget(static_cast<int>(types.size()), 3, this);
    Table->setAccessibleName(QStringLiteral("解釈した値"));
    Table->setHorizontalHeaderLabels(
        {QStringLiteral("型"), QStringLiteral("左"), QStringLiteral("右")});
    Table->verticalHeader()->hide();
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setWordWrap(false);
    Table->setFont(FixedFont());
    Table->horizontalHeader()->setStretchLastSection(true);
    const int rowHeight = Table->fontMetrics().height() + 6;
    Table->verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int row = 0; row < Table->rowCount(); ++row) {
        for (int column = 0; column < 3; ++column) {
            auto* item = new QTableWidgetItem();
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            Table->setItem(row, column, item);
        }
    }
    const int wide = Table->fontMetrics().horizontalAdvance(QStringLiteral("-9223372036854775808"));
    Table->setColumnWidth(
        0, Table->fontMetrics().horizontalAdvance(QStringLiteral("≠ UNIX 時刻 64 LE")) + 12);
    Table->setColumnWidth(1, wide + 12);
    top->addWidget(Table, 1);

    auto* buttons = new QHBoxLayout();
    CloseButton = new TButton(QStringLiteral("閉じる"), this);
    CloseButton->OnClick = [this] { Close(); };
    SetCancelButton(CloseButton);
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    top->addLayout(buttons);
}

void TDataValuesForm::Place()
{
    // Beside the main window where the screen has room, so that the panes stay in
    // sight; over its right edge where it has none.
    const QRect main = FOwner->frameGeometry();
    const QRect room = FOwner->screen()->availableGeometry();
    const QSize size = frameGeometry().size();
    for (const QPoint& at :
         {QPoint(main.right() + 1, main.top()), QPoint(main.left() - size.width(), main.top())}) {
        if (room.contains(QRect(at, size))) {
            move(at);
            return;
        }
    }
    move(std::max(room.left(), main.right() - size.width()), main.top() + 40);
}

void TDataValuesForm::Open(TRichEdit* pane)
{
    FSource = pane == FPanes.Left ? FPanes.Left : FPanes.Right;
    if (!FPlaced) {
        FPlaced = true;
        Place();
    }
    Refresh();
    Show();
    // Where it has to stand over the main window, never over the cells it reads (those of
    // the caret's line).
    const TTextPos caret = FSource->CaretPos();
    const std::int64_t first = caret.Column / kDumpCellChars;
    const std::int64_t last = std::min<std::int64_t>(first + kValueBytes, kDumpBytesPerLine) - 1;
    const QRect shown = FSource->SpanOnScreen({caret.Row, first * kDumpCellChars},
                                              {caret.Row, last * kDumpCellChars + 2});
    if (!shown.isNull()) {
        MoveClearOf(shown, FSource->Layout().LineHeight());
    }
}

void TDataValuesForm::PanePainted(TRichEdit* pane)
{
    const int side = pane == FPanes.Left ? 0 : 1;
    const TTextPos caret = pane->CaretPos();
    if (caret != FLastCarets[side]) {
        FLastCarets[side] = caret;
        // When a jump moves both carets, the focused pane's is the one the user reads.
        TRichEdit* other = side == 0 ? FPanes.Right : FPanes.Left;
        if (!Focused(other)) {
            FSource = pane;
        }
    }
    if (isVisible()) {
        Refresh();
    }
}

bool TDataValuesForm::Focused(const TRichEdit* pane)
{
    // The main window's focus widget stays while this window is active.
    return pane->window()->focusWidget() == pane;
}

void TDataValuesForm::Refresh()
{
    const TTextPos caret = FSource->CaretPos();
    FAddress = caret.Row * kDumpBytesPerLine + caret.Column / kDumpCellChars;
    const QString caption =
        QStringLiteral("アドレス 0x%1 (%2)　%3のキャレット")
            .arg(QString::number(FAddress, 16).toUpper().rightJustified(6, u'0'))
            .arg(FAddress)
            .arg(FSource == FPanes.Left ? QStringLiteral("左") : QStringLiteral("右"));
    if (Address->Caption() != caption) {
        Address->SetCaption(caption);
    }
    ShowRows(ValueRows(PaneBytesAt(FPanes.Left->Store(), FAddress),
                       PaneBytesAt(FPanes.Right->Store(), FAddress)));
}

void TDataValuesForm::ShowRows(const std::vector<TValueRow>& rows)
{
    const auto set = [](QTableWidgetItem* item, const QString& text, const QString& speech,
                        bool differs) {
        if (item->text() != text) {
            item->setText(text);
        }
        if (item->data(Qt::AccessibleTextRole).toString() != speech) {
            item->setData(Qt::AccessibleTextRole, speech);
        }
        const QBrush background = differs ? QBrush(kDifferBackground) : QBrush();
        if (item->background() != background) {
            item->setBackground(background);
        }
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TValueRow& row = rows[i];
        const int r = static_cast<int>(i);
        // Whichever cell has the focus, a screen reader says the whole row.
        const QString speech = RowSpeech(row);
        set(Table->item(r, 0), row.Differs ? kDifferMark + row.Type : row.Type, speech,
            row.Differs);
        set(Table->item(r, 1), row.Left, speech, row.Differs);
        set(Table->item(r, 2), row.Right, speech, row.Differs);
    }
    FRows = rows;
}
