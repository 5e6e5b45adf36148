#pragma once

#include <functional>
#include <vector>

namespace propwash::platform {

// Runs a batch of independent jobs side by side, on this thread and helpers, one helper fewer than
// the cores this process may run on (at most kMaxThreads in all), and returns when all are done.
// Jobs are taken in their order, so put the longest first. Without threads (a browser page) they
// run one after another on this thread.
class ParallelJobs {
public:
    static constexpr int kMaxThreads = 8;

    static void RunAll(const std::vector<std::function<void()>>& jobs);
    // The cores this process may use (its CPU affinity), at least 1.
    static int UsableCores();
};

}  // namespace propwash::platform
