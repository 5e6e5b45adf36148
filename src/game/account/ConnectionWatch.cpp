/*
 * Measures backend silence against the limit in minutes.
 */
#include "game/account/ConnectionWatch.h"

namespace propwash {

bool ConnectionWatch::Lost(const DateTime& now, bool isLogged) const {
    // Exactly 60 s already counts as lost.
    return isLogged && now.SecondsSince(_lastAnswer) / 60.0 >= kSilenceMinutes;
}

}  // namespace propwash
