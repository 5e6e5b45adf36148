#pragma once

#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/storage/GroupCommit.h"
#include "server/storage/PostgresConnection.h"
#include "server/storage/PostgresWrite.h"
#include "server/storage/Storage.h"

namespace propwash::server {

// Storage in a PostgreSQL database that several server nodes share. The schema is built by numbered
// migrations, each applied once (recorded in schema_migrations) under an advisory lock, so nodes
// starting together migrate once and the others wait for it. Writes go through one connection with
// group commit like SqliteStorage: writes that arrive while a commit is under way go together in
// the next transaction, each in its own savepoint. Rows that several nodes may change at once are
// locked in the transaction that changes them (an account's row for its data and sessions), so a
// check made in a transaction holds on every node until it commits. The security limits' buckets
// are rows too, changed in short transactions of their own. Reads use a pool of connections.
// Every SQL statement of this storage is in PostgresStorage.cpp, each with bound parameters.
class PostgresStorage : public Storage {
public:
    static constexpr int kNewestSchema = 5;
    // Pooled connections per node besides the writer; a read waits when all of them are busy, so
    // a burst of players never takes more of the server's connection slots than this.
    static constexpr std::size_t kMaxReaders = 16;

    // Connects (libpq URI or key=value string) and brings the schema to `schemaVersion` (the newest
    // unless a test asks for an older one). nullptr (and `error` filled) when the database cannot be
    // reached or holds a newer schema than this build knows.
    // `password`, when given, logs in instead of libpq's PGPASSFILE or ~/.pgpass.
    static std::unique_ptr<PostgresStorage> Open(const std::string& uri, std::string& error,
                                                 int schemaVersion = kNewestSchema,
                                                 const std::string& password = std::string());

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
    PostgresStorage(std::string uri, std::string password, std::unique_ptr<PostgresConnection> writer);

    StorageResult<AccountRecord> FindAccount(const char* sql, const std::vector<std::string>& parameters);
    using WriteWork = std::function<StorageStatus(PostgresConnection&)>;
    using Writes = GroupCommit<PostgresConnection, PostgresWrite>;
    using PendingWrite = Writes::Pending;
    // How a batch's transaction is going: what each write came to, and whether it may still commit.
    struct BatchRun {
        explicit BatchRun(std::size_t writes) : outcomes(writes, StorageStatus::Failed), deadlocked(writes, false) {}
        std::vector<StorageStatus> outcomes;
        std::vector<bool> deadlocked;
        bool open = false;       // BEGIN sent and answered
        bool committed = false;  // COMMIT answered
        bool intact = true;      // no failure beyond a single write's
    };
    // How often one write runs when PostgreSQL keeps ending it to break deadlocks.
    static constexpr int kMaxWriteRuns = 3;

    // `lockKey` names the player whose account row the work locks first (empty when it locks none):
    // a batch runs its writes in key order, so two nodes' batches lock the rows they share in the
    // same order and do not deadlock on them. A write PostgreSQL still ends to break a deadlock
    // (with another node's batch) runs again in a transaction of its own once its batch has let go
    // of its locks.
    StorageStatus InTransaction(const WriteWork& work, const std::string& lockKey = std::string());
    StorageStatus InTransaction(const PostgresWrite& write, const std::string& lockKey);
    void CommitGuarded(std::vector<PendingWrite>& batch);
    // A batch in one transaction: runs of pipelined writes each in one round trip (one more for
    // each write whose statement fails in it), the other writes statement by statement. Each
    // returns the index of the next write to run.
    void CommitTogether(std::vector<PendingWrite>& batch);
    std::size_t RunAlone(PostgresConnection& db, std::vector<PendingWrite>& batch, std::size_t index, BatchRun& run);
    std::size_t RunPipelined(PostgresConnection& db, std::vector<PendingWrite>& batch, std::size_t first,
                             BatchRun& run);
    // Runs `work` in a short transaction of its own on a pooled connection, outside the group
    // commit: the rate buckets that every node counts into are locked only for that long, in key
    // order, so two nodes never wait on each other's batches for them.
    StorageStatus InOwnTransaction(const WriteWork& work);
    // Runs `work` on an idle reader connection; false when none could be had.
    bool WithReader(const std::function<void(PostgresConnection&)>& work);
    void GiveBackReaderSlot();

    std::string _uri;
    std::string _password;
    std::unique_ptr<PostgresConnection> _writer;  // used only by the thread committing a batch
    Writes _writes;
    std::mutex _readersMutex;
    std::condition_variable _readerReturned;
    std::vector<std::unique_ptr<PostgresConnection>> _idleReaders;
    std::size_t _readersOpen = 0;  // idle or in use; at most kMaxReaders
};

}  // namespace propwash::server
