/*
 * Keeps a long sequence of rows as entries, a run of consecutive lines or one text row, packed as
 * 12-byte items in fixed-size blocks. Runs are stored as 32-bit offsets from their block's base,
 * and PushTo opens a new block when an entry does not fit. Each block in the list knows its first
 * row, so a row is found by binary search over the blocks and a walk through one. Swap exchanges a
 * range of rows by cutting blocks at its ends, moving whole blocks and repacking the seams. A
 * block is made only to receive an entry, so none is empty.
 */
#include "LogRunList.h"

#include "RangeLookup.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <limits>
#include <utility>

namespace {
// This leaves three bits for the kind: records may use 0 to 6, since 7 marks text. kMaxRunRows
// must not exceed kCountMask (536870911), or a count would spill into the kind.
constexpr int kCountBits = 29;
constexpr std::uint32_t kCountMask = (std::uint32_t{1} << kCountBits) - 1;
// The kind field's value for a text row; record kinds use their enum value.
constexpr std::uint32_t kTextKind = 7;

// Lines and keys are added and subtracted modulo 2^64: a delta then restores its
// value exactly, and no value of the caller can overflow the arithmetic.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t WrapSub(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

// Whether value - base fits a 32-bit offset with `room` to spare above it (a run's
// last line must fit too, so that cutting the run keeps both parts encodable).
bool FitsOffset(std::int64_t value, std::int64_t base, std::int64_t room)
{
    // The difference may wrap for values far apart; a small wrapped result is still right, because
    // WrapAdd undoes it exactly.
    const std::int64_t d = WrapSub(value, base);
    return d >= std::numeric_limits<std::int32_t>::min() &&
           d <= std::int64_t{std::numeric_limits<std::int32_t>::max()} - room;
}
} // namespace

struct TLogRunList::TItem
{
    // A run: first line less the block's base line. Text: index into the pool.
    std::int32_t Line;
    // A run: stamp key less the block's base key.
    std::int32_t Key;
    // The kind in the top bits (kTextKind for text), the entry's rows below.
    std::uint32_t KindCount;
};

// The base stays fixed once set, since the runs already stored are offsets from it. Only the first
// Count items are valid.
struct TLogRunList::TBlock
{
    std::int64_t FirstRow = 0;
    std::int64_t Rows = 0;
    std::int64_t BaseLine = 0;
    std::int64_t BaseKey = 0;
    // The base is set by the first run that enters the block; text needs none.
    bool HasBase = false;
    std::uint16_t Count = 0;
    TItem Items[kBlockItems];
    static_assert(sizeof(TItem) == 12);

    bool Fits(const TLogEntry& e) const
    {
        if (Count == kBlockItems) {
            return false;
        }
        // Text keeps its pool index as it is, so it fits whatever the base; a first run becomes
        // the base itself and has offset 0.
        if (e.IsText || !HasBase) {
            return true;
        }
        return FitsOffset(e.Line, BaseLine, e.Count) && FitsOffset(e.Key, BaseKey, 0);
    }
};

TLogRunList::TLogRunList() = default;
TLogRunList::~TLogRunList() = default;

TLogEntry TLogRunList::Decode(const TBlock& block, const TItem& item)
{
    const std::uint32_t kind = item.KindCount >> kCountBits;
    if (kind == kTextKind) {
        return TLogEntry::Text(item.Line);
    }
    TLogEntry e;
    e.Kind = static_cast<TLogKind>(kind);
    e.Line = WrapAdd(block.BaseLine, item.Line);
    e.Key = WrapAdd(block.BaseKey, item.Key);
    e.Count = item.KindCount & kCountMask;
    return e;
}

// Leaves FirstRow of a new block at 0: the caller must set it, as Push does, or renumber once the
// blocks are in the list.
void TLogRunList::PushTo(TBlocks& blocks, const TLogEntry& e)
{
    assert(e.Count >= 1 && e.Count <= kMaxRunRows);
    assert(!e.IsText || (e.Line >= 0 && e.Line <= std::numeric_limits<std::int32_t>::max()));
    if (blocks.empty() || !blocks.back()->Fits(e)) {
        blocks.push_back(std::make_unique<TBlock>());
    }
    TBlock& b = *blocks.back();
    TItem& item = b.Items[b.Count++];
    b.Rows += e.Count;
    if (e.IsText) {
        item = {static_cast<std::int32_t>(e.Line), 0, (kTextKind << kCountBits) | 1u};
        return;
    }
    if (!b.HasBase) {
        b.HasBase = true;
        b.BaseLine = e.Line;
        b.BaseKey = e.Key;
    }
    item.Line = static_cast<std::int32_t>(WrapSub(e.Line, b.BaseLine));
    item.Key = static_cast<std::int32_t>(WrapSub(e.Key, b.BaseKey));
    item.KindCount =
        (static_cast<std::uint32_t>(e.Kind) << kCountBits) | static_cast<std::uint32_t>(e.Count);
}

