#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "base/MainThreadQueue.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::platform::testing {

using propwash::testing::TemporaryDirectory;

// Runs the main-thread queue, as the game loop does between frames, until `done` holds or time runs out.
inline bool DrainUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (MainThreadQueue::Instance().Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace propwash::platform::testing
