#include "TextView.h"

#include "Application.h"
#include "Exception.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {
// Room left of the text for a caret at column 0.
constexpr int kMargin = 2;

// What a view without a document shows: one empty row that cannot change.
class TEmptyDocument : public TTextDocument
{
public:
    std::int64_t RowCount() const override { return 1; }
    QString RowText(std::int64_t) const override { return {}; }
    TTextPos Replace(TTextPos, TTextPos, const QString&) override { return {}; }
};

TTextDocument* EmptyDocument()
{
    static TEmptyDocument empty;
    return &empty;
}

QFont FixedPitchFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"),
                      QStringLiteral("Noto Sans Mono CJK JP"),
                      QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(12);
    return font;
}

bool IsPrintable(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7F;
    });
}
} // namespace

TTextView::TTextView(TTextDocument* document, QWidget* parent)
    : QAbstractScrollArea(parent), FDocument(EmptyDocument()), FCursor(FDocument)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setFont(FixedPitchFont());
    ApplyFont();
    SetDocument(document);
}

TTextView::~TTextView()
{
    FDocument->SetOnChanged(nullptr);
}

void TTextView::SetDocument(TTextDocument* document)
{
    FDocument->SetOnChanged(nullptr);
    FDocument = document ? document : EmptyDocument();
    FCursor.SetDocument(FDocument);
    FTopRow = 0;
    FScrollX = 0;
    FGoalX = -1;
    if (FDocument != EmptyDocument()) {
        FDocument->SetOnChanged([this] { ScheduleRefresh(); });
    }
    UpdateScrollRange();
    viewport()->update();
}

void TTextView::SetWordWrap(bool on)
{
    FWordWrap = on;
    FScrollX = 0;
    FLayout.SetWrapWidth(on ? std::max(1, viewport()->width() - 2 * kMargin) : 0);
    UpdateScrollRange();
    viewport()->update();
}

TTextPos TTextView::CaretPos() const
{
    ResolveSelection();
    FCursor.Clamp();
    return FCursor.Caret();
}

TTextPos TTextView::AnchorPos() const
{
    ResolveSelection();
    FCursor.Clamp();
    return FCursor.Anchor();
}

void TTextView::SetSelection(TTextPos anchor, TTextPos caret)
{
    ResolveSelection();
    FCursor.Select(anchor, caret);
    CaretMoved(false);
}

std::optional<QString> TTextView::SelectedText() const
{
    ResolveSelection();
    FCursor.Clamp();
    return FCursor.SelectedText(kMaxCopyChars);
}

void TTextView::SelectAll()
{
    ResolveSelection();
    FCursor.SelectAll();
    RestartBlink();
    viewport()->update();
}

void TTextView::CopyToClipboard()
{
    const std::optional<QString> text = SelectedText();
    if (!text) {
        throw EOutOfResources(QStringLiteral("選択範囲が大きすぎるためコピーできません"));
    }
    if (!text->isEmpty()) {
        QGuiApplication::clipboard()->setText(*text);
    }
}

void TTextView::CutToClipboard()
{
    CopyToClipboard();
    InsertText(QString());
}

void TTextView::PasteFromClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) {
        InsertText(text);
    }
}

void TTextView::InsertText(const QString& text)
{
    ResolveSelection();
    FCursor.Insert(text);
    CaretMoved(false);
}

void TTextView::SetTopRow(std::int64_t row)
{
    row = std::clamp<std::int64_t>(row, 0, FMaxTop);
    if (row != FTopRow) {
        FTopRow = row;
        SyncScrollBar();
        viewport()->update();
    }
}

void TTextView::ScheduleRefresh()
{
    if (!FRefreshPending) {
        FRefreshPending = true;
        QMetaObject::invokeMethod(
            this, [this] { Application->Guard([this] { Refresh(); }); }, Qt::QueuedConnection);
    }
}

void TTextView::Refresh()
{
    FRefreshPending = false;
    const bool atEnd = FTopRow >= FMaxTop;
    FCursor.Clamp();
    UpdateScrollRange();
    if (FFollowEnd && atEnd) {
        SetTopRow(FMaxTop);
    }
    viewport()->update();
    FDocument->ChangesSeen();
}

void TTextView::ApplyFont()
{
    const QFontMetrics fm(font());
    const int narrow = fm.horizontalAdvance(QLatin1Char('0'));
    int wide = fm.horizontalAdvance(QChar(0x3042)); // あ
    if (wide <= narrow) {
        wide = 2 * narrow; // a font without kana: fallback glyphs still get two cells
    }
    FLayout = TTextLayout(narrow, wide, fm.height());
    FLayout.SetWrapWidth(FWordWrap ? std::max(1, viewport()->width() - 2 * kMargin) : 0);
    FPainter.SetFont(font());
    UpdateScrollRange();
    viewport()->update();
}

