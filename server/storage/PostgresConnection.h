#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/storage/PostgresResult.h"

struct pg_conn;

namespace propwash::server {

// One statement of a pipeline: prepared SQL (or a parameterless control statement) and its values.
struct PostgresStatement {
    const char* sql;
    std::vector<std::string> parameters;
};

// One libpq connection, used by one thread at a time. Statements with parameters are prepared once
// per connection and cached by their text; parameters always travel apart from the SQL. It holds no
// SQL of its own: PostgresStorage gives every statement.
class PostgresConnection {
public:
    // nullptr (and `error` filled) when the server cannot be reached or refuses the login.
    // `password`, when not empty, is given to libpq beside the URI (never inside it).
    static std::unique_ptr<PostgresConnection> Open(const std::string& uri, std::string& error,
                                                    const std::string& password = std::string());
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Fixed statements without parameters (schema, transaction control); several may be given at once.
    PostgresResult Execute(const char* sql);
    // One statement with its parameters ($1, $2, ... in the text), prepared on first use.
    PostgresResult Run(const char* sql, const std::vector<std::string>& parameters);
    // False once the server has gone away; Reconnect tries once to come back.
    bool Alive() const;
    // Alive, after reading what the server sent while the connection sat idle: a server that was
    // stopped or restarted meanwhile closed it, which only a read notices.
    bool StillConnected();
    bool Reconnect();
    // False once an error has aborted the transaction under way, or when none is open.
    bool InsideHealthyTransaction() const;
    // Whether a statement since the last call was ended to break a deadlock; clears the mark.
    bool TakeDeadlock();

    // Pipeline mode: statements go out without waiting for each answer, one Sync closes the
    // group, and the answers come back in order. Statements with parameters must be prepared
    // before the pipeline starts. After an error the server skips every statement up to the Sync
    // (their answers read as failed); a transaction open before stays open, aborted.
    bool Prepare(const char* sql);
    bool EnterPipeline();
    bool Send(const PostgresStatement& statement);
    // Sends the Sync and everything still buffered; answers are read after it.
    bool SendSync();
    // The answer to the next statement sent, in order.
    PostgresResult NextResult();
    // Reads whatever answers are left up to the Sync and leaves pipeline mode.
    bool ExitPipeline();

private:
    explicit PostgresConnection(pg_conn* connection) : _connection(connection) {}
    const std::string* PreparedName(const char* sql);
    PostgresResult Noted(PostgresResult result);
    bool FlushWithoutBlocking();

    pg_conn* _connection;
    std::unordered_map<std::string, std::string> _prepared;  // SQL text -> statement name
    bool _deadlocked = false;
};

}  // namespace propwash::server
