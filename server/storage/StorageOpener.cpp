/*
 * Picks the storage backend from the form of the location text and keeps credentials out of URIs
 * and log lines. Opening tests the scheme first, so a file path never reaches the URI parsing; a
 * PostgreSQL URI must then pass the password check before any connection is tried. The parsing
 * helpers rely on that order, since they take "://" as present.
 */
#include "server/storage/StorageOpener.h"

#include "server/storage/PostgresStorage.h"
#include "server/storage/SqliteStorage.h"

namespace propwash::server {
namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool StorageOpener::IsPostgresUri(const std::string& location) {
    return StartsWith(location, "postgresql://") || StartsWith(location, "postgres://");
}

std::unique_ptr<Storage> StorageOpener::Open(const std::string& location, std::string& error,
                                             const std::string& postgresPassword) {
    if (!IsPostgresUri(location)) return SqliteStorage::Open(location, error);
    if (CarriesPassword(location)) {
        error = "the database URI carries a password: put it in a PGPASSFILE (mode 0600) instead";
        return nullptr;
    }
    return PostgresStorage::Open(location, error, PostgresStorage::kNewestSchema, postgresPassword);
}

// Only the text before the last '@' is searched for a colon, so the port in "app@db:5432" is no
// password, while "app:x@db" is refused.
bool StorageOpener::CarriesPassword(const std::string& uri) {
    const std::size_t authorityStart = uri.find("://") + 3;
    const std::size_t authorityEnd = uri.find_first_of("/?", authorityStart);
    const std::string authority = uri.substr(authorityStart, authorityEnd - authorityStart);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos) return true;
    const std::size_t query = uri.find('?');
    if (query == std::string::npos) return false;
    // The added '&' lets one search match the first parameter like the later ones, without
    // matching a longer name such as "sslpassword=".
    const std::string parameters = "&" + uri.substr(query + 1);
    return parameters.find("&password=") != std::string::npos;
}

std::string StorageOpener::Describe(const std::string& location) {
    if (!IsPostgresUri(location)) return location;
    const std::size_t authorityStart = location.find("://") + 3;
    std::string rest = location.substr(authorityStart);
    rest = rest.substr(0, rest.find('?'));
    const std::size_t at = rest.rfind('@', rest.find('/'));
    if (at != std::string::npos) rest = rest.substr(at + 1);
    return location.substr(0, authorityStart) + rest;
}

}  // namespace propwash::server
