/*
 * One mutex guards the deque, the flags and the start of the thread, and one condition variable
 * announces each change. Push wakes the worker; the worker, after each job, wakes those waiting
 * for idle.
 */
#include "server/core/SerialWorkQueue.h"

namespace propwash::server {

SerialWorkQueue::~SerialWorkQueue() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    if (_thread.joinable()) _thread.join();
}

void SerialWorkQueue::Push(Job job) {
#ifdef __EMSCRIPTEN__
    job();
#else
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
        if (!_thread.joinable()) _thread = std::thread([this] { RunJobs(); });
    }
    // The worker and idle waiters share this variable, so waking just one thread could pick a
    // waiter and leave the job lying.
    _changed.notify_all();
#endif
}

void SerialWorkQueue::WaitUntilIdle() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _jobs.empty() && !_running; });
}

void SerialWorkQueue::RunJobs() {
    std::unique_lock lock(_mutex);
    while (true) {
        _changed.wait(lock, [this] { return !_jobs.empty() || _stopping; });
        if (_jobs.empty()) return;  // stopping, and everything queued has run
        Job job = std::move(_jobs.front());
        _jobs.pop_front();
        _running = true;
        // Jobs run unlocked so that others can queue meanwhile. _running covers the gap: the deque
        // may be empty while the last job is still under way.
        lock.unlock();
        job();
        lock.lock();
        _running = false;
        _changed.notify_all();
    }
}

}  // namespace propwash::server
