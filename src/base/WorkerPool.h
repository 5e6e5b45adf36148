#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace propwash::platform {

// A fixed set of threads running posted tasks in posting order (one thread: strictly one after another).
// Destruction runs every task already posted, then joins; tasks must not destroy the pool.
// Where there are no threads (a browser page without shared memory) a task runs on the main thread
// from MainThreadQueue instead, still in posting order, when the game loop next drains it.
class WorkerPool {
public:
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    static constexpr bool ThreadsAvailable() { return false; }
#else
    static constexpr bool ThreadsAvailable() { return true; }
#endif

    explicit WorkerPool(int threadCount);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Post(std::function<void()> task);
    // Blocks until no task is waiting or running (tasks posted meanwhile included), at most
    // `timeout`; false when it gave up.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

private:
    void RunWorker();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    int _running = 0;
    std::deque<std::function<void()>> _tasks;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace propwash::platform