int TTextView::ViewHeight() const
{
    return viewport()->height();
}

void TTextView::UpdateScrollRange()
{
    FMaxTop = FLayout.MaxTopRow(*FDocument, ViewHeight());
    FTopRow = std::clamp<std::int64_t>(FTopRow, 0, FMaxTop);
    SyncScrollBar();
}

void TTextView::SyncScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    FSyncingBar = true;
    bar->setRange(0, TTextLayout::ScrollMaximum(FMaxTop));
    bar->setPageStep(FLayout.PageLines(ViewHeight()));
    bar->setSingleStep(1);
    bar->setValue(TTextLayout::ScrollValue(FTopRow, FMaxTop));
    FSyncingBar = false;
}

void TTextView::scrollContentsBy(int, int)
{
    // The bar moved by the user: it is a view of FTopRow, not a pixel offset.
    if (!FSyncingBar) {
        FTopRow = TTextLayout::TopOfScrollValue(verticalScrollBar()->value(), FMaxTop);
        viewport()->update();
    }
}

std::vector<TRowLayout> TTextView::Page() const
{
    return FLayout.LayOutPage(*FDocument, FTopRow, ViewHeight());
}

TTextPos TTextView::PosAtPoint(QPoint point) const
{
    return FLayout.PosAt(Page(), point.x() - kMargin + FScrollX, point.y());
}

int TTextView::CaretTextX() const
{
    const TTextPos caret = FCursor.Caret();
    const TRowLayout row = FLayout.LayOutRow(*FDocument, caret.Row);
    const int line = TTextLayout::LineOf(row, caret.Column);
    return FLayout.XOf(row.Text, row.Starts[static_cast<std::size_t>(line)], caret.Column);
}

QRect TTextView::CaretRect() const
{
    const TTextPos caret = FCursor.Caret();
    if (caret.Row < FTopRow || caret.Row - FTopRow > FLayout.PageLines(ViewHeight())) {
        return {};
    }
    for (const TRowLayout& r : Page()) {
        if (r.Row == caret.Row) {
            const int line = TTextLayout::LineOf(r, caret.Column);
            const int x =
                kMargin - FScrollX +
                FLayout.XOf(r.Text, r.Starts[static_cast<std::size_t>(line)], caret.Column);
            return {x, r.Top + line * FLayout.LineHeight(), 1, FLayout.LineHeight()};
        }
    }
    return {};
}

void TTextView::EnsureCaretVisible()
{
    UpdateScrollRange();
    const TTextPos caret = FCursor.Caret();
    const int height = ViewHeight();
    std::int64_t top = FTopRow;
    if (caret.Row < top) {
        top = caret.Row;
    } else if (caret.Row - top >= FLayout.PageLines(height)) {
        top = FLayout.TopToShowAtBottom(*FDocument, caret, height);
    } else {
        const QRect rect = CaretRect();
        if (rect.isNull() || rect.bottom() >= height) {
            top = FLayout.TopToShowAtBottom(*FDocument, caret, height);
        }
    }
    SetTopRow(top);
    if (!FWordWrap) {
        const int x = CaretTextX();
        const int width = std::max(1, viewport()->width() - 2 * kMargin);
        if (x < FScrollX) {
            FScrollX = std::max(0, x - width / 3);
        } else if (x >= FScrollX + width) {
            FScrollX = x - width + width / 3;
        }
    }
}

void TTextView::CaretMoved(bool keepGoal)
{
    if (!keepGoal) {
        FGoalX = -1;
    }
    EnsureCaretVisible();
    RestartBlink();
    viewport()->update();
}

void TTextView::RestartBlink()
{
    FCaretOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus()) {
        FBlink.start(flash / 2, this);
    } else {
        FBlink.stop();
    }
}

void TTextView::PageBy(int direction, bool extend)
{
    if (FGoalX < 0) {
        FGoalX = CaretTextX();
    }
    const int height = ViewHeight();
    const int lines = FLayout.PageLines(height);
    std::int64_t rows = lines;
    if (FWordWrap) {
        // The rows shown whole, so that a page of long wrapped rows still moves on.
        rows = 0;
        for (const TRowLayout& r : Page()) {
            rows += r.Top + r.Lines() * FLayout.LineHeight() <= height ? 1 : 0;
        }
        rows = std::max<std::int64_t>(1, rows);
    }
    const TTextPos to = FLayout.MoveLines(*FDocument, FCursor.Caret(), direction * lines, FGoalX);
    SetTopRow(FTopRow + direction * rows);
    FCursor.MoveTo(to, extend);
    CaretMoved(true);
}

