#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace propwash::server {

// One use of a prepared statement that its connection keeps cached: values are bound by position
// (1-based, never spliced into the text), rows stepped through, and the statement reset for its next
// use when this object goes away.
class SqliteStatement {
public:
    // Constraint: a UNIQUE or foreign key rule refused the change (an ordinary outcome, not logged).
    enum class Step { Row, Done, Constraint, Error };

    SqliteStatement(sqlite3* database, sqlite3_stmt* statement);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    // False when preparing failed; every later call then fails too.
    bool IsValid() const { return _statement != nullptr; }

    bool Bind(int index, std::string_view text);
    bool Bind(int index, std::int64_t number);
    Step Next();
    // Runs a statement to its end, skipping any rows: Done, Constraint or Error.
    Step Run();

    std::string Text(int column) const;
    std::int64_t Integer(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* _database;
    sqlite3_stmt* _statement;
};

}  // namespace propwash::server
