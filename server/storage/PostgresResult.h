#pragma once

#include <cstdint>
#include <string>

struct pg_result;

namespace propwash::server {

// The outcome of one PostgreSQL statement: its rows (all columns read as text) or its error.
// Owns the libpq result and frees it.
class PostgresResult {
public:
    explicit PostgresResult(pg_result* result) : _result(result) {}
    ~PostgresResult();
    PostgresResult(PostgresResult&& other) noexcept : _result(other._result) { other._result = nullptr; }
    PostgresResult& operator=(PostgresResult&& other) noexcept;
    PostgresResult(const PostgresResult&) = delete;
    PostgresResult& operator=(const PostgresResult&) = delete;

    // The statement ran (with or without rows).
    bool Ok() const;
    // A unique or foreign-key constraint refused the row.
    bool IsConstraintViolation() const;
    // PostgreSQL ended the statement to break a deadlock (or a serialization conflict): the same
    // work run again in a later transaction may well succeed.
    bool IsDeadlock() const;
    // The answer to a pipeline's Sync, not to a statement.
    bool IsPipelineSync() const;
    int Rows() const;
    std::string Text(int row, int column) const;
    std::int64_t Integer(int row, int column) const;
    double Real(int row, int column) const;
    std::string Error() const;

private:
    std::string SqlState() const;

    pg_result* _result;
};

}  // namespace propwash::server
