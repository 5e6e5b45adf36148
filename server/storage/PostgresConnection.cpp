#include "server/storage/PostgresConnection.h"

#include <poll.h>

#include <libpq-fe.h>

#include <utility>

namespace propwash::server {
namespace {

// Notices ("relation already exists, skipping") are no errors; the storage reports what matters.
void IgnoreNotice(void*, const char*) {}

}  // namespace

std::unique_ptr<PostgresConnection> PostgresConnection::Open(const std::string& uri, std::string& error,
                                                             const std::string& password) {
    // The URI is expanded as the dbname and the password added after it.
    const char* keywords[] = {"dbname", "password", nullptr};
    const char* values[] = {uri.c_str(), password.c_str(), nullptr};
    pg_conn* connection = password.empty() ? PQconnectdb(uri.c_str()) : PQconnectdbParams(keywords, values, 1);
    if (!connection) {
        error = "out of memory connecting to PostgreSQL";
        return nullptr;
    }
    if (PQstatus(connection) != CONNECTION_OK) {
        // libpq's message names host and reason, never the password.
        error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(connection);
        while (!error.empty() && error.back() == '\n') error.pop_back();
        PQfinish(connection);
        return nullptr;
    }
    PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
    return std::unique_ptr<PostgresConnection>(new PostgresConnection(connection));
}

PostgresConnection::~PostgresConnection() { PQfinish(_connection); }

PostgresResult PostgresConnection::Execute(const char* sql) { return Noted(PostgresResult(PQexec(_connection, sql))); }

PostgresResult PostgresConnection::Run(const char* sql, const std::vector<std::string>& parameters) {
    const std::string* name = PreparedName(sql);
    if (!name) return PostgresResult(nullptr);
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(parameters.size());
    lengths.reserve(parameters.size());
    for (const std::string& parameter : parameters) {
        values.push_back(parameter.c_str());
        lengths.push_back(static_cast<int>(parameter.size()));
    }
    return Noted(PostgresResult(PQexecPrepared(_connection, name->c_str(), static_cast<int>(values.size()),
                                               values.data(), lengths.data(), nullptr, 0)));
}

PostgresResult PostgresConnection::Noted(PostgresResult result) {
    if (result.IsDeadlock()) _deadlocked = true;
    return result;
}

bool PostgresConnection::TakeDeadlock() { return std::exchange(_deadlocked, false); }

const std::string* PostgresConnection::PreparedName(const char* sql) {
    auto found = _prepared.find(sql);
    if (found != _prepared.end()) return &found->second;
    std::string name = "s" + std::to_string(_prepared.size());
    PostgresResult prepared(PQprepare(_connection, name.c_str(), sql, 0, nullptr));
    if (!prepared.Ok()) return nullptr;
    return &_prepared.emplace(sql, std::move(name)).first->second;
}

bool PostgresConnection::Prepare(const char* sql) { return PreparedName(sql) != nullptr; }

bool PostgresConnection::EnterPipeline() {
    // Non-blocking while sending, so a batch larger than the socket's buffers cannot stall with
    // both sides writing: FlushWithoutBlocking reads the answers meanwhile.
    return PQenterPipelineMode(_connection) == 1 && PQsetnonblocking(_connection, 1) == 0;
}

bool PostgresConnection::Send(const PostgresStatement& statement) {
    int sent = 0;
    if (statement.parameters.empty() && _prepared.count(statement.sql) == 0) {
        sent = PQsendQueryParams(_connection, statement.sql, 0, nullptr, nullptr, nullptr, nullptr, 0);
    } else {
        auto found = _prepared.find(statement.sql);
        if (found == _prepared.end()) return false;
        std::vector<const char*> values;
        std::vector<int> lengths;
        values.reserve(statement.parameters.size());
        lengths.reserve(statement.parameters.size());
        for (const std::string& parameter : statement.parameters) {
            values.push_back(parameter.c_str());
            lengths.push_back(static_cast<int>(parameter.size()));
        }
        sent = PQsendQueryPrepared(_connection, found->second.c_str(), static_cast<int>(values.size()), values.data(),
                                   lengths.data(), nullptr, 0);
    }
    return sent == 1 && FlushWithoutBlocking();
}

bool PostgresConnection::FlushWithoutBlocking() {
    for (;;) {
        const int left = PQflush(_connection);
        if (left == 0) return true;
        if (left < 0) return false;
        pollfd socket{PQsocket(_connection), POLLIN | POLLOUT, 0};
        if (poll(&socket, 1, -1) < 0) return false;
        if ((socket.revents & POLLIN) != 0 && PQconsumeInput(_connection) == 0) return false;
    }
}

bool PostgresConnection::SendSync() {
    if (PQpipelineSync(_connection) != 1 || !FlushWithoutBlocking()) return false;
    return PQsetnonblocking(_connection, 0) == 0;  // the answers are awaited
}

PostgresResult PostgresConnection::NextResult() {
    PGresult* answer = PQgetResult(_connection);
    // Each statement's answer ends with a null result; the Sync's answer stands alone.
    if (answer && PQresultStatus(answer) != PGRES_PIPELINE_SYNC) PQclear(PQgetResult(_connection));
    return Noted(PostgresResult(answer));
}

bool PostgresConnection::ExitPipeline() {
    PQsetnonblocking(_connection, 0);
    for (int guard = 0; PQpipelineStatus(_connection) != PQ_PIPELINE_OFF && guard < 1'000'000; ++guard) {
        if (PQexitPipelineMode(_connection) == 1) return true;
        PGresult* left = PQgetResult(_connection);
        if (!left && !Alive()) return false;
        PQclear(left);
    }
    return PQpipelineStatus(_connection) == PQ_PIPELINE_OFF;
}

bool PostgresConnection::Alive() const { return PQstatus(_connection) == CONNECTION_OK; }

bool PostgresConnection::StillConnected() {
    while (Alive()) {
        pollfd idle{PQsocket(_connection), POLLIN, 0};
        if (poll(&idle, 1, 0) <= 0) return true;  // the server sent nothing while the connection sat idle
        // Read what came (a notice, or the server's last words before it closed): the end of the
        // stream shows on a later read.
        if (PQconsumeInput(_connection) == 0) return false;
    }
    return false;
}

bool PostgresConnection::Reconnect() {
    PQreset(_connection);
    _prepared.clear();  // a new server session knows none of them
    return Alive();
}

bool PostgresConnection::InsideHealthyTransaction() const {
    return PQtransactionStatus(_connection) == PQTRANS_INTRANS;
}

}  // namespace propwash::server
