/*
 * Checks that a batch of jobs is run completely, each job once, on a limited number of threads.
 * The jobs count their own runs and record the thread they ran on, and the results are read once
 * the batch call has returned. The core count that limits the threads is checked against the
 * hardware.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/ParallelJobs.h"

namespace propwash::platform {
namespace {

TEST(ParallelJobs, RunsEveryJobExactlyOnceAndReturnsWhenAllAreDone) {
    // Covers an empty batch, a single job, a small batch and one with far more jobs than threads.
    for (std::size_t count : {0u, 1u, 7u, 500u}) {
        std::vector<std::atomic<int>> runs(count);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        std::vector<std::function<void()>> jobs;
        for (std::size_t i = 0; i < count; ++i) {
            // The index is copied because the loop variable changes before the job runs. The
            // references stay valid because RunAll returns only when the jobs are done.
            jobs.emplace_back([&runs, &mutex, &threads, i] {
                ++runs[i];
                // std::set is not made for concurrent inserts, so these take a lock, while the
                // counters are atomic and need none.
                std::lock_guard<std::mutex> lock(mutex);
                threads.insert(std::this_thread::get_id());
            });
        }
        ParallelJobs::RunAll(jobs);
        for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i << " of " << count;
        EXPECT_LE(threads.size(), static_cast<std::size_t>(ParallelJobs::kMaxThreads));
        EXPECT_LE(threads.size(), static_cast<std::size_t>(ParallelJobs::UsableCores()));
    }
}

TEST(ParallelJobs, CountsOnlyTheCoresThisProcessMayUse) {
    const int cores = ParallelJobs::UsableCores();
    EXPECT_GE(cores, 1);
    // hardware_concurrency may return 0 when the count is unknown, so the upper bound is at least
    // 1.
    EXPECT_LE(static_cast<unsigned>(cores), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace propwash::platform
