/*
 * Paints a row of text panels in one widget; the panels are plain records, not child widgets, and
 * only the size grip sits in the layout. PanelRect derives a panel's frame from the stored widths,
 * and both painting and the accessible interface take their geometry from it.
 */
#include "StatusBar.h"

#include "StatusBarAccessible.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    // The status bar uses the system's font, not the window's.
    setFont(QFont());
    setFixedHeight(18);
    // The toolkit asks every installed factory; one install, with the first bar.
    static const bool accessible =
        (QAccessible::installFactory(&TStatusBarAccessible::Create), true);
    (void)accessible;
}

void TStatusBar::SetPanelWidths(const std::vector<int>& widths)
{
    FPanels.clear();
    for (int w : widths) {
        FPanels.push_back({w, QString(), QString()});
    }
    update();
}

// No repaint is asked for, since the name is not drawn. An index outside the panels makes at()
// throw std::out_of_range.
void TStatusBar::SetPanelName(int i, const QString& name)
{
    FPanels.at(static_cast<std::size_t>(i)).Name = name;
}

QRect TStatusBar::PanelRect(int i) const
{
    int x = 0;
    for (int j = 0; j < i; ++j) {
        x += FPanels.at(static_cast<std::size_t>(j)).Width;
    }
    // The last panel ignores its own width: with widths 100 and 50 in a bar 300 wide, panel 1
    // starts at x 100 and is 300 - 100 - 2 = 198 wide. The 2 pixels taken off leave a gap before
    // the next panel.
    const bool last = i + 1 == PanelCount();
    const int w = last ? width() - x : FPanels.at(static_cast<std::size_t>(i)).Width;
    return {x, 1, w - 2, height() - 2};
}

void TStatusBar::SetPanelText(int i, const QString& text)
{
    FPanels.at(static_cast<std::size_t>(i)).Text = text;
    update();
}

QSize TStatusBar::sizeHint() const
{
    return {200, 18};
}

void TStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect r = PanelRect(i);
        // Mid on the top and left, Light on the bottom and right make the panel look sunken.
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   PanelText(i));
    }
}
