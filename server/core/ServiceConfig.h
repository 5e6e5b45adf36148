#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "server/core/PasswordHashCost.h"
#include "server/core/ServiceLimits.h"

namespace propwash::server {

// Settings of one BackendService.
struct ServiceConfig {
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // The title identifier the game is configured with: five characters, checked on recovery.
    std::string titleId = "7A1F3";
    // Start of the links in recovery e-mails: the address players reach this server's /recover page at.
    std::string publicBaseUrl = "http://127.0.0.1:8080";

    // What "CheckDate" answers. Operators move it (propwash-server --clock-offset) to test the game's
    // clock check; nothing else reads it.
    Clock serviceClock = [] { return std::chrono::system_clock::now(); };
    // Real time: session and token expiry, rate windows. Replaced only by tests.
    Clock realClock = [] { return std::chrono::system_clock::now(); };

    std::chrono::seconds sessionLifetime = std::chrono::hours(24);
    std::chrono::seconds recoveryTokenLifetime = std::chrono::hours(1);
    // From its issue; a password reset, a log-out of the device or a deletion ends one sooner.
    std::chrono::seconds deviceCredentialLifetime = std::chrono::hours(24 * 365);
    // A player's newest ones are kept; issuing one more drops the oldest.
    std::size_t maxDeviceCredentialsPerPlayer = 20;

    PasswordHashCost passwordHashCost = PasswordHashCost::Owasp();
    // Password hashes running at once (each holds its memory cost); 0 = one per core this process may use.
    unsigned maxConcurrentPasswordHashes = 0;

    ServiceLimits limits;

    // While storage writes fail, how often asking for health may try a write of its own.
    std::chrono::milliseconds writeProbeInterval = std::chrono::seconds(1);
};

}  // namespace propwash::server
