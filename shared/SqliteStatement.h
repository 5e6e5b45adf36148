#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace propwash {

// One use of a prepared statement that its connection keeps cached: values are bound by position
// (1-based, never spliced into the text), rows stepped through, and the statement reset for its next
// use when this object goes away. A failed step is logged when the connection was opened with its
// failures logged; either way the connection's ErrorCode and LastError tell what went wrong.
class SqliteStatement {
public:
    // Constraint: a UNIQUE or foreign key rule refused the change (an ordinary outcome, not logged).
    enum class Step { Row, Done, Constraint, Error };
    // The storage class of a column's value in the current row.
    enum class Type { Integer, Real, Text, Blob, Null };

    SqliteStatement(sqlite3* database, sqlite3_stmt* statement, bool logFailures);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement& operator=(SqliteStatement&&) = delete;

    // False when preparing failed; every later call then fails too.
    bool IsValid() const { return _statement != nullptr; }

    // SQLite copies the text, so callers may pass temporaries.
    bool Bind(int index, std::string_view text);
    // Not copied: the text must stay alive and unchanged until the statement is reset.
    bool BindBorrowed(int index, std::string_view text);
    bool Bind(int index, std::int64_t number);
    bool BindReal(int index, double number);
    Step Next();
    // Runs a statement to its end, skipping any rows: Done, Constraint or Error.
    Step Run();
    // Makes the statement ready for another use within this one (bindings cleared).
    void Reset();

    std::string Text(int column) const;
    // Points into the current row: valid until the next step or reset.
    std::string_view TextView(int column) const;
    std::int64_t Integer(int column) const;
    Type TypeOf(int column) const;
    double Real(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* _database;
    sqlite3_stmt* _statement;
    bool _logFailures;
};

}  // namespace propwash
