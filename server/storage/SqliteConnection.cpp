/*
 * Opens a SQLite database file and hands out prepared statements that the connection owns until it
 * is destroyed. Repeated Prepare calls with one text return the same sqlite3_stmt, so its bindings
 * and cursor are shared. Failures are reported through return values.
 */
#include "server/storage/SqliteConnection.h"

#include <sqlite3.h>

#include "shared/Log.h"

namespace propwash::server {

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const std::string& path, std::string& error) {
    sqlite3* database = nullptr;
    // NOMUTEX: a connection is never shared between threads at once, so SQLite's own lock is waste.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &database, flags, nullptr) != SQLITE_OK) {
        error = database != nullptr ? sqlite3_errmsg(database) : "out of memory";
        // A failed open usually still yields a handle to release; its message had to be copied
        // first.
        sqlite3_close(database);
        return nullptr;
    }
    // Makes errors specific, such as 2067 for a unique violation instead of plain 19.
    sqlite3_extended_result_codes(database, 1);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(database));
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses with SQLITE_BUSY while statements remain unfinalized.
    for (auto& [text, statement] : _statements) sqlite3_finalize(statement);
    sqlite3_close(_database);
}

bool SqliteConnection::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(_database, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    Log::Error(std::string("sqlite exec failed: ") + (message != nullptr ? message : "unknown"));
    sqlite3_free(message);
    return false;
}

SqliteStatement SqliteConnection::Prepare(const char* sql) {
    auto found = _statements.find(std::string_view(sql));
    if (found != _statements.end()) return SqliteStatement(_database, found->second);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_database, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        Log::Error(std::string("sqlite prepare failed: ") + sqlite3_errmsg(_database));
        // The failure is not cached, so a later call compiles the text again.
        return SqliteStatement(_database, nullptr);
    }
    _statements.emplace(sql, statement);
    return SqliteStatement(_database, statement);
}

std::string SqliteConnection::LastError() const { return sqlite3_errmsg(_database); }

// Autocommit is off between BEGIN and COMMIT or ROLLBACK.
bool SqliteConnection::InsideTransaction() const { return sqlite3_get_autocommit(_database) == 0; }

}  // namespace propwash::server