void TLogRunList::Push(const TLogEntry& entry)
{
    const std::size_t blocks = FBlocks.size();
    PushTo(FBlocks, entry);
    if (FBlocks.size() != blocks) {
        // FRows does not count the new entry yet, so it is the row at which the new block starts.
        FBlocks.back()->FirstRow = FRows;
    }
    FRows += entry.Count;
}

// Lengthens the last run when kind and key match and `line` follows directly on its last line.
// Returns how many rows it took, perhaps fewer than `rows` or 0; the caller has to store the rest
// otherwise.
std::int64_t TLogRunList::ExtendBy(TLogKind kind, std::int64_t key, std::int64_t line,
                                   std::int64_t rows)
{
    if (FBlocks.empty() || rows <= 0) {
        return 0;
    }
    TBlock& b = *FBlocks.back();
    TItem& item = b.Items[b.Count - 1];
    const std::uint32_t count = item.KindCount & kCountMask;
    if (item.KindCount >> kCountBits != static_cast<std::uint32_t>(kind) ||
        WrapAdd(b.BaseKey, item.Key) != key ||
        WrapAdd(WrapAdd(b.BaseLine, item.Line), count) != line) {
        return 0;
    }
    // A run's length is bounded, and so is its last line's 32-bit offset.
    const std::int64_t room = std::min<std::int64_t>(
        kMaxRunRows - count,
        std::int64_t{std::numeric_limits<std::int32_t>::max()} - item.Line - count);
    // A run of 10 rows at offset 2147483630 has room for 2147483647 - 2147483630 - 10 = 7 more by
    // the offset bound, so of 20 rows offered at most 7 are taken.
    const std::int64_t take = std::min(std::max<std::int64_t>(room, 0), rows);
    item.KindCount += static_cast<std::uint32_t>(take);
    b.Rows += take;
    FRows += take;
    return take;
}

std::size_t TLogRunList::BlockOf(std::int64_t row) const
{
    // Finds the first block that starts after the row and steps back one. With first rows 0, 100
    // and 250, row 100 gives index 2, less one is 1. A negative row or an empty list would step
    // below 0, so callers check first.
    const auto it = std::upper_bound(
        FBlocks.begin(), FBlocks.end(), row,
        [](std::int64_t r, const std::unique_ptr<TBlock>& b) { return r < b->FirstRow; });
    return static_cast<std::size_t>(std::distance(FBlocks.begin(), it)) - 1;
}

TLogEntry TLogRunList::Find(std::int64_t row, std::int64_t& offset) const
{
    assert(row >= 0 && row < FRows);
    const TBlock& b = *FBlocks[BlockOf(row)];
    std::int64_t r = row - b.FirstRow;
    // With counts 3, 1 and 5, the sixth row of the block (r = 5) goes to 2, then 1, and is found
    // in the third item at offset 1.
    for (int i = 0; i < b.Count; ++i) {
        const std::int64_t count = b.Items[i].KindCount & kCountMask;
        if (r < count) {
            offset = r;
            return Decode(b, b.Items[i]);
        }
        r -= count;
    }
    assert(false && "block rows out of step with its items");
    offset = 0;
    return {};
}

// The blocks get no first rows here; they are numbered when Swap puts them in the list.
TLogRunList::TRows TLogRunList::Pack(const std::vector<TLogEntry>& entries)
{
    TRows rows;
    for (const TLogEntry& e : entries) {
        PushTo(rows.FBlocks, e);
        rows.FRows += e.Count;
    }
    return rows;
}

// Replaces the rows from `from` up to but not including `to` with `rows`, and returns those taken
// out, which can be swapped in again later.
TLogRunList::TRows TLogRunList::Swap(std::int64_t from, std::int64_t to, TRows rows)
{
    assert(0 <= from && from <= to && to <= FRows);
    TRows out;
    if (from == to && rows.FBlocks.empty()) {
        return out;
    }
    const std::size_t first = SplitAt(from);
    const std::size_t last = SplitAt(to); // at or after `first`, which it leaves in place
    // Iterators are taken only after both cuts, as each cut may reallocate the vector.
    const auto at = FBlocks.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = FBlocks.begin() + static_cast<std::ptrdiff_t>(last);
    out.FBlocks.assign(std::make_move_iterator(at), std::make_move_iterator(end));
    out.FRows = to - from;
    FBlocks.erase(at, end);
    const std::size_t added = rows.FBlocks.size();
    FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(first),
                   std::make_move_iterator(rows.FBlocks.begin()),
                   std::make_move_iterator(rows.FBlocks.end()));
    rows.FBlocks.clear();
    rows.FRows = 0;
    Renumber(first);
    // The later seam goes first: repacking it changes the number of blocks only from first + added
    // - 1 on, so `first` still names the earlier seam.
    Repack(first + added);
    Repack(first);
    return out;
}

