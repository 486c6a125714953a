// TSplitterLine: the hatched line a splitter shows where its bar would go while dragged.
// A child of the splitter's parent, above its siblings, transparent to the mouse.
#pragma once

#include <QWidget>

class TSplitterLine : public QWidget
{
    Q_OBJECT
public:
    explicit TSplitterLine(QWidget* parent);

    void ShowAt(const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};
