#include "online/DeadlineTicker.h"

#include "base/WorkerPool.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/eventloop.h>
#endif

namespace propwash::platform {
namespace {

// A timer that fires this much after the deadline finds the call overdue despite a coarse clock.
constexpr auto kTimerSlack = std::chrono::milliseconds(5);

}  // namespace

DeadlineTicker::DeadlineTicker(CallDeadlines& deadlines) : _deadlines(deadlines) {
    if (WorkerPool::ThreadsAvailable()) _thread = std::thread([this] { Run(); });
}

DeadlineTicker::~DeadlineTicker() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_thread.joinable()) _thread.join();
#if defined(__EMSCRIPTEN__)
    for (long timer : _browserTimers) emscripten_clear_timeout(timer);
#endif
}

void DeadlineTicker::CallStarted() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    const double delay = static_cast<double>((_deadlines.Limit() + kTimerSlack).count());
    _browserTimers.insert(emscripten_set_timeout(OnBrowserTimer, delay, this));
#else
    // Taken so the notice cannot slip between the thread's look at the deadlines and its wait.
    std::lock_guard lock(_mutex);
    _wake.notify_all();
#endif
}

void DeadlineTicker::OnBrowserTimer(void* ticker) {
    auto* self = static_cast<DeadlineTicker*>(ticker);
    // One timer per call, in start order: the oldest has fired.
    if (!self->_browserTimers.empty()) self->_browserTimers.erase(self->_browserTimers.begin());
    self->_deadlines.ExpireOverdue();
}

void DeadlineTicker::Run() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        const auto next = _deadlines.NextDeadline();
        if (next) {
            _wake.wait_until(lock, *next + kTimerSlack);
        } else {
            _wake.wait(lock);
        }
        if (_stopping) break;
        lock.unlock();
        _deadlines.ExpireOverdue();
        lock.lock();
    }
}

}  // namespace propwash::platform
