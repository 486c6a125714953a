// What a user could see of a document, to hold two states of it against each other:
// its rows, their colours and, for a pane, which rows are still untouched dump lines
// (the comparison's fast path).
#pragma once

#include "PaneStore.h"
#include "TextDocument.h"

#include <QString>
#include <vector>

struct TSeenText
{
    std::vector<QString> Rows;
    std::vector<std::vector<TColourSpan>> Colours;
    std::vector<bool> Dump;

    friend bool operator==(const TSeenText&, const TSeenText&) = default;
};

// The rows of a document as they read.
inline std::vector<QString> Rows(const TTextDocument& doc)
{
    std::vector<QString> rows;
    for (std::int64_t r = 0; r < doc.RowCount(); ++r) {
        rows.push_back(doc.RowText(r));
    }
    return rows;
}

inline TSeenText SeenText(const TTextDocument& doc)
{
    const auto* pane = dynamic_cast<const TPaneStore*>(&doc);
    TSeenText s;
    s.Rows = Rows(doc);
    for (std::int64_t r = 0; r < doc.RowCount(); ++r) {
        doc.RowColours(r, s.Colours.emplace_back());
        s.Dump.push_back(pane != nullptr && pane->DumpBytes(r) != nullptr);
    }
    return s;
}
