// QtColour: a store's colour (TColor) as the window toolkit's colour.
#pragma once

#include "Color.h"

#include <QColor>

// `colour` as a QColor; clDefault, which has no value of its own, becomes `whenDefault`
// (the view's own text colour).
inline QColor QtColour(TColor colour, const QColor& whenDefault = QColor())
{
    return colour == clDefault ? whenDefault
                               : QColor::fromRgb(static_cast<QRgb>(colour & 0xFFFFFFu));
}
