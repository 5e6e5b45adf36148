#pragma once

#include <memory>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/storage/SqliteStatement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace propwash::server {

// One SQLite connection, used by one thread at a time. Statements are prepared once and cached by
// their text. It holds no SQL of its own: SqliteStorage gives every statement.
class SqliteConnection {
public:
    // nullptr (and `error` filled) when the file cannot be opened or created.
    static std::unique_ptr<SqliteConnection> Open(const std::string& path, std::string& error);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs fixed statements without parameters (schema, pragmas, transaction control).
    bool Execute(const char* sql);
    // A cached statement ready for binding; invalid (IsValid false) when the text does not prepare.
    SqliteStatement Prepare(const char* sql);
    std::string LastError() const;
    // False once SQLite has ended a transaction on its own (it rolls back on some I/O errors).
    bool InsideTransaction() const;

private:
    // Looks statements up by their text without building a std::string on every call.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    explicit SqliteConnection(sqlite3* database) : _database(database) {}

    sqlite3* _database;
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> _statements;
};

}  // namespace propwash::server
