// FindCovering: the lookup of the pane's segments and the line colours' runs.
//
// Both keep a vector of items that cover consecutive ranges in order: an item covers
// (item.*First) to (item.*First) + (item.*Count) - 1 and the next one starts where it
// ends; First and Count are the members that say so, fixed when compiling. Callers walk their rows
// or positions in order, so the item of the previous lookup or the one after it usually holds the
// next value: those two are tried first, then a binary search over the firsts. `last` is the
// caller's memory of the previous lookup (any value is safe; 0 after the items changed is fine).
//
// `items` must not be empty and `x` must lie inside the ranges they cover.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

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
