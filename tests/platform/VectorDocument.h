// TVectorDocument: the plainest document an editor view can show, for tests: one
// QString and one colour list per row. Edits drop the colours of the rows they touch.
#pragma once

#include "TextDocument.h"

#include <QStringList>
#include <algorithm>
#include <vector>

class TVectorDocument : public TTextDocument
{
public:
    explicit TVectorDocument(QStringList rows = {QString()})
    {
        // The list was taken by value, so moving its strings out leaves the caller's copy alone.
        for (QString& r : rows) {
            FRows.push_back(std::move(r));
        }
        // An empty list still gives one empty row, so the document starts with a last row for
        // Append() to insert before.
        if (FRows.empty()) {
            FRows.emplace_back();
        }
        FColours.resize(FRows.size());
    }

    std::int64_t RowCount() const override { return static_cast<std::int64_t>(FRows.size()); }
    QString RowText(std::int64_t row) const override
    {
        // A row outside the document reads as an empty string.
        return row >= 0 && row < RowCount() ? FRows[static_cast<std::size_t>(row)] : QString();
    }
    void RowColours(std::int64_t row, std::vector<TColourSpan>& out) const override
    {
        out = row >= 0 && row < RowCount() ? FColours[static_cast<std::size_t>(row)]
                                           : std::vector<TColourSpan>{};
    }

    TTextPos Replace(TTextPos from, TTextPos to, const QString& text) override
    {
        // BeginEdit() supplies the range, the new rows and the position to return; the code below
        // only swaps whole rows. The To row is replaced too, hence the + 1: an edit from row 1 to
        // row 2 has first = 1 and last = 3, and erases rows 1 and 2 before the new rows go in at
        // index 1.
        TEdit e = BeginEdit(from, to, text);
        const auto first = static_cast<std::ptrdiff_t>(e.From.Row);
        const auto last = static_cast<std::ptrdiff_t>(e.To.Row) + 1;
        FRows.erase(FRows.begin() + first, FRows.begin() + last);
        FColours.erase(FColours.begin() + first, FColours.begin() + last);
        FColours.insert(FColours.begin() + first, e.Rows.size(), {});
        FRows.insert(FRows.begin() + first, std::make_move_iterator(e.Rows.begin()),
                     std::make_move_iterator(e.Rows.end()));
        // Comes after both lists have been changed, so the change is not announced halfway
        // through.
        Touch();
        return e.After;
    }

    // Appends rows before the last row, as a store appends lines.
    void Append(const QString& row)
    {
        FRows.insert(FRows.end() - 1, row);
        FColours.insert(FColours.end() - 1, {});
        Touch();
    }
    void SetColours(std::int64_t row, std::vector<TColourSpan> spans)
    {
        // The index is used as given, unlike in RowText(), so the caller must pass a row from 0 to
        // RowCount() - 1.
        FColours[static_cast<std::size_t>(row)] = std::move(spans);
        Touch();
    }
    QStringList Rows() const { return QStringList(FRows.begin(), FRows.end()); }

private:
    std::vector<QString> FRows;
    std::vector<std::vector<TColourSpan>> FColours;
};
