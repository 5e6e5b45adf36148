#pragma once

#include <functional>
#include <mutex>

namespace propwash::platform {

// The way one request in flight is cut short. The transport says how (close the connection, abort the
// fetch) while its request runs and withdraws it when the request has ended; the client cancels a
// request past its deadline. Cancel runs the canceller at most once and, when the request has not
// started yet, makes its start run the canceller at once. Thread-safe: a canceller never runs after
// it was withdrawn.
class RequestCancel {
public:
    void SetCanceller(std::function<void()> canceller);
    void Withdraw();
    void Cancel();
    bool Cancelled() const;

private:
    mutable std::mutex _mutex;
    std::function<void()> _canceller;
    bool _cancelled = false;
};

}  // namespace propwash::platform
