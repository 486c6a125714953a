// What a step through a list that went round its end says (F6 in the panes and in the
// aligned dump, the find's next match): the same words wherever the user steps.
#pragma once

#include <QString>

// A step forward that went from the last to the first, or back from the first to the last.
inline QString WrapNotice(bool forward)
{
    return forward ? QStringLiteral("先頭に戻りました") : QStringLiteral("末尾に戻りました");
}
