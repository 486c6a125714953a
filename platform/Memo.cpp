#include "Memo.h"

TMemo::TMemo(QWidget* parent) : TTextView(nullptr, parent)
{
    SetWordWrap(true);
    SetWantReturns(true);
    SetFollowEnd(true);
    SetDocument(&FStore);
}

TMemo::~TMemo()
{
    // The store dies before the base class: it must not call back into a dead view.
    SetDocument(nullptr);
}