bool TTextView::HandleMoveKey(int key, bool extend, bool ctrl)
{
    const TTextPos caret = FCursor.Caret();
    const bool collapse = !extend && !ctrl && FCursor.HasSelection();
    TTextPos to = caret;
    bool keepGoal = false;
    switch (key) {
    case Qt::Key_Left:
        to = collapse ? FCursor.SelFrom()
             : ctrl   ? FCursor.WordLeft(caret)
                      : FCursor.CharLeft(caret);
        break;
    case Qt::Key_Right:
        to = collapse ? FCursor.SelTo()
             : ctrl   ? FCursor.WordRight(caret)
                      : FCursor.CharRight(caret);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (FGoalX < 0) {
            FGoalX = CaretTextX();
        }
        to = FLayout.MoveLines(*FDocument, caret, key == Qt::Key_Up ? -1 : 1, FGoalX);
        keepGoal = true;
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ctrl) {
            to = key == Qt::Key_Home ? TTextPos{} : FCursor.End();
        } else {
            const TRowLayout row = FLayout.LayOutRow(*FDocument, caret.Row);
            const int line = TTextLayout::LineOf(row, caret.Column);
            const bool lastLine = line == row.Lines() - 1;
            to.Column = key == Qt::Key_Home ? row.Starts[static_cast<std::size_t>(line)]
                        : lastLine          ? row.LineEnd(line)
                                            : std::max(row.Starts[static_cast<std::size_t>(line)],
                                                       row.LineEnd(line) - 1);
        }
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        PageBy(key == Qt::Key_PageUp ? -1 : 1, extend);
        return true;
    default:
        return false;
    }
    FCursor.MoveTo(to, extend);
    CaretMoved(keepGoal);
    return true;
}

bool TTextView::HandleKey(QKeyEvent* e)
{
    ResolveSelection();
    FCursor.Clamp();
    if (e->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return true;
    }
    if (e->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return true;
    }
    if (e->matches(QKeySequence::Cut)) {
        CutToClipboard();
        return true;
    }
    if (e->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return true;
    }
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!FWantReturns && !ctrl) {
            return false; // left to the window, as a dialog's default button would want
        }
        InsertText(QStringLiteral("\r\n"));
        return true;
    case Qt::Key_Backspace:
        FCursor.DeleteBackward();
        CaretMoved(false);
        return true;
    case Qt::Key_Delete:
        FCursor.DeleteForward();
        CaretMoved(false);
        return true;
    default:
        break;
    }
    if (HandleMoveKey(e->key(), mods.testFlag(Qt::ShiftModifier), ctrl)) {
        return true;
    }
    if (!ctrl && !mods.testFlag(Qt::MetaModifier) && IsPrintable(e->text())) {
        InsertText(e->text());
        return true;
    }
    return false;
}

bool TTextView::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys this editor uses are not for the window's shortcuts while it has focus.
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool plain =
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (k->matches(QKeySequence::Copy) || k->matches(QKeySequence::Cut) ||
            k->matches(QKeySequence::Paste) || k->matches(QKeySequence::SelectAll) ||
            (plain && IsPrintable(k->text()))) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TTextView::keyPressEvent(QKeyEvent* e)
{
    bool used = true;
    Application->Guard([&] { used = HandleKey(e); });
    if (!used) {
        QAbstractScrollArea::keyPressEvent(e);
    } else {
        e->accept();
    }
}

void TTextView::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    try {
        ResolveSelection();
        FCursor.Clamp();
        TPaintState state;
        state.OriginX = kMargin - FScrollX;
        state.Width = viewport()->width();
        if (hasFocus()) {
            // As the system's edit boxes do, the selection shows only while focused:
            // the colours of a pane are not hidden under a selection left by a program.
            state.SelFrom = FCursor.SelFrom();
            state.SelTo = FCursor.SelTo();
        }
        state.Caret = FCursor.Caret();
        state.ShowCaret = hasFocus() && FCaretOn;
        state.Preedit = FPreedit;
        state.PreeditCursor = FPreeditCursor;
        const QPalette& pal = palette();
        state.Text = pal.color(QPalette::Text);
        state.Base = pal.color(QPalette::Base);
        state.Highlight = pal.color(QPalette::Highlight);
        state.HighlightedText = pal.color(QPalette::HighlightedText);
        FPainter.Paint(painter, e->rect(), FLayout, Page(), *FDocument, state);
    } catch (...) {
        // A document that cannot give its rows would fail every paint: report once, not
        // again from the paints that the error box itself causes.
        if (!FInPaintError) {
            FInPaintError = true;
            Application->ShowException(std::current_exception());
            FInPaintError = false;
        }
    }
}

