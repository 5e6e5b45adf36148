#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "online/BackendError.h"

namespace propwash::platform {

// Keeps updates of one player-data entry from overtaking each other. An update may start only when no
// update touching any of its entries is in flight or waiting ahead of it. A newer update of exactly the
// same entries made in the same session replaces the latest waiting one (its handlers move to the newer
// update, which answers them all); updates of different entries never wait for each other. An update
// keeps the session it was made in: it is never merged into, or sent as, another session's.
// Thread-safe.
class PlayerDataUpdateQueue {
public:
    struct Waiter {
        std::function<void()> onSuccess;
        std::function<void(const BackendError&)> onError;
    };
    struct Update {
        std::uint64_t id = 0;
        std::map<std::string, std::string> data;
        std::string sessionToken;
        std::uint64_t sessionEpoch = 0;
        std::vector<Waiter> waiters;  // in call order: replaced updates' handlers first
    };

    // Queues an update; returns the updates that may start now (this one, or none).
    std::vector<Update> Submit(std::map<std::string, std::string> data, std::string sessionToken,
                               std::uint64_t sessionEpoch, Waiter waiter);
    // Marks a started update as answered; returns the waiting updates that may start now.
    std::vector<Update> Finish(std::uint64_t updateId);

    std::size_t WaitingCount() const;
    std::size_t InFlightCount() const;

private:
    static bool SameEntries(const Update& a, const Update& b);
    static bool SameSession(const Update& a, const Update& b);
    static bool Touches(const Update& update, const std::set<std::string>& entries);
    std::vector<Update> TakeStartable();

    mutable std::mutex _mutex;
    std::uint64_t _nextId = 1;
    std::list<Update> _waiting;  // call order
    std::map<std::uint64_t, std::set<std::string>> _inFlight;
};

}  // namespace propwash::platform
