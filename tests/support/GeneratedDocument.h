// TGeneratedDocument: a document of any number of dump-like rows that costs no memory
// per row, for tests and benchmarks of views over huge texts. Row i (but the last, which
// is empty) is sixteen cells "XX " of bytes made from i, coloured red and blue by cell.
// Only edits inside one row are kept (in a map); others are refused, as a store refuses
// an edit past its limit.
#pragma once

#include "TextDocument.h"

#include <QString>
#include <map>
#include <tuple>

class TGeneratedDocument : public TTextDocument
{
public:
    explicit TGeneratedDocument(std::int64_t lines) : FLines(lines) {}

    std::int64_t RowCount() const override { return FLines + 1; }
    QString RowText(std::int64_t row) const override
    {
        if (row < 0 || row >= FLines) {
            return {};
        }
        if (const auto it = FEdited.find(row); it != FEdited.end()) {
            return it->second;
        }
        static const char16_t kHex[] = u"0123456789ABCDEF";
        QString text(48, Qt::Uninitialized);
        QChar* out = text.data();
        for (int j = 0; j < 16; ++j) {
            const auto byte = static_cast<unsigned>(((static_cast<std::uint64_t>(row) * 16 +
                                                      static_cast<unsigned>(j)) *
                                                     2654435761u) >>
                                                    24) &
                              0xFFu;
            out[3 * j] = QChar(kHex[byte >> 4]);
            out[3 * j + 1] = QChar(kHex[byte & 15]);
            out[3 * j + 2] = QLatin1Char(' ');
        }
        return text;
    }
    std::int64_t RowLength(std::int64_t row) const override
    {
        if (const auto it = FEdited.find(row); it != FEdited.end()) {
            return it->second.size();
        }
        return row >= 0 && row < FLines ? 48 : 0;
    }
    void RowColours(std::int64_t row, std::vector<TColourSpan>& out) const override
    {
        out.clear();
        if (row < 0 || row >= FLines || FEdited.count(row) != 0) {
            return;
        }
        for (int j = 0; j < 16; ++j) {
            const TColor c = (row + j) % 3 == 0 ? clRed : clBlue;
            if (!out.empty() && out.back().Color == c) {
                out.back().Length += 3;
            } else {
                out.push_back({3 * j, 3, c});
            }
        }
    }
    TTextPos Replace(TTextPos from, TTextPos to, const QString& text) override
    {
        std::tie(from, to) = ClampRange(from, to);
        if (from.Row != to.Row || from.Row >= FLines || text.contains(QLatin1Char('\n')) ||
            text.contains(QLatin1Char('\r'))) {
            return from;
        }
        QString row = RowText(from.Row);
        row.replace(from.Column, to.Column - from.Column, text);
        FEdited[from.Row] = row;
        Touch();
        return {from.Row, from.Column + text.size()};
    }

    // Grows the document as a loader would, telling the view once per burst.
    void Grow(std::int64_t lines)
    {
        FLines += lines;
        Touch();
    }

private:
    std::int64_t FLines;
    std::map<std::int64_t, QString> FEdited;
};
