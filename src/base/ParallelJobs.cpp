/*
 * Spreads a list of jobs over the calling thread and short-lived helpers that share one atomic
 * index, so a thread that finishes early simply takes the next job.
 */
#include "base/ParallelJobs.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "base/WorkerPool.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace propwash::platform {

int ParallelJobs::UsableCores() {
#if defined(__linux__)
    // hardware_concurrency counts every core of the machine, even under taskset.
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

void ParallelJobs::RunAll(const std::vector<std::function<void()>>& jobs) {
    std::atomic<std::size_t> next{0};
    auto work = [&jobs, &next] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) jobs[i]();
    };
    std::vector<std::thread> helpers;
    if constexpr (WorkerPool::ThreadsAvailable()) {
        // The calling thread is subtracted: 4 usable cores give 3 helpers, 16 are capped at 8 and
        // give 7, and 1 gives none.
        const std::size_t count = static_cast<std::size_t>(std::min(UsableCores(), kMaxThreads) - 1);
        for (std::size_t i = 0; i < std::min(count, jobs.size()); ++i) helpers.emplace_back(work);
    }
    work();
    // The helpers hold references to next and jobs, so they must end before this returns.
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace propwash::platform
