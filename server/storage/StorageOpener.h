#pragma once

#include <memory>
#include <string>

#include "server/storage/Storage.h"

namespace propwash::server {

// Opens the storage a `--db` value names: a `postgresql://` or `postgres://` URI is a PostgreSQL
// database, anything else the path of a SQLite file.
class StorageOpener {
public:
    static bool IsPostgresUri(const std::string& location);
    // nullptr (and `error` filled) when the storage cannot be used. A URI that carries a password is
    // refused: command lines are visible to every local user, so the password belongs in a
    // PGPASSFILE (or ~/.pgpass), which libpq reads only when no one else may.
    // `postgresPassword` (from a private config file; empty: libpq's own ways) logs in to PostgreSQL.
    static std::unique_ptr<Storage> Open(const std::string& location, std::string& error,
                                         const std::string& postgresPassword = std::string());
    // What a log line may show of the location: a URI without user information or parameters.
    static std::string Describe(const std::string& location);

private:
    static bool CarriesPassword(const std::string& uri);
};

}  // namespace propwash::server
