#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage/GroupCommit.h"
#include "server/storage/Storage.h"
#include "shared/SqliteConnection.h"

namespace propwash::server {

// Storage in one SQLite file: WAL journal (or, for the browser page's embedded backend, a rollback
// journal), synchronous=FULL (in WAL mode NORMAL may lose the last
// commits on power loss; FULL syncs the log at every commit, so an answer never promises a write
// that could vanish). One writer connection (SQLite allows one writer anyway) with group commit:
// writes that arrive while a commit is syncing wait and then go together in the next transaction,
// each in its own savepoint, so one sync serves many callers and a refused write undoes only itself.
// A pool of reader connections reads the last commit while a write is under way.
// Every SQL statement of this backend is in SqliteStorage.cpp, each with bound parameters.
class SqliteStorage : public Storage {
public:
    using Journal = SqliteConnection::Journal;

    // Opens or creates the database; a new one starts with title data "Version" = "24".
    // nullptr (and `error` filled) when the file cannot be used. A file kept in the other journal
    // mode is switched over, its commits kept.
    static std::unique_ptr<SqliteStorage> Open(const std::string& path, std::string& error,
                                               Journal journal = Journal::WriteAheadLog);

    bool Ping() override;

    StorageResult<AccountRecord> FindAccountByEmail(const std::string& email) override;
    StorageResult<AccountRecord> FindAccountByCustomIdHash(const std::string& customIdHash) override;
    StorageResult<AccountRecord> FindAccountByPlayerId(const std::string& playerId) override;
    StorageStatus CreateAccount(const AccountRecord& account) override;
    StorageStatus UpdatePasswordHash(const std::string& playerId, std::int64_t credentialGeneration,
                                     const std::string& passwordHash) override;

    StorageStatus CreateSession(const std::string& tokenHash, const std::string& playerId,
                                std::int64_t credentialGeneration, std::int64_t expiresAtUnix, std::int64_t nowUnix,
                                std::size_t maxSessionsPerPlayer) override;
    StorageResult<std::string> FindSessionPlayer(const std::string& tokenHash, std::int64_t nowUnix) override;
    StorageStatus DeleteSession(const std::string& tokenHash) override;

    StorageResult<std::map<std::string, std::string>> GetTitleData() override;
    StorageStatus SetTitleData(const std::string& key, const std::string& value) override;

    StorageResult<std::map<std::string, StoredDataEntry>> GetPlayerData(const std::string& playerId) override;
    StorageStatus UpdatePlayerData(const std::string& sessionTokenHash, const std::string& playerId,
                                   const std::map<std::string, std::string>& entries, std::int64_t updatedAtUnixMs,
                                   std::size_t maxTotalBytes) override;

    StorageResult<std::vector<DataVersion>> ListDataHistory(const std::string& playerId) override;
    StorageResult<std::string> GetDataVersion(const std::string& playerId, std::int64_t versionId) override;
    StorageStatus RestoreData(const std::string& playerId, const std::string& value,
                              std::int64_t restoredAtUnixMs) override;

    StorageStatus QueueRecoveryMail(const RecoveryTicket& ticket, const OutboxMessage& message) override;
    StorageStatus CheckRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix) override;
    StorageStatus RedeemRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix,
                                       const std::string& newPasswordHash) override;
    StorageResult<std::vector<OutboxMessage>> ListOutbox() override;
    StorageStatus DeleteOutboxMessage(std::int64_t id) override;

    StorageStatus TakeTokens(const std::vector<BucketClaim>& claims, std::int64_t nowMs) override;
    StorageStatus ReturnToken(const BucketClaim& claim, std::int64_t nowMs) override;
    StorageStatus HasToken(const BucketClaim& claim, std::int64_t nowMs) override;

    StorageStatus CreateDeviceCredential(const std::string& tokenHash, const std::string& playerId,
                                         std::int64_t deviceGeneration, std::int64_t expiresAtUnix,
                                         std::int64_t nowUnix, std::size_t maxPerPlayer) override;
    StorageResult<AccountRecord> FindDeviceCredentialAccount(const std::string& tokenHash,
                                                             std::int64_t nowUnix) override;
    StorageStatus DeleteDeviceCredential(const std::string& tokenHash) override;
    StorageStatus DeleteAccount(const std::string& playerId) override;
    StorageResult<std::int64_t> CountDeletedAccounts() override;
    StorageResult<std::vector<OutboxMessage>> ClaimDueMail(std::int64_t nowMs, std::int64_t claimedUntilMs,
                                                            std::size_t limit) override;
    StorageStatus MarkMailSent(std::int64_t id, std::int64_t sentAtMs) override;
    StorageStatus MarkMailFailed(std::int64_t id, std::int64_t nextAttemptAtMs, const std::string& error,
                                 bool giveUp) override;

    const Histogram& CommitBatchSizes() const override { return _writes.BatchSizes(); }

private:
    SqliteStorage(std::string path, std::unique_ptr<SqliteConnection> writer);

    bool CreateSchemaIfNew();
    StorageResult<AccountRecord> FindAccount(const char* sql, const std::string& key);
    using WriteWork = GroupCommit<SqliteConnection>::Work;
    using PendingWrite = GroupCommit<SqliteConnection>::Pending;

    // Runs `work` in a write transaction: durable when it returns Ok, undone otherwise.
    StorageStatus InTransaction(const WriteWork& work);
    // Runs a batch in one transaction; each write's status is final when this returns.
    void CommitGuarded(std::vector<PendingWrite>& batch);
    void CommitTogether(std::vector<PendingWrite>& batch);
    // Runs `work` on an idle reader connection; false when none could be opened.
    bool WithReader(const std::function<void(SqliteConnection&)>& work);

    std::string _path;
    std::unique_ptr<SqliteConnection> _writer;  // used only by the thread committing a batch
    GroupCommit<SqliteConnection> _writes;
    std::mutex _readersMutex;
    std::vector<std::unique_ptr<SqliteConnection>> _idleReaders;
};

}  // namespace propwash::server
