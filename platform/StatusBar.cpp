#include "StatusBar.h"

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
}

void TStatusBar::SetPanelWidths(const std::vector<int>& widths)
{
    FPanels.clear();
    for (int w : widths) {
        FPanels.push_back({w, QString()});
    }
    update();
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
    int x = 0;
    for (std::size_t i = 0; i < FPanels.size(); ++i) {
        const bool last = i + 1 == FPanels.size();
        const int w = last ? width() - x : FPanels[i].Width;
        const QRect r(x, 1, w - 2, height() - 2);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   FPanels[i].Text);
        x += w;
    }
}
