#include "SplitterLine.h"

#include <QPainter>

TSplitterLine::TSplitterLine(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void TSplitterLine::ShowAt(const QRect& rect)
{
    setGeometry(rect);
    raise();
    show();
}

void TSplitterLine::paintEvent(QPaintEvent*)
{
    // A half-tone pattern: it reads as "not placed yet" over any content beneath.
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
}
