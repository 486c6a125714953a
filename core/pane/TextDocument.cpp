/*
 * Does the row and position work that is independent of how a store keeps its rows, reaching the
 * text through virtual calls such as RowCount and RowText. Positions are clamped and ordered
 * before rows are read, so callers may pass them reversed or out of range. BeginEdit only prepares
 * an edit: it returns the finished replacement rows and leaves the document as it was, for the
 * store's Replace to put in or refuse.
 */
#include "TextDocument.h"

#include <algorithm>
#include <tuple>
#include <utility>

void AppendSpan(std::vector<TColourSpan>& spans, TColourSpan s)
{
    if (s.Length <= 0) {
        return;
    }
    // Only spans that touch are joined: 0 to 2 followed by a start of 3 grows, a start of 4 leaves
    // a gap and stays separate.
    if (!spans.empty() && spans.back().Color == s.Color &&
        spans.back().Start + spans.back().Length == s.Start) {
        spans.back().Length += s.Length;
    } else {
        spans.push_back(s);
    }
}

TTextPos TTextDocument::Clamp(TTextPos p) const
{
    const std::int64_t rows = RowCount();
    TTextPos r;
    r.Row = std::clamp<std::int64_t>(p.Row, 0, rows - 1);
    r.Column = std::clamp<std::int64_t>(p.Column, 0, RowLength(r.Row));
    // The column given belongs to a row that does not exist, so it is dropped: with 3 rows, (7, 0)
    // becomes the end of row 2, not its start.
    if (p.Row >= rows) {
        r.Column = RowLength(r.Row);
    }
    return r;
}

std::pair<TTextPos, TTextPos> TTextDocument::ClampRange(TTextPos from, TTextPos to) const
{
    from = Clamp(from);
    to = Clamp(to);
    return to < from ? std::pair{to, from} : std::pair{from, to};
}

void TTextDocument::ReplaceKept(TTextPos from, TTextPos to, const QString& text, TKeptEdit& kept)
{
    kept = TKeptEdit();
    // Clamped before Replace runs, since afterwards the rows have other lengths and the old range
    // could no longer be found.
    std::tie(kept.From, kept.To) = ClampRange(from, to);
    kept.After = Replace(from, to, text);
}

std::unique_ptr<TRowCut> TTextDocument::SwapRows(std::int64_t, std::int64_t,
                                                 std::unique_ptr<TRowCut>)
{
    return nullptr;
}

QString TTextDocument::Text(TTextPos from, TTextPos to) const
{
    std::tie(from, to) = ClampRange(from, to);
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

std::vector<QString> TTextDocument::SplitBreaks(const QString& text)
{
    std::vector<QString> pieces;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        pieces.push_back(text.mid(start, i - start));
        // Takes "\r\n" as one break; "a\r\n\nb" gives "a", "" and "b".
        if (c == u'\r' && i + 1 < n && text.at(i + 1).unicode() == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    pieces.push_back(text.mid(start));
    return pieces;
}

std::int64_t TTextDocument::JoinedLength(const std::vector<QString>& rows)
{
    std::int64_t chars = 2 * (static_cast<std::int64_t>(rows.size()) - 1);
    for (const QString& r : rows) {
        chars += r.size();
    }
    return chars;
}

TTextDocument::TEdit TTextDocument::BeginEdit(TTextPos from, TTextPos to, const QString& text) const
{
    TEdit e;
    std::tie(e.From, e.To) = ClampRange(from, to);
    e.Rows = SplitBreaks(text);
    // Inserted and After are measured while Rows holds just the new text; the joins below add kept
    // characters. Inserting "x\nyz" at (4, 7) gives Inserted 5 and After (5, 2).
    e.Inserted = JoinedLength(e.Rows);
    const auto newRows = static_cast<std::int64_t>(e.Rows.size());
    e.After = {e.From.Row + newRows - 1, (newRows == 1 ? e.From.Column : 0) + e.Rows.back().size()};
    // Each joined row is built in one allocation: typing a character is this path.
    const QString first = RowText(e.From.Row);
    // Named strings, because head and tail are views into them and must not outlive them.
    const QString last = e.From.Row == e.To.Row ? first : RowText(e.To.Row);
    const QStringView head = QStringView(first).left(e.From.Column);
    const QStringView tail = QStringView(last).mid(e.To.Column);
    const auto join = [](QStringView a, const QString& b, QStringView c) {
        QString row;
        row.reserve(a.size() + b.size() + c.size());
        row.append(a).append(b).append(c);
        return row;
    };
    if (newRows == 1) {
        e.Rows.front() = join(head, e.Rows.front(), tail);
    } else {
        e.Rows.front() = join(head, e.Rows.front(), {});
        e.Rows.back() = join({}, e.Rows.back(), tail);
    }
    return e;
}
