#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "online/HttpBackendSettings.h"
#include "shared/SqliteConnection.h"

namespace propwash::platform {

// Which backend the game talks to: `--server URL` picks the HTTP client, `--embedded` or no URL the
// embedded backend over DIR/backend.sqlite in the game's data directory.
struct BackendClientOptions {
    // The backend title identifier the game is configured with (five characters), the server's default.
    static constexpr const char* DefaultTitleId = "7A1F3";
    static constexpr const char* EmbeddedDatabaseName = "backend.sqlite";

    std::string serverUrl;      // empty: embedded
    bool forceEmbedded = false;  // `--embedded`: ignore serverUrl
    std::string dataDirectory;  // the game's data directory (embedded backend only)
    std::string titleId = DefaultTitleId;
    HttpBackendSettings http;
    // The game's clock, read by the embedded backend's "CheckDate"; empty: the platform clock.
    std::function<std::chrono::system_clock::time_point()> clock;
    // Password hashing cost of the embedded backend: tests lower it to keep fast. Production leaves it.
    bool minimalPasswordHashing = false;
    // How the embedded backend's database keeps its commits (the page uses a rollback journal).
    SqliteConnection::Journal embeddedJournal = SqliteConnection::Journal::WriteAheadLog;

    bool UsesEmbedded() const { return forceEmbedded || serverUrl.empty(); }
    // A title identifier is five ASCII letters or digits.
    static bool IsValidTitleId(const std::string& titleId);
};

}  // namespace propwash::platform
