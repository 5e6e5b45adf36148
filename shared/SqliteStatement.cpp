/*
 * Lends out a compiled statement for one use: bind values, step through rows, read columns, then
 * reset. The statement belongs to the connection's cache, so destruction resets it rather than
 * finalizing it. A wrapper around a null statement fails its binds and steps, which lets callers
 * handle a failed prepare at the first of these. Parameter indexes start at 1, column indexes at
 * 0.
 */
#include "shared/SqliteStatement.h"

#include <sqlite3.h>

#include <string>

#include "shared/Log.h"

namespace propwash {

SqliteStatement::SqliteStatement(sqlite3* database, sqlite3_stmt* statement, bool logFailures)
    : _database(database), _statement(statement), _logFailures(logFailures) {}

// The reset also ends an unfinished read, which could otherwise keep its lock or snapshot and
// hinder other connections.
SqliteStatement::~SqliteStatement() { Reset(); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : _database(other._database), _statement(other._statement), _logFailures(other._logFailures) {
    // Leaves the moved-from wrapper nothing to reset; its destructor would otherwise clear the
    // statement the new one is using.
    other._statement = nullptr;
}

bool SqliteStatement::Bind(int index, std::string_view text) {
    if (_statement == nullptr) return false;
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go away. A
    // view with a null data pointer binds NULL, not empty text.
    return sqlite3_bind_text64(_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
           SQLITE_OK;
}

bool SqliteStatement::BindBorrowed(int index, std::string_view text) {
    if (_statement == nullptr) return false;
    // No copy is made: the text must stay alive and unchanged until the statement is reset or the
    // parameter bound again.
    return sqlite3_bind_text64(_statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
}

bool SqliteStatement::Bind(int index, std::int64_t number) {
    if (_statement == nullptr) return false;
    return sqlite3_bind_int64(_statement, index, static_cast<sqlite3_int64>(number)) == SQLITE_OK;
}

bool SqliteStatement::BindReal(int index, double number) {
    if (_statement == nullptr) return false;
    return sqlite3_bind_double(_statement, index, number) == SQLITE_OK;
}

SqliteStatement::Step SqliteStatement::Next() {
    if (_statement == nullptr) return Step::Error;
    int result = sqlite3_step(_statement);
    if (result == SQLITE_ROW) return Step::Row;
    if (result == SQLITE_DONE) return Step::Done;
    // The low byte is the primary code, so every extended constraint code matches: a unique
    // violation is 2067, and 2067 & 0xff is 19, SQLITE_CONSTRAINT. It gets its own result and no
    // log line, so callers can treat it as an ordinary outcome.
    if ((result & 0xff) == SQLITE_CONSTRAINT) return Step::Constraint;
    if (_logFailures) Log::Error(std::string("sqlite step failed: ") + sqlite3_errmsg(_database));
    return Step::Error;
}

// Discards rows until the statement finishes or fails, since stopping at a row would leave it
// unfinished.
SqliteStatement::Step SqliteStatement::Run() {
    Step step = Next();
    while (step == Step::Row) step = Next();
    return step;
}

void SqliteStatement::Reset() {
    if (_statement == nullptr) return;
    sqlite3_reset(_statement);
    // Resetting alone keeps the old bindings, which the next user of the cached statement would
    // inherit.
    sqlite3_clear_bindings(_statement);
}

std::string SqliteStatement::Text(int column) const { return std::string(TextView(column)); }

// The view points into SQLite's memory and ends with the next step, reset or type conversion of
// that column. NULL gives an empty view, so IsNull is needed to tell it from empty text.
std::string_view SqliteStatement::TextView(int column) const {
    const unsigned char* text = sqlite3_column_text(_statement, column);
    if (text == nullptr) return {};
    // Asked after the text: reading it may convert the value and change its length.
    int bytes = sqlite3_column_bytes(_statement, column);
    return std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

std::int64_t SqliteStatement::Integer(int column) const {
    return static_cast<std::int64_t>(sqlite3_column_int64(_statement, column));
}

// Ask before reading the value in another type, because SQLite leaves the reported type undefined
// after a conversion.
SqliteStatement::Type SqliteStatement::TypeOf(int column) const {
    switch (sqlite3_column_type(_statement, column)) {
        case SQLITE_INTEGER: return Type::Integer;
        case SQLITE_FLOAT: return Type::Real;
        case SQLITE_TEXT: return Type::Text;
        case SQLITE_BLOB: return Type::Blob;
        default: return Type::Null;
    }
}

double SqliteStatement::Real(int column) const { return sqlite3_column_double(_statement, column); }

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }

}  // namespace propwash
