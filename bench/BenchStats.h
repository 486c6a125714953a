// What the benchmarks say of their runs: the median, which one slow or lucky run does not
// move.
#pragma once

#include <algorithm>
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
