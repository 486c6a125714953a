/*
 * Clamps positions to the document's rows and cuts out the text between two of them, joining rows
 * with CR LF.
 */
#include "TextDocument.h"

#include <algorithm>
#include <utility>

TTextPos TTextDocument::Clamp(TTextPos p) const
{
    const std::int64_t rows = RowCount();
    TTextPos r;
    // RowCount() must be at least 1: std::clamp is undefined when the upper bound is below the
    // lower.
    r.Row = std::clamp<std::int64_t>(p.Row, 0, rows - 1);
    r.Column = std::clamp<std::int64_t>(p.Column, 0, RowLength(r.Row));
    // With 3 rows, row 5 column 0 becomes the end of row 2, not its start.
    if (p.Row >= rows) {
        r.Column = RowLength(r.Row);
    }
    return r;
}

QString TTextDocument::Text(TTextPos from, TTextPos to) const
{
    from = Clamp(from);
    to = Clamp(to);
    if (to < from) {
        std::swap(from, to);
    }
    if (from.Row == to.Row) {
        return RowText(from.Row).mid(from.Column, to.Column - from.Column);
    }
    QString out = RowText(from.Row).mid(from.Column);
    for (std::int64_t row = from.Row + 1; row < to.Row; ++row) {
        out += QStringLiteral("\r\n");
        out += RowText(row);
    }
    out += QStringLiteral("\r\n");
    out += RowText(to.Row).left(to.Column);
    return out;
}
