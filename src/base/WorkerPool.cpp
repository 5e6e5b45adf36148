/*
 * Runs posted closures on a fixed set of threads that share one queue, one mutex and two condition
 * variables: Post signals _wake for the workers, and each finished task signals _idle for
 * WaitUntilIdle.
 */
#include "base/WorkerPool.h"

#include <algorithm>
#include <utility>

#include "base/MainThreadQueue.h"

namespace propwash::platform {

WorkerPool::WorkerPool(int threadCount) {
    if (!ThreadsAvailable()) return;
    const int count = std::max(1, threadCount);
    _threads.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) _threads.emplace_back([this] { RunWorker(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(_mutex);
        // Set under the mutex, so a worker cannot miss the change between testing its condition
        // and going to sleep.
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& thread : _threads) thread.join();
}

void WorkerPool::Post(std::function<void()> task) {
    if (!ThreadsAvailable()) {
        MainThreadQueue::Instance().Post(std::move(task));
        return;
    }
    {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    _wake.notify_one();
}

void WorkerPool::RunWorker() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_tasks.empty(); });
            if (_tasks.empty()) return;  // stopping and nothing left to run
            task = std::move(_tasks.front());
            _tasks.pop_front();
            // Raised under the same lock as the removal, so WaitUntilIdle cannot see an empty
            // queue while a taken task is still uncounted.
            ++_running;
        }
        // Runs unlocked, so other workers proceed and the task itself may call Post.
        task();
        {
            std::lock_guard lock(_mutex);
            --_running;
        }
        _idle.notify_all();
    }
}

bool WorkerPool::WaitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    return _idle.wait_for(lock, timeout, [this] { return _tasks.empty() && _running == 0; });
}

}  // namespace propwash::platform
