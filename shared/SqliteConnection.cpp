/*
 * Wraps one SQLite database handle from opening to closing and keeps the statements compiled on
 * it. Open either returns a ready connection or reports why it failed. After that, fixed SQL goes
 * straight through Execute, while parameterised SQL goes through Prepare, which hands out
 * short-lived SqliteStatement objects over cached handles that the connection owns.
 */
#include "shared/SqliteConnection.h"

#include <sqlite3.h>

#include "shared/Log.h"

namespace propwash {

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const std::string& path, Access access, Failures failures,
                                                         std::string& error, int& code) {
    sqlite3* database = nullptr;
    // NOMUTEX: a connection is never shared between threads at once, so SQLite's own lock is waste.
    int flags = SQLITE_OPEN_NOMUTEX;
    flags |= access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                         : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    code = sqlite3_open_v2(path.c_str(), &database, flags, nullptr);
    if (code != SQLITE_OK) {
        error = database != nullptr ? sqlite3_errmsg(database) : sqlite3_errstr(code);
        // SQLite usually hands back a handle even when opening fails, so it is closed here, after
        // its message has been copied; closing null does nothing.
        sqlite3_close(database);
        return nullptr;
    }
    sqlite3_extended_result_codes(database, 1);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(database, failures == Failures::Logged));
}

SqliteConnection::~SqliteConnection() {
    // sqlite3_close refuses to close while statements remain unfinalized, so they go first; no
    // SqliteStatement may outlive its connection.
    for (auto& [text, statement] : _statements) sqlite3_finalize(statement);
    sqlite3_close(_database);
}

void SqliteConnection::SetBusyTimeout(int milliseconds) { sqlite3_busy_timeout(_database, milliseconds); }

const char* SqliteConnection::JournalModeStatement(Journal journal) {
    return journal == Journal::Rollback ? "PRAGMA journal_mode = DELETE" : "PRAGMA journal_mode = WAL";
}

bool SqliteConnection::Execute(const char* sql) {
    char* message = nullptr;
    // Execution stops at the first failure: if the second of three statements fails, the first has
    // already run and the third never does.
    if (sqlite3_exec(_database, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (_logFailures) Log::Error(std::string("sqlite exec failed: ") + (message != nullptr ? message : "unknown"));
    sqlite3_free(message);
    return false;
}

SqliteStatement SqliteConnection::Prepare(const char* sql) {
    auto found = _statements.find(std::string_view(sql));
    // Equal text yields the same handle, bindings and row position included, so finish one use
    // before preparing that text again.
    if (found != _statements.end()) return SqliteStatement(_database, found->second, _logFailures);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_database, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        if (_logFailures) Log::Error(std::string("sqlite prepare failed: ") + sqlite3_errmsg(_database));
        // Failures are not cached, so the same text is compiled afresh on the next call, for
        // instance once its table exists.
        return SqliteStatement(_database, nullptr, _logFailures);
    }
    _statements.emplace(sql, statement);
    return SqliteStatement(_database, statement, _logFailures);
}

int SqliteConnection::ErrorCode() const { return sqlite3_extended_errcode(_database); }

std::string SqliteConnection::LastError() const { return sqlite3_errmsg(_database); }

// SQLite turns autocommit off at BEGIN and back on at COMMIT or ROLLBACK, so 0 means a transaction
// is open.
bool SqliteConnection::InsideTransaction() const { return sqlite3_get_autocommit(_database) == 0; }

}  // namespace propwash
