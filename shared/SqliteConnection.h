#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "shared/SqliteStatement.h"

struct sqlite3;
struct sqlite3_stmt;

namespace propwash {

// One SQLite connection, used by one thread at a time. Statements are prepared once and cached by
// their text. It holds no SQL of its own: its users give every statement.
class SqliteConnection {
public:
    // Logged: every failed statement writes its own line. Quiet: the caller reports failures its own
    // way (the preference store words one line per failed save, not one per failed step).
    enum class Failures { Logged, Quiet };
    // ReadWrite creates the file when it is missing. ReadOnlyUri takes a "file:" URI (its query may
    // ask for mode=ro or immutable=1) and never writes.
    enum class Access { ReadWrite, ReadOnlyUri };
    // How a writing connection keeps a transaction safe until it is in the file. WriteAheadLog appends
    // each commit to the "-wal" file and folds it into the file at checkpoints (readers go on during a
    // write). Rollback writes the changed pages into the file in place, the old ones kept in a
    // "-journal" file that is deleted at the commit: between transactions the file alone is the whole
    // database, changed only in the pages a transaction touched. Both are the same file format.
    enum class Journal { WriteAheadLog, Rollback };
    // The statement that puts a connection in that mode (the mode is kept in the file).
    static const char* JournalModeStatement(Journal journal);

    // nullptr when the file cannot be opened or created; `error` then holds SQLite's message and
    // `code` its result code.
    static std::unique_ptr<SqliteConnection> Open(const std::string& path, Access access, Failures failures,
                                                  std::string& error, int& code);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // How long a statement waits for another connection's lock before it fails as busy.
    void SetBusyTimeout(int milliseconds);
    // Runs fixed statements without parameters (schema, pragmas, transaction control); any rows are
    // skipped.
    bool Execute(const char* sql);
    // A cached statement ready for binding; invalid (IsValid false) when the text does not prepare.
    SqliteStatement Prepare(const char* sql);
    // The extended result code and message of the last call that failed on this connection: ask right
    // after the failure, before the next statement runs.
    int ErrorCode() const;
    std::string LastError() const;
    // False once SQLite has ended a transaction on its own (it rolls back on some I/O errors).
    bool InsideTransaction() const;

private:
    // Looks statements up by their text without building a std::string on every call.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    SqliteConnection(sqlite3* database, bool logFailures) : _database(database), _logFailures(logFailures) {}

    sqlite3* _database;
    bool _logFailures;
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> _statements;
};

}  // namespace propwash
