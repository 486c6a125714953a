// TMemo: the log view: an editor view that owns its text as a TLogStore.
//
// Word wrap on, a vertical scroll bar, Enter inserts a line break, and it follows the
// newest entry while the user has not scrolled away from the end. Entries are appended
// through Store(); the view learns of them once per turn of the event loop.
//
// Has no signals or slots of its own, so it needs no meta-object beyond TTextView's.
#pragma once

#include "LogStore.h"
#include "TextView.h"

class TMemo : public TTextView
{
public:
    explicit TMemo(QWidget* parent = nullptr);
    ~TMemo() override;

    TLogStore& Store() { return FStore; }
    const TLogStore& Store() const { return FStore; }

private:
    TLogStore FStore;
};
