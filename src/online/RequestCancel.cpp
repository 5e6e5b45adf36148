/*
 * Guards one canceller and a cancelled flag that is never cleared, so that setting, withdrawing
 * and cancelling may come from different threads.
 */
#include "online/RequestCancel.h"

#include <utility>

namespace propwash::platform {

void RequestCancel::SetCanceller(std::function<void()> canceller) {
    std::lock_guard lock(_mutex);
    if (_cancelled) {
        if (canceller) canceller();
        return;
    }
    _canceller = std::move(canceller);
}

void RequestCancel::Withdraw() {
    std::lock_guard lock(_mutex);
    _canceller = nullptr;
}

void RequestCancel::Cancel() {
    std::lock_guard lock(_mutex);
    if (_cancelled) return;
    _cancelled = true;
    // Runs under the lock, so a canceller that calls back into this object would deadlock.
    if (_canceller) std::exchange(_canceller, nullptr)();
}

bool RequestCancel::Cancelled() const {
    std::lock_guard lock(_mutex);
    return _cancelled;
}

}  // namespace propwash::platform
