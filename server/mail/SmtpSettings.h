#pragma once

#include <chrono>
#include <string>

namespace propwash::server {

// How propwash-server delivers the outbox itself (serve --smtp-url ...). Without a URL it does not:
// the outbox is left to an outside relay, as `outbox list` / `outbox delete` describe.
struct SmtpSettings {
    // smtps://host[:465] (TLS from the first byte) or smtp://host[:587] (STARTTLS, required: a
    // server that does not offer it gets nothing, so the login never crosses in the clear).
    std::string url;
    std::string from;      // the From header: "Propwash <noreply@game.example>" or a bare address
    std::string replyTo;   // the Reply-To header; empty: none
    std::string user;      // empty: no authentication
    std::string password;  // from --smtp-password-file or the config file's smtp-password, never the command line
    // PEM certificates to trust instead of the system's (a relay with its own CA or a self-signed
    // certificate); the relay's name is checked against its certificate either way.
    std::string caFile;
    std::chrono::seconds firstRetry{30};  // doubling after each failure
    std::chrono::seconds longestRetry{15 * 60};
    std::chrono::seconds sendTimeout{60};

    bool Enabled() const { return !url.empty(); }
};

}  // namespace propwash::server
