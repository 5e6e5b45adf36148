#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "storage/SqliteConnection.h"
#include "storage/Storage.h"

namespace propwash::server {

// Storage in one SQLite file: WAL journal, synchronous=FULL (in WAL mode NORMAL may lose the last
// commits on power loss; FULL syncs the log at every commit, so an answer never promises a write
// that could vanish). One writer connection behind a mutex (SQLite allows one writer anyway), and
// a pool of reader connections that read the last commit while a write is under way.
// Every SQL statement of this backend is in SqliteStorage.cpp, each with bound parameters.
class SqliteStorage : public Storage {
public:
    // Opens or creates the database; a new one starts with title data "Version" = "24".
    // nullptr (and `error` filled) when the file cannot be used.
    static std::unique_ptr<SqliteStorage> Open(const std::string& path, std::string& error);

    bool Ping() override;

    StorageResult<AccountRecord> FindAccountByEmail(const std::string& email) override;
    StorageResult<AccountRecord> FindAccountByCustomIdHash(const std::string& customIdHash) override;
    StorageStatus CreateAccount(const AccountRecord& account) override;
    StorageStatus UpdatePasswordHash(const std::string& playerId, const std::string& passwordHash) override;

    StorageStatus CreateSession(const std::string& tokenHash, const std::string& playerId,
                                std::int64_t expiresAtUnix, std::int64_t nowUnix) override;
    StorageResult<std::string> FindSessionPlayer(const std::string& tokenHash, std::int64_t nowUnix) override;
    StorageStatus DeleteSession(const std::string& tokenHash) override;

    StorageResult<std::map<std::string, std::string>> GetTitleData() override;
    StorageStatus SetTitleData(const std::string& key, const std::string& value) override;

    StorageResult<std::map<std::string, StoredDataEntry>> GetPlayerData(const std::string& playerId) override;
    StorageStatus UpdatePlayerData(const std::string& playerId, const std::map<std::string, std::string>& entries,
                                   std::int64_t updatedAtUnixMs, std::size_t maxTotalBytes) override;

    StorageStatus QueueRecoveryMail(const RecoveryTicket& ticket, const OutboxMessage& message) override;
    StorageStatus CheckRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix) override;
    StorageStatus RedeemRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix,
                                       const std::string& newPasswordHash) override;
    StorageResult<std::vector<OutboxMessage>> ListOutbox() override;
    StorageStatus DeleteOutboxMessage(std::int64_t id) override;

private:
    SqliteStorage(std::string path, std::unique_ptr<SqliteConnection> writer);

    bool CreateSchemaIfNew();
    StorageResult<AccountRecord> FindAccount(const char* sql, const std::string& key);
    // Runs `work` in one write transaction: committed when it returns Ok, rolled back otherwise.
    StorageStatus InTransaction(const std::function<StorageStatus(SqliteConnection&)>& work);
    // Runs `work` on an idle reader connection; false when none could be opened.
    bool WithReader(const std::function<void(SqliteConnection&)>& work);

    std::string _path;
    std::mutex _writerMutex;
    std::unique_ptr<SqliteConnection> _writer;
    std::mutex _readersMutex;
    std::vector<std::unique_ptr<SqliteConnection>> _idleReaders;
};

}  // namespace propwash::server
