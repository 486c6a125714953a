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

inline TSeenText SeenText(const TTextDocument& doc)
{
    const auto* pane = dynamic_cast<const TPaneStore*>(&doc);
    TSeenText s;
    for (std::int64_t r = 0; r < doc.RowCount(); ++r) {
        s.Rows.push_back(doc.RowText(r));
        doc.RowColours(r, s.Colours.emplace_back());
        s.Dump.push_back(pane != nullptr && pane->DumpBytes(r) != nullptr);
    }
    return s;
}
