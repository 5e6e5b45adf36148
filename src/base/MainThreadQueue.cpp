/*
 * Hands closures from other threads to the draining thread through one mutex-guarded deque, which
 * Drain takes over whole with a swap.
 */
#include "base/MainThreadQueue.h"

#include <utility>

namespace propwash::platform {

MainThreadQueue& MainThreadQueue::Instance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard lock(_mutex);
    _pending.push_back(std::move(work));
}

int MainThreadQueue::Drain() {
    std::unique_lock lock(_mutex);
    if (_pending.empty()) return 0;  // most frames: no deque is built (it allocates even when empty)
    std::deque<std::function<void()>> batch;
    batch.swap(_pending);
    // Released before the items run, so an item that calls Post does not deadlock on the mutex;
    // its work lands in the emptied _pending.
    lock.unlock();
    for (auto& work : batch) work();
    return static_cast<int>(batch.size());
}

bool MainThreadQueue::Empty() const {
    std::lock_guard lock(_mutex);
    return _pending.empty();
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(_mutex);
    _pending.clear();
}

}  // namespace propwash::platform
