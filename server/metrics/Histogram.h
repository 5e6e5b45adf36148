#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace propwash::server {

// Counts of observed values by fixed upper bounds, as a Prometheus histogram reports them. Lock-free:
// any thread may observe while another reads.
class Histogram {
public:
    struct Reading {
        std::vector<double> upperBounds;
        std::vector<std::uint64_t> cumulativeCounts;  // one per bound: observations <= it
        std::uint64_t count = 0;                      // all observations (the +Inf bucket)
        double sum = 0;
    };

    explicit Histogram(std::vector<double> upperBounds);

    void Observe(double value);
    Reading Read() const;

    // Request durations in seconds, 1 ms to 10 s.
    static std::vector<double> LatencyBounds();
    // Writes committed together, 1 to 1,024.
    static std::vector<double> BatchSizeBounds();

private:
    std::vector<double> _upperBounds;
    std::unique_ptr<std::atomic<std::uint64_t>[]> _counts;  // per bucket, the last one beyond every bound
    std::atomic<double> _sum{0};
};

}  // namespace propwash::server
