#include "server/metrics/Histogram.h"

#include <algorithm>

namespace propwash::server {

Histogram::Histogram(std::vector<double> upperBounds)
        : _upperBounds(std::move(upperBounds)), _counts(new std::atomic<std::uint64_t>[_upperBounds.size() + 1]) {
    std::sort(_upperBounds.begin(), _upperBounds.end());
    for (std::size_t i = 0; i <= _upperBounds.size(); ++i) _counts[i] = 0;
}

void Histogram::Observe(double value) {
    const auto bucket = std::lower_bound(_upperBounds.begin(), _upperBounds.end(), value) - _upperBounds.begin();
    _counts[static_cast<std::size_t>(bucket)].fetch_add(1, std::memory_order_relaxed);
    // A compare-exchange loop rather than fetch_add: the browser build's libc++ has no floating
    // fetch_add on atomics.
    double sum = _sum.load(std::memory_order_relaxed);
    while (!_sum.compare_exchange_weak(sum, sum + value, std::memory_order_relaxed)) {
    }
}

Histogram::Reading Histogram::Read() const {
    Reading reading;
    reading.upperBounds = _upperBounds;
    std::uint64_t below = 0;
    for (std::size_t i = 0; i < _upperBounds.size(); ++i) {
        below += _counts[i].load(std::memory_order_relaxed);
        reading.cumulativeCounts.push_back(below);
    }
    // The total from the buckets themselves, so it is never below the last bound's count.
    reading.count = below + _counts[_upperBounds.size()].load(std::memory_order_relaxed);
    reading.sum = _sum.load(std::memory_order_relaxed);
    return reading;
}

std::vector<double> Histogram::LatencyBounds() {
    return {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
}

std::vector<double> Histogram::BatchSizeBounds() { return {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024}; }

}  // namespace propwash::server
