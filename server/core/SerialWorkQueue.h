#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace propwash::server {

// Work taken off the caller's thread: jobs run one after another, in the order they were queued,
// on one thread of the queue's own (started with the first job). Destroying the queue finishes what
// is queued first. A page has no threads: there each job runs as it is queued.
class SerialWorkQueue {
public:
    using Job = std::function<void()>;

    SerialWorkQueue() = default;
    ~SerialWorkQueue();
    SerialWorkQueue(const SerialWorkQueue&) = delete;
    SerialWorkQueue& operator=(const SerialWorkQueue&) = delete;

    void Push(Job job);
    // Returns once every job queued before the call has run.
    void WaitUntilIdle();

private:
    void RunJobs();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Job> _jobs;
    bool _running = false;  // a job taken off the deque is under way
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace propwash::server
