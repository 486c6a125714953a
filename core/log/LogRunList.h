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

    // Rows outside the list, in blocks of their own: rows taken out, or rows to put in.
    class TRows;
    // Entries packed as rows to put in.
    static TRows Pack(const std::vector<TLogEntry>& entries);
    // Replaces rows [from, to) by `rows` and returns the rows taken out. A run that
    // straddles either end is cut, its untouched rows kept. Only the blocks at the two
    // ends are decoded: the blocks between move out whole, so taking out millions of
    // rows costs no more than a few blocks.
    TRows Swap(std::int64_t from, std::int64_t to, TRows rows);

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
    // Makes `row` the first row of a block; returns that block's index (the number of
    // blocks when row is past the last).
    std::size_t SplitAt(std::int64_t row);
    // Packs the blocks on both sides of the start of block k together where they are
    // less than half full, so that edits do not leave a trail of nearly empty blocks.
    void Repack(std::size_t k);

    TBlocks FBlocks;
    std::int64_t FRows = 0;
};

class TLogRunList::TRows
{
public:
    TRows();
    ~TRows();
    TRows(TRows&& other) noexcept;
    TRows& operator=(TRows&& other) noexcept;

    std::int64_t Count() const noexcept { return FRows; }
    // The pool indices of the text rows held.
    void Texts(std::vector<std::int64_t>& out) const;
    std::int64_t MemoryUsage() const;

private:
    friend class TLogRunList;
    TBlocks FBlocks;
    std::int64_t FRows = 0;
};
