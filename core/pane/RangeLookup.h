// FindCovering and RenumberFrom: the lookup and the upkeep of a vector of items that
// cover consecutive ranges in order, as the pane's segments, the line colours' runs and
// the log's blocks do. An item covers (item.*First) to (item.*First) + (item.*Count) - 1
// and the next one starts where it ends; First and Count are the members that say so,
// fixed when compiling.
//
// FindCovering: callers walk their rows or positions in order, so the item of the
// previous lookup or the one after it usually holds the next value: those two are tried
// first, then a binary search over the firsts. `last` is the caller's memory of the
// previous lookup (any value is safe; 0 after the items changed is fine). `items` must
// not be empty and `x` must lie inside the ranges they cover.
//
// RenumberFrom: after items were put in, taken out or resized, sets the firsts again
// from item `from` on, each where the one before it ends (item 0 at 0); the items before
// `from` must be in order already. The vector may hold the items or pointers to them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace RangeLookup {
// The item itself, whether the vector holds items or pointers to them.
template <class TSlot> decltype(auto) ItemIn(TSlot& slot)
{
    if constexpr (requires { *slot; }) {
        return *slot;
    } else {
        return (slot);
    }
}
} // namespace RangeLookup

template <auto First, auto Count, class TItem>
std::size_t FindCovering(const std::vector<TItem>& items, std::int64_t x, std::size_t& last)
{
    for (std::size_t k = last; k < items.size() && k <= last + 1; ++k) {
        if (x >= items[k].*First && x - items[k].*First < items[k].*Count) {
            last = k;
            return k;
        }
    }
    const auto it =
        std::upper_bound(items.begin(), items.end(), x,
                         [](std::int64_t v, const TItem& item) { return v < item.*First; });
    last = static_cast<std::size_t>(it - items.begin()) - 1;
    return last;
}

// Returns where the last item ends (0 with no items). `from` may be items.size().
template <auto First, auto Count, class TSlot>
std::int64_t RenumberFrom(std::vector<TSlot>& items, std::size_t from)
{
    using RangeLookup::ItemIn;
    from = std::min(from, items.size());
    std::int64_t next = 0;
    if (from > 0) {
        auto& before = ItemIn(items[from - 1]);
        next = before.*First + before.*Count;
    }
    for (std::size_t k = from; k < items.size(); ++k) {
        auto& item = ItemIn(items[k]);
        item.*First = next;
        next += item.*Count;
    }
    return next;
}
