#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace propwash::platform {

// Work finished on other threads (backend answers) is posted here; the game loop drains it between
// frames, so every handler runs on the main thread in arrival order. Post is safe from any thread.
class MainThreadQueue {
public:
    static MainThreadQueue& Instance();

    void Post(std::function<void()> work);
    // Runs everything posted so far, including work posted while draining only on the next call.
    // Returns the number of items run. Main thread only.
    int Drain();
    bool Empty() const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::deque<std::function<void()>> _pending;
};

}  // namespace propwash::platform
