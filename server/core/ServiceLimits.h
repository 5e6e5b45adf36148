#pragma once

#include <chrono>
#include <cstddef>

#include "server/core/RateLimitPolicy.h"

namespace propwash::server {

// Every size and rate limit of the service, with the defaults documented in server/README.md.
// The rates leave room for normal play: a save (a clock check and an update) after every menu
// action, a panel closing several saves in one frame, a save every 13 s, the four rolling backups
// and the reconnect routine's retry every 2 s.
struct ServiceLimits {
    using Seconds = std::chrono::duration<double>;

    // Player data.
    std::size_t maxEntriesPerUpdate = 10;
    std::size_t maxEntryNameChars = 64;
    std::size_t maxValueBytes = 300 * 1024;
    std::size_t maxPlayerDataBytes = 1024 * 1024;  // names and values of all a player's entries

    // Sessions open at once per player (devices, restarts); logging in beyond ends the oldest.
    std::size_t maxSessionsPerPlayer = 20;

    // Per player, every call made with a session ("CheckDate" included; logout excepted).
    RateLimitPolicy calls = RateLimitPolicy::PerWindow(300, Seconds(60), 120);
    // Per player, player-data updates (they also count as calls).
    RateLimitPolicy dataUpdates = RateLimitPolicy::PerWindow(30, Seconds(15), 30);

    // Failed logins: per account (by e-mail, known or not) and per network address.
    RateLimitPolicy failedLoginsPerAccount = RateLimitPolicy::PerWindow(10, Seconds(600), 10);
    RateLimitPolicy failedLoginsPerAddress = RateLimitPolicy::PerWindow(60, Seconds(600), 30);
    // Accounts created (registrations and new guests) per network address.
    RateLimitPolicy accountsPerAddress = RateLimitPolicy::PerWindow(30, Seconds(3600), 30);
    // Recovery e-mails: per address (refused beyond), per account (silently not sent beyond).
    RateLimitPolicy recoveryMailsPerAddress = RateLimitPolicy::PerWindow(10, Seconds(3600), 10);
    RateLimitPolicy recoveryMailsPerAccount = RateLimitPolicy::PerWindow(3, Seconds(3600), 3);
    // Recovery page submissions with an unknown or expired token, per address.
    RateLimitPolicy failedRecoveriesPerAddress = RateLimitPolicy::PerWindow(20, Seconds(3600), 20);

    // No rate limits at all (load tests); sizes stay.
    static ServiceLimits WithoutRateLimits();
};

}  // namespace propwash::server
