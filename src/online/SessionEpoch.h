#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "online/BackendError.h"

namespace propwash::platform {

// Numbers the client's sessions: each log-out, each deletion of the account and each login into
// another player begins a new one. A call's handlers are bound to the session it was made under; when they run (on the
// main thread, possibly after the client is gone) and that session has ended meanwhile, the answer is not the current
// session's: the error handler gets BackendError::SessionEnded() instead, whatever the backend answered. Thread-safe.
class SessionEpoch {
public:
    using ErrorHandler = std::function<void(const BackendError&)>;

    std::uint64_t Current() const { return _current.load(); }
    bool IsCurrent(std::uint64_t session) const { return _current.load() == session; }
    void Advance() { ++_current; }

    template <class... Args>
    static std::function<void(Args...)> BindSuccess(std::shared_ptr<const SessionEpoch> epoch, std::uint64_t session,
                                                    std::function<void(Args...)> onSuccess, ErrorHandler onError);
    static ErrorHandler BindError(std::shared_ptr<const SessionEpoch> epoch, std::uint64_t session,
                                  ErrorHandler onError);

private:
    std::atomic<std::uint64_t> _current{0};
};

template <class... Args>
std::function<void(Args...)> SessionEpoch::BindSuccess(std::shared_ptr<const SessionEpoch> epoch, std::uint64_t session,
                                                       std::function<void(Args...)> onSuccess, ErrorHandler onError) {
    return [epoch = std::move(epoch), session, onSuccess = std::move(onSuccess),
            onError = std::move(onError)](Args... values) {
        if (!epoch->IsCurrent(session)) {
            if (onError) onError(BackendError::SessionEnded());
            return;
        }
        if (onSuccess) onSuccess(std::forward<Args>(values)...);
    };
}

}  // namespace propwash::platform
