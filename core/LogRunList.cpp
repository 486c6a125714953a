#include "LogRunList.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <limits>

namespace {
// Leaves three bits for the kind: 0 to 6 for records and 7 for text.
constexpr int kCountBits = 29;
constexpr std::uint32_t kCountMask = (std::uint32_t{1} << kCountBits) - 1;
// The kind field's value for a text row; record kinds use their enum value.
constexpr std::uint32_t kTextKind = 7;

// Lines and keys are added and subtracted modulo 2^64: a delta then restores its
// value exactly, and no value of the caller can overflow the arithmetic.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b)
{
    // Unsigned arithmetic wraps by definition, whereas signed overflow would be undefined.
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
    // The difference may wrap and still be usable: the largest value less the smallest gives -1,
    // and WrapAdd of the smallest and -1 gives the largest again.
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

// A block's items are offsets from its own base, so an item can't be copied into another block as
// it is; it has to pass through Decode and PushTo. The base stays fixed once set.
struct TLogRunList::TBlock
{
    // PushTo leaves this at 0; Push or Renumber sets it once the block has its place in the list.
    std::int64_t FirstRow = 0;
    std::int64_t Rows = 0;
    std::int64_t BaseLine = 0;
    std::int64_t BaseKey = 0;
    // The base is set by the first run that enters the block; text needs none.
    bool HasBase = false;
    std::uint16_t Count = 0;
    TItem Items[kBlockItems];
    static_assert(sizeof(TItem) == 12);

    // Text needs only a free slot, and so does the first run, which becomes the base itself. Later
    // runs may lie before or after the base, as offsets are signed.
    bool Fits(const TLogEntry& e) const
    {
        if (Count == kBlockItems) {
            return false;
        }
        if (e.IsText || !HasBase) {
            return true;
        }
        return FitsOffset(e.Line, BaseLine, e.Count) && FitsOffset(e.Key, BaseKey, 0);
    }
};

// Defined here, where TBlock is complete, because destroying a unique_ptr needs the full type.
TLogRunList::TLogRunList() = default;
TLogRunList::~TLogRunList() = default;

TLogEntry TLogRunList::Decode(const TBlock& block, const TItem& item)
{
    const std::uint32_t kind = item.KindCount >> kCountBits;
    if (kind == kTextKind) {
        // A text item's Line is the pool index itself, so the block's base must not be added.
        return TLogEntry::Text(item.Line);
    }
    TLogEntry e;
    e.Kind = static_cast<TLogKind>(kind);
    e.Line = WrapAdd(block.BaseLine, item.Line);
    e.Key = WrapAdd(block.BaseKey, item.Key);
    e.Count = item.KindCount & kCountMask;
    return e;
}

// Appends one entry, starting a new block when the last is full or its base is too far away. It
// updates the block's Rows but neither FirstRow nor the list's total, which are left to the
// caller.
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
        // The stored count is 1 whatever e.Count says, so a text entry must come with Count 1 to
        // keep Rows in step.
        item = {static_cast<std::int32_t>(e.Line), 0, (kTextKind << kCountBits) | 1u};
        return;
    }
    // The first run's offsets are therefore both 0.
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
        // FRows still excludes the new entry here, so it is exactly the new block's first row.
        FBlocks.back()->FirstRow = FRows;
    }
    FRows += entry.Count;
}

// Lengthens the last run when the new rows continue it, and returns how many were taken. The
// caller has to push the rest, which is all of them when the result is 0.
std::int64_t TLogRunList::ExtendBy(TLogKind kind, std::int64_t key, std::int64_t line,
                                   std::int64_t rows)
{
    if (FBlocks.empty() || rows <= 0) {
        return 0;
    }
    TBlock& b = *FBlocks.back();
    // Safe to index with Count - 1 because a block is created only to receive an item.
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
    const std::int64_t take = std::min(std::max<std::int64_t>(room, 0), rows);
    // The count sits in the low bits, so adding to the whole field leaves the kind alone as long
    // as `take` respects the bound above.
    item.KindCount += static_cast<std::uint32_t>(take);
    b.Rows += take;
    FRows += take;
    return take;
}

