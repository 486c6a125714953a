// TLogRunList: the lines of the log store as a packed list of entries, so that the
// millions of records of a comparison cost a few bytes each.
//
// An entry is either a run of records (kind, stamp key, first compared line, number
// of rows; row k of the run shows line first + k) or one row of plain text, known
// here only by its index into the store's string pool. Entries sit in blocks of at
// most kBlockItems; each block keeps the row at which it starts, so finding the
// entry of a row is a binary search over blocks and a short scan inside one.
//
// Inside a block an entry takes 12 bytes: its line and stamp are 32-bit offsets
// from the block's base line and base key. An entry whose offsets do not fit starts
// a new block.
//
// Not thread-safe. Knows nothing of text; the store makes it.
#pragma once

#include "LogStore.h"

#include <cstdint>
#include <memory>
#include <vector>

// An entry decoded to absolute values.
struct TLogEntry
{
    bool IsText = false;
    TLogKind Kind = TLogKind::CompareStart;
    // A run's first compared line, or a text row's index into the string pool.
    std::int64_t Line = 0;
    // A run's stamp key (TLogStamp::Key); unused for text.
    std::int64_t Key = 0;
    // Rows of the entry: 1 for text.
    std::int64_t Count = 1;

    static TLogEntry Text(std::int64_t index)
    {
        return {true, TLogKind::CompareStart, index, 0, 1};
    }
};

class TLogRunList
{
public:
    static constexpr int kBlockItems = 256;
    // Rows a single run may hold; longer runs continue in a new entry.
    static constexpr std::int64_t kMaxRunRows = (std::int64_t{1} << 29) - 1;

    TLogRunList();
    ~TLogRunList();
    TLogRunList(const TLogRunList&) = delete;
    TLogRunList& operator=(const TLogRunList&) = delete;

    std::int64_t Rows() const noexcept { return FRows; }

    // The entry holding row (0 <= row < Rows()) and the row's place inside it.
    TLogEntry Find(std::int64_t row, std::int64_t& offset) const;

    // Adds up to `rows` rows to the last entry if it is a run of this kind and key whose
    // next line is `line`, as many as the run can still take; returns how many (0:
    // nothing changed).
    std::int64_t ExtendBy(TLogKind kind, std::int64_t key, std::int64_t line, std::int64_t rows);
    // Adds an entry after the last one.
    void Push(const TLogEntry& entry);

    // Replaces rows [from, to) by the rows of `insert`. A run that straddles either
    // end is cut, its untouched rows kept. The pool indices of the text rows removed
    // are appended to `freedTexts`.
    void Splice(std::int64_t from, std::int64_t to, const std::vector<TLogEntry>& insert,
                std::vector<std::int64_t>& freedTexts);

    // Bytes held by the blocks and the block list.
    std::int64_t MemoryUsage() const;

private:
    struct TItem;
    struct TBlock;
    using TBlocks = std::vector<std::unique_ptr<TBlock>>;

    static void PushTo(TBlocks& blocks, const TLogEntry& entry);
    static TLogEntry Decode(const TBlock& block, const TItem& item);
    std::size_t BlockOf(std::int64_t row) const;
    void Renumber(std::size_t first);

    TBlocks FBlocks;
    std::int64_t FRows = 0;
};
