#pragma once

#include <optional>
#include <string>
#include <vector>

namespace propwash::server {

// The TOML file `serve --config FILE` reads: top-level keys named after the serve options without
// their dashes (`listen = "0.0.0.0:8080"`, `threads = 64`, `no-rate-limits = true`; an array gives
// a repeatable option once per element), and `db-password`, the PostgreSQL password, which only a
// file of mode 0600 (or stricter) owned by the server's user may hold.
class ServeConfigFile {
public:
    // One key of the file, not yet checked against the options.
    struct Entry {
        std::string key;
        std::optional<bool> switchValue;  // set when the value is true or false
        std::vector<std::string> values;  // otherwise: the value as text, one per array element
    };

    // The secrets only a private file may hold: `db-password` and `smtp-password`.
    struct Secrets {
        std::string databasePassword;
        std::string smtpPassword;
    };

    // Reads the file. False (and `error` filled, never with a password) when it cannot be read,
    // is no TOML, holds a value of no setting's type, or holds a password without being private.
    static bool Load(const std::string& path, std::vector<Entry>& entries, Secrets& secrets, std::string& error);
    // The same, for callers that need only the database's password.
    static bool Load(const std::string& path, std::vector<Entry>& entries, std::string& databasePassword,
                     std::string& error);
};

}  // namespace propwash::server