std::size_t TLogRunList::BlockOf(std::int64_t row) const
{
    const auto it = std::upper_bound(
        FBlocks.begin(), FBlocks.end(), row,
        [](std::int64_t r, const std::unique_ptr<TBlock>& b) { return r < b->FirstRow; });
    // The first block starts at row 0, so for any row from 0 on the search ends past at least one
    // block. With first rows 0, 500 and 900, row 500 gives block 1.
    return static_cast<std::size_t>(std::distance(FBlocks.begin(), it)) - 1;
}

TLogEntry TLogRunList::Find(std::int64_t row, std::int64_t& offset) const
{
    assert(row >= 0 && row < FRows);
    const TBlock& b = *FBlocks[BlockOf(row)];
    // From here on `r` counts the rows still to skip. With counts 4, 1 and 6, a start of 7 becomes
    // 3, then 2, and ends in the third item at offset 2.
    std::int64_t r = row - b.FirstRow;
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

void TLogRunList::Splice(std::int64_t from, std::int64_t to, const std::vector<TLogEntry>& insert,
                         std::vector<std::int64_t>& freedTexts)
{
    assert(0 <= from && from <= to && to <= FRows);
    if (from == to && insert.empty()) {
        return;
    }
    // Decode the blocks that the change touches, cut them around [from, to), and pack
    // what is kept together with the new entries into fresh blocks.
    std::size_t first = 0;
    std::size_t last = 0; // one past the last block replaced
    std::vector<TLogEntry> out;
    std::vector<TLogEntry> after;
    if (!FBlocks.empty()) {
        first = BlockOf(std::min(from, FRows - 1));
        last = (to > from ? BlockOf(to - 1) : first) + 1;
        for (std::size_t i = first; i < last; ++i) {
            const TBlock& b = *FBlocks[i];
            std::int64_t row = b.FirstRow;
            for (int k = 0; k < b.Count; ++k) {
                TLogEntry e = Decode(b, b.Items[k]);
                const std::int64_t end = row + e.Count;
                if (row < from) {
                    TLogEntry head = e;
                    head.Count = std::min(end, from) - row;
                    out.push_back(head);
                }
                if (end > to) {
                    TLogEntry tail = e;
                    const std::int64_t skip = std::max(row, to) - row;
                    tail.Line = e.IsText ? e.Line : WrapAdd(e.Line, skip);
                    tail.Count = e.Count - skip;
                    after.push_back(tail);
                }
                if (e.IsText && row >= from && row < to) {
                    freedTexts.push_back(e.Line);
                }
                row = end;
            }
        }
    }
    out.insert(out.end(), insert.begin(), insert.end());
    out.insert(out.end(), after.begin(), after.end());
    // Take in following blocks while the last new block would be less than half full,
    // so that edits do not leave a trail of nearly empty blocks.
    for (std::size_t rem = out.size() % kBlockItems;
         last < FBlocks.size() && rem != 0 && rem < kBlockItems / 2;
         rem = out.size() % kBlockItems) {
        const TBlock& b = *FBlocks[last++];
        for (int k = 0; k < b.Count; ++k) {
            out.push_back(Decode(b, b.Items[k]));
        }
    }

    TBlocks packed;
    for (const TLogEntry& e : out) {
        PushTo(packed, e);
    }
    const auto at = FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(first),
                                  FBlocks.begin() + static_cast<std::ptrdiff_t>(last));
    FBlocks.insert(at, std::make_move_iterator(packed.begin()),
                   std::make_move_iterator(packed.end()));
    Renumber(first);
}

void TLogRunList::Renumber(std::size_t first)
{
    std::int64_t row = first == 0 ? 0 : FBlocks[first - 1]->FirstRow + FBlocks[first - 1]->Rows;
    for (std::size_t i = first; i < FBlocks.size(); ++i) {
        FBlocks[i]->FirstRow = row;
        row += FBlocks[i]->Rows;
    }
    FRows = row;
}

std::int64_t TLogRunList::MemoryUsage() const
{
    // A block costs its full size however few items it holds.
    return static_cast<std::int64_t>(sizeof(*this) +
                                     FBlocks.capacity() * sizeof(std::unique_ptr<TBlock>) +
                                     FBlocks.size() * sizeof(TBlock));
}
