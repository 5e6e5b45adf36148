#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "online/CallDeadlines.h"

namespace propwash::platform {

// Runs CallDeadlines::ExpireOverdue when the next deadline falls due, on the steady clock: natively
// on a thread of its own, in a page (no threads) from a browser timer. Destruction stops it.
class DeadlineTicker {
public:
    explicit DeadlineTicker(CallDeadlines& deadlines);
    ~DeadlineTicker();
    DeadlineTicker(const DeadlineTicker&) = delete;
    DeadlineTicker& operator=(const DeadlineTicker&) = delete;

    // A call was started: be awake at its deadline.
    void CallStarted();

private:
    void Run();
    static void OnBrowserTimer(void* ticker);

    CallDeadlines& _deadlines;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
    std::set<long> _browserTimers;
};

}  // namespace propwash::platform