// Makes a block start at `row` and returns its index, or the number of blocks when the row is at
// or past the end. Rows and their order stay the same.
std::size_t TLogRunList::SplitAt(std::int64_t row)
{
    if (row >= FRows) {
        return FBlocks.size();
    }
    const std::size_t k = BlockOf(row);
    const TBlock& b = *FBlocks[k];
    if (b.FirstRow == row) {
        return k;
    }
    TBlocks before;
    TBlocks after;
    std::int64_t r = b.FirstRow;
    for (int i = 0; i < b.Count; ++i) {
        const TLogEntry e = Decode(b, b.Items[i]);
        const std::int64_t end = r + e.Count;
        if (end <= row) {
            PushTo(before, e);
        } else if (r >= row) {
            PushTo(after, e);
        } else {
            // A run across the cut (text rows are one row each, so never text).
            TLogEntry head = e;
            head.Count = row - r;
            PushTo(before, head);
            TLogEntry tail = e;
            tail.Line = WrapAdd(e.Line, row - r);
            tail.Count = end - row;
            PushTo(after, tail);
        }
        r = end;
    }
    // Counted before the blocks of `after` are appended, while `before` holds only what precedes
    // the cut.
    const std::size_t split = k + before.size();
    before.insert(before.end(), std::make_move_iterator(after.begin()),
                  std::make_move_iterator(after.end()));
    // This destroys the block that `b` refers to; all its entries have been decoded by now.
    const auto at = FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(k));
    FBlocks.insert(at, std::make_move_iterator(before.begin()),
                   std::make_move_iterator(before.end()));
    Renumber(k);
    return split;
}

// Tidies the seam between blocks k - 1 and k, so that repeated swaps do not leave many thinly
// filled blocks. A seam at either end of the list has nothing to join.
void TLogRunList::Repack(std::size_t k)
{
    if (k == 0 || k >= FBlocks.size()) {
        return;
    }
    constexpr int kHalf = kBlockItems / 2;
    const int left = FBlocks[k - 1]->Count;
    const int right = FBlocks[k]->Count;
    // Left alone only if the two cannot share one block and both are at least half full.
    if (left + right > kBlockItems && left >= kHalf && right >= kHalf) {
        return;
    }
    std::vector<TLogEntry> entries;
    std::size_t last = k - 1;
    const auto take = [&] {
        const TBlock& b = *FBlocks[last++];
        for (int i = 0; i < b.Count; ++i) {
            entries.push_back(Decode(b, b.Items[i]));
        }
    };
    take();
    take();
    // Take in following blocks while the last new block would be less than half full.
    for (std::size_t rem = entries.size() % kBlockItems;
         last < FBlocks.size() && rem != 0 && rem < static_cast<std::size_t>(kHalf);
         rem = entries.size() % kBlockItems) {
        take();
    }
    TBlocks packed;
    for (const TLogEntry& e : entries) {
        PushTo(packed, e);
    }
    const auto at = FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(k - 1),
                                  FBlocks.begin() + static_cast<std::ptrdiff_t>(last));
    FBlocks.insert(at, std::make_move_iterator(packed.begin()),
                   std::make_move_iterator(packed.end()));
    Renumber(k - 1);
}

void TLogRunList::Renumber(std::size_t first)
{
    // New blocks carry FirstRow 0 until this runs, and BlockOf relies on ascending first rows, so
    // it must follow each change to the blocks.
    FRows = RenumberFrom<&TBlock::FirstRow, &TBlock::Rows>(FBlocks, first);
}

std::int64_t TLogRunList::MemoryUsage() const
{
    return static_cast<std::int64_t>(sizeof(*this) +
                                     FBlocks.capacity() * sizeof(std::unique_ptr<TBlock>) +
                                     FBlocks.size() * sizeof(TBlock));
}

TLogRunList::TRows::TRows() = default;
TLogRunList::TRows::~TRows() = default;

// A defaulted move would leave the old row count in `other`, out of step with its emptied blocks.
TLogRunList::TRows::TRows(TRows&& other) noexcept
    : FBlocks(std::move(other.FBlocks)), FRows(std::exchange(other.FRows, 0))
{
    other.FBlocks.clear();
}

TLogRunList::TRows& TLogRunList::TRows::operator=(TRows&& other) noexcept
{
    FBlocks = std::move(other.FBlocks);
    other.FBlocks.clear();
    FRows = std::exchange(other.FRows, 0);
    return *this;
}

// Appends the pool indices of the text rows in row order; what `out` already holds stays.
void TLogRunList::TRows::Texts(std::vector<std::int64_t>& out) const
{
    for (const std::unique_ptr<TBlock>& b : FBlocks) {
        for (int i = 0; i < b->Count; ++i) {
            const TItem& item = b->Items[i];
            if (item.KindCount >> kCountBits == kTextKind) {
                out.push_back(item.Line);
            }
        }
    }
}

std::int64_t TLogRunList::TRows::MemoryUsage() const
{
    return static_cast<std::int64_t>(sizeof(*this) +
                                     FBlocks.capacity() * sizeof(std::unique_ptr<TBlock>) +
                                     FBlocks.size() * sizeof(TBlock));
}
