// Views of the tests on the screen as a user meets them: 400 by 300, with the focus, laid
// out and painted once.
#pragma once

#include "TextView.h"

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <cstdint>
#include <utility>

inline void Show(QWidget& view)
{
    view.resize(400, 300);
    view.show();
    view.setFocus();
    QApplication::processEvents();
}

// A shown view over a document that the test holds.
template <class TDoc> struct TShown
{
    template <class... TArgs>
    explicit TShown(TArgs&&... args) : Doc(std::forward<TArgs>(args)...), View(&Doc)
    {
        Show(View);
    }
    // The viewport point at the left edge of a column of an ASCII row.
    QPoint At(std::int64_t row, int column) const
    {
        const TTextLayout& l = View.Layout();
        return {2 + column * l.NarrowWidth(),
                static_cast<int>(row - View.TopRow()) * l.LineHeight() + l.LineHeight() / 2};
    }
    int PageLines() const { return View.Layout().PageLines(View.viewport()->height()); }
    void Wheel(int angle)
    {
        QWheelEvent e(QPointF(50, 50), View.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, angle), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View.viewport(), &e);
    }

    TDoc Doc;
    TTextView View;
};
