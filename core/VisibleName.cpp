#include "VisibleName.h"

QString VisibleName(const QString& name)
{
    QString shown = name;
    for (QChar& c : shown) {
        const char16_t u = c.unicode();
        if (u < 0x20) {
            c = QChar(char16_t(0x2400 + u));
        } else if (u == 0x7F) {
            c = QChar(u'\u2421');
        } else if (u == 0x2028) {
            c = QChar(u'\u2424');
        } else if (u == 0x2029) {
            c = QChar(u'\u00B6');
        }
    }
    return shown;
}