void TTextView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    Application->Guard([this] {
        const bool atEnd = FTopRow >= FMaxTop;
        FLayout.SetWrapWidth(FWordWrap ? std::max(1, viewport()->width() - 2 * kMargin) : 0);
        UpdateScrollRange();
        if (FFollowEnd && atEnd) {
            SetTopRow(FMaxTop);
        }
    });
}

void TTextView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        return;
    }
    Application->Guard([&] {
        ResolveSelection();
        FCursor.Clamp();
        const bool extend = e->modifiers().testFlag(Qt::ShiftModifier);
        FCursor.MoveTo(PosAtPoint(e->position().toPoint()), extend);
        FDragging = true;
        FGoalX = -1;
        RestartBlink();
        viewport()->update();
    });
}

void TTextView::mouseMoveEvent(QMouseEvent* e)
{
    if (!FDragging || !(e->buttons() & Qt::LeftButton)) {
        return;
    }
    Application->Guard([&] {
        ResolveSelection();
        QPoint p = e->position().toPoint();
        const int height = ViewHeight();
        // Dragging past an edge scrolls a row a move, so a selection can grow past the page.
        if (p.y() < 0) {
            SetTopRow(FTopRow - 1);
        } else if (p.y() >= height) {
            SetTopRow(FTopRow + 1);
        }
        p.setY(std::clamp(p.y(), 0, std::max(0, height - 1)));
        FCursor.MoveTo(PosAtPoint(p), true);
        viewport()->update();
    });
}

void TTextView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        FDragging = false;
    }
}

void TTextView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        return;
    }
    Application->Guard([&] {
        ResolveSelection();
        FCursor.SelectWordAt(PosAtPoint(e->position().toPoint()));
        FDragging = false;
        viewport()->update();
    });
}

void TTextView::wheelEvent(QWheelEvent* e)
{
    Application->Guard([&] {
        // angleDelta counts eighths of a degree, 120 a notch; fine-grained wheels send
        // less, which adds up here until it makes a whole row.
        const int perNotch = std::max(1, QApplication::wheelScrollLines());
        const int unit = std::max(1, 120 / perNotch);
        FWheelRest += e->angleDelta().y();
        const int rows = FWheelRest / unit;
        FWheelRest -= rows * unit;
        SetTopRow(FTopRow - rows);
    });
    e->accept();
}

void TTextView::inputMethodEvent(QInputMethodEvent* e)
{
    Application->Guard([&] {
        ResolveSelection();
        FCursor.Clamp();
        if (e->replacementLength() > 0 && !FCursor.HasSelection()) {
            const TTextPos caret = FCursor.Caret();
            const std::int64_t from = caret.Column + e->replacementStart();
            FCursor.Select({caret.Row, from}, {caret.Row, from + e->replacementLength()});
        }
        if (!e->commitString().isEmpty() || e->replacementLength() > 0) {
            FCursor.Insert(e->commitString());
        }
        FPreedit = e->preeditString();
        FPreeditCursor = static_cast<int>(FPreedit.size());
        for (const QInputMethodEvent::Attribute& a : e->attributes()) {
            if (a.type == QInputMethodEvent::Cursor) {
                FPreeditCursor = std::clamp(a.start, 0, static_cast<int>(FPreedit.size()));
            }
        }
        CaretMoved(false);
    });
    e->accept();
}

QVariant TTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    ResolveSelection();
    FCursor.Clamp();
    const TTextPos caret = FCursor.Caret();
    const TTextPos anchor = FCursor.Anchor();
    const auto toInt = [](std::int64_t v) {
        return static_cast<int>(std::min<std::int64_t>(v, INT_MAX));
    };
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return CaretRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return toInt(caret.Column);
    case Qt::ImAnchorPosition:
        return toInt(anchor.Row == caret.Row ? anchor.Column : caret.Column);
    case Qt::ImSurroundingText:
        return FDocument->RowText(caret.Row);
    case Qt::ImCurrentSelection:
        return anchor.Row == caret.Row ? FDocument->Text(FCursor.SelFrom(), FCursor.SelTo())
                                       : QString();
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TTextView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    RestartBlink();
    viewport()->update();
}

void TTextView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    FBlink.stop();
    FDragging = false;
    viewport()->update();
}

void TTextView::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != FBlink.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    FCaretOn = !FCaretOn;
    Application->Guard([this] { viewport()->update(CaretRect().adjusted(-1, 0, 1, 0)); });
}

void TTextView::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        Application->Guard([this] { ApplyFont(); });
    }
}
