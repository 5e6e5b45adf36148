#pragma once

#include "base/DateTime.h"

namespace propwash {

// The menu's watch over the backend connection: a logged-in player whose backend has not answered
// for a minute has lost the connection. Counted on the device clock from the last answer or send.
class ConnectionWatch {
public:
    static constexpr double kSilenceMinutes = 1.0;

    // The backend answered, or a save went out, at `now`.
    void Answered(const DateTime& now) { _lastAnswer = now; }
    // At `now`, for a player who is logged in: the backend has been silent for the whole minute.
    bool Lost(const DateTime& now, bool isLogged) const;

private:
    DateTime _lastAnswer;
};

}  // namespace propwash
