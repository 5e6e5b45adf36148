/*
 * Reads the outcome of a statement out of a libpq result that the object owns. Success and the row
 * count come from the result's status, the constraint and deadlock checks from its SQLSTATE. A
 * null result, as after a lost connection, reads as failed and without rows.
 */
#include "server/storage/PostgresResult.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace propwash::server {

PostgresResult::~PostgresResult() { PQclear(_result); }

PostgresResult& PostgresResult::operator=(PostgresResult&& other) noexcept {
    if (this != &other) {
        // Frees the result held so far, which would leak once the pointer is overwritten.
        PQclear(_result);
        _result = other._result;
        other._result = nullptr;
    }
    return *this;
}

bool PostgresResult::Ok() const {
    if (!_result) return false;
    ExecStatusType status = PQresultStatus(_result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

bool PostgresResult::IsConstraintViolation() const {
    const std::string state = SqlState();
    return state == "23505" || state == "23503";  // unique_violation, foreign_key_violation
}

bool PostgresResult::IsDeadlock() const {
    const std::string state = SqlState();
    return state == "40P01" || state == "40001";  // deadlock_detected, serialization_failure
}

bool PostgresResult::IsPipelineSync() const { return _result && PQresultStatus(_result) == PGRES_PIPELINE_SYNC; }

int PostgresResult::Rows() const { return Ok() ? PQntuples(_result) : 0; }

// `row` must be below Rows(); an SQL NULL reads as an empty string.
std::string PostgresResult::Text(int row, int column) const {
    return std::string(PQgetvalue(_result, row, column), static_cast<std::size_t>(PQgetlength(_result, row, column)));
}

std::int64_t PostgresResult::Integer(int row, int column) const {
    return std::strtoll(PQgetvalue(_result, row, column), nullptr, 10);
}

double PostgresResult::Real(int row, int column) const { return std::strtod(PQgetvalue(_result, row, column), nullptr); }

std::string PostgresResult::Error() const {
    if (!_result) return "no result (connection lost)";
    return PQresultErrorMessage(_result);
}

std::string PostgresResult::SqlState() const {
    const char* state = _result ? PQresultErrorField(_result, PG_DIAG_SQLSTATE) : nullptr;
    // An empty code matches none of the states tested above, so a lost connection is neither a
    // conflict nor a deadlock.
    return state ? state : "";
}

}  // namespace propwash::server
