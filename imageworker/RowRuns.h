#pragma once

#include <algorithm>
#include <atomic>

namespace ThreadUtil {

// Rows [0, rows) handed out in runs from a counter the bands share: a run is the rows left
// divided among the bands, never shorter than `shortest`, so the bands finish close together.
template <typename Body>
void takeRuns(std::atomic<int>& taken, int rows, int bands, int shortest, Body body)
{
    const int shares = std::max(1, bands);
    int at = taken.load(std::memory_order_relaxed);
    for (;;) {
        const int left = rows - at;
        if (left <= 0)
            break;
        const int n = std::min(left, std::max(shortest, left / shares));
        if (!taken.compare_exchange_weak(at, at + n, std::memory_order_relaxed))
            continue;
        body(at, n);
        at = taken.load(std::memory_order_relaxed);
    }
}

} // namespace ThreadUtil
