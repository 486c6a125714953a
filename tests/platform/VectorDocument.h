// TVectorDocument: the plainest document an editor view can show, for tests: one
// QString and one colour list per row. Edits drop the colours of the rows they touch.
#pragma once

#include "TextDocument.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <vector>

class TVectorDocument : public TTextDocument
{
public:
    explicit TVectorDocument(QStringList rows = {QString()})
    {
        for (QString& r : rows) {
            FRows.push_back(std::move(r));
        }
        if (FRows.empty()) {
            FRows.emplace_back();
        }
        FColours.resize(FRows.size());
    }

    std::int64_t RowCount() const override { return static_cast<std::int64_t>(FRows.size()); }
    QString RowText(std::int64_t row) const override
    {
        return row >= 0 && row < RowCount() ? FRows[static_cast<std::size_t>(row)] : QString();
    }
    void RowColours(std::int64_t row, std::vector<TColourSpan>& out) const override
    {
        out = row >= 0 && row < RowCount() ? FColours[static_cast<std::size_t>(row)]
                                           : std::vector<TColourSpan>{};
    }

    TTextPos Replace(TTextPos from, TTextPos to, const QString& text) override
    {
        from = Clamp(from);
        to = Clamp(to);
        if (to < from) {
            std::swap(from, to);
        }
        const QString head = FRows[static_cast<std::size_t>(from.Row)].left(from.Column);
        const QString tail = FRows[static_cast<std::size_t>(to.Row)].mid(to.Column);
        QStringList parts = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        const TTextPos after{from.Row + parts.size() - 1,
                             (parts.size() == 1 ? head.size() : 0) + parts.back().size()};
        parts.front().prepend(head);
        parts.back().append(tail);
        const auto first = static_cast<std::ptrdiff_t>(from.Row);
        const auto last = static_cast<std::ptrdiff_t>(to.Row) + 1;
        FRows.erase(FRows.begin() + first, FRows.begin() + last);
        FRows.insert(FRows.begin() + first, parts.begin(), parts.end());
        FColours.erase(FColours.begin() + first, FColours.begin() + last);
        FColours.insert(FColours.begin() + first, static_cast<std::size_t>(parts.size()), {});
        Touch();
        return after;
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
        FColours[static_cast<std::size_t>(row)] = std::move(spans);
        Touch();
    }
    QStringList Rows() const { return QStringList(FRows.begin(), FRows.end()); }

private:
    std::vector<QString> FRows;
    std::vector<std::vector<TColourSpan>> FColours;
};
