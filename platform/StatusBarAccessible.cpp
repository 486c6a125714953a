/*
 * Presents a status bar's painted panels to assistive technology as child labels, followed by the
 * children the base class finds. Create makes the bar's interface; child makes panel interfaces on
 * demand and registers them, and FPanels keeps their ids in panel order. A panel interface stores
 * only the bar and an index and reads names, texts and frames from the bar at each call, so it
 * holds no copy that could go stale.
 */
#include "StatusBarAccessible.h"

#include "LeafAccessible.h"
#include "StatusBar.h"

#include <algorithm>

namespace {

// One panel: a read-only label. Its name says what the panel is for, its text is what
// the panel shows.
class TPanelAccessible : public TLeafAccessible, public QAccessibleTextInterface
{
public:
    TPanelAccessible(TStatusBar* bar, int index) : TLeafAccessible(bar), FIndex(index) {}

    // An interface may outlast its panel when SetPanelWidths leaves fewer of them; the index test
    // then makes it invalid, and text, rect and state check this before they read from the bar.
    bool isValid() const override
    {
        return TLeafAccessible::isValid() && FIndex < Bar()->PanelCount();
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid()) {
            return {};
        }
        if (t == QAccessible::Name) {
            return Bar()->PanelName(FIndex);
        }
        return t == QAccessible::Value ? Text() : QString();
    }
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect r = Bar()->PanelRect(FIndex);
        return {Bar()->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !isValid() || !Bar()->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast shifts the pointer to the text interface's base; as the result is a void*,
        // returning this directly would give the wrong address.
        return t == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                               : nullptr;
    }

    // QAccessibleTextInterface: the panel's text, with no caret and no selection.
    void selection(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    // A negative endOffset means the end of the text. For "Ready", (2, -1) gives "ady", and (4, 2)
    // gives an empty string because the end is raised to the start.
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = Text();
        const auto from = std::clamp<qsizetype>(startOffset, 0, all.size());
        const auto to =
            std::clamp<qsizetype>(endOffset < 0 ? all.size() : endOffset, from, all.size());
        return all.mid(from, to - from);
    }
    int characterCount() const override { return static_cast<int>(Text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    TStatusBar* Bar() const { return static_cast<TStatusBar*>(Owner()); }
    QString Text() const { return isValid() ? Bar()->PanelText(FIndex) : QString(); }

    int FIndex;
};

} // namespace

TStatusBarAccessible::TStatusBarAccessible(TStatusBar* bar)
    : QAccessibleWidget(bar, QAccessible::StatusBar)
{}

TStatusBarAccessible::~TStatusBarAccessible()
{
    // The panels' interfaces were registered with the toolkit, which owns them, so they are
    // removed by id rather than deleted directly.
    for (const QAccessible::Id id : FPanels) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface* TStatusBarAccessible::Create(const QString&, QObject* object)
{
    if (auto* bar = qobject_cast<TStatusBar*>(object)) {
        return new TStatusBarAccessible(bar);
    }
    return nullptr;
}

TStatusBar* TStatusBarAccessible::Bar() const
{
    return static_cast<TStatusBar*>(widget());
}

int TStatusBarAccessible::childCount() const
{
    return Bar()->PanelCount() + QAccessibleWidget::childCount();
}

QAccessibleInterface* TStatusBarAccessible::child(int index) const
{
    const int panels = Bar()->PanelCount();
    if (index < 0 || index >= panels) {
        // With three panels, index 3 is the base class's child 0; a negative index stays negative
        // and finds nothing there.
        return QAccessibleWidget::child(index - panels);
    }
    // Fills the gaps up to index, so a position in FPanels always equals the panel index given to
    // its interface: asking for panel 2 first makes 0, 1 and 2.
    while (static_cast<int>(FPanels.size()) <= index) {
        FPanels.push_back(QAccessible::registerAccessibleInterface(
            new TPanelAccessible(Bar(), static_cast<int>(FPanels.size()))));
    }
    return QAccessible::accessibleInterface(FPanels[static_cast<std::size_t>(index)]);
}

int TStatusBarAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    for (std::size_t i = 0; i < FPanels.size(); ++i) {
        if (QAccessible::accessibleInterface(FPanels[i]) == child) {
            return static_cast<int>(i);
        }
    }
    const int other = QAccessibleWidget::indexOfChild(child);
    return other < 0 ? -1 : Bar()->PanelCount() + other;
}
