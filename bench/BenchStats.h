// What the benchmarks say of their runs: the median, which one slow or lucky run does not
// move, and a quantile of many figures (p99 of pump gaps or of steps).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The middle of the figures (the upper one of an even count), or -1 when there are none.
inline double Median(std::vector<double> v)
{
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The figure that a share q (0 to 1) of them lie below, 1 giving the largest; -1 when
// there are none.
inline double Quantile(std::vector<double> v, double q)
{
    if (v.empty()) {
        return -1;
    }
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(v.size()));
    return v[std::min(v.size() - 1, at)];
}
