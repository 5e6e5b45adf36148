#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/metrics/Histogram.h"
#include "server/storage/AccountRecord.h"
#include "server/storage/BucketClaim.h"
#include "server/storage/DataVersion.h"
#include "server/storage/OutboxMessage.h"
#include "server/storage/RecoveryTicket.h"
#include "server/storage/StorageResult.h"
#include "server/storage/StoredDataEntry.h"

namespace propwash::server {

// Where the backend keeps accounts, sessions, title data, player data and the mail outbox.
// Implementations are thread-safe and return only after a change is durable. Every operation that
// changes more than one row does it in one transaction. Times are Unix seconds unless named "Ms".
class Storage {
public:
    virtual ~Storage() = default;

    // True while the store answers a read.
    virtual bool Ping() = 0;

    virtual StorageResult<AccountRecord> FindAccountByEmail(const std::string& email) = 0;
    virtual StorageResult<AccountRecord> FindAccountByCustomIdHash(const std::string& customIdHash) = 0;
    virtual StorageResult<AccountRecord> FindAccountByPlayerId(const std::string& playerId) = 0;
    // Conflict when the player id, e-mail or custom identifier hash is taken.
    virtual StorageStatus CreateAccount(const AccountRecord& account) = 0;
    // Replaces the hash (a stronger one of the same password) while the account is still at
    // `credentialGeneration`; NotFound, nothing changed, when a reset came in between.
    virtual StorageStatus UpdatePasswordHash(const std::string& playerId, std::int64_t credentialGeneration,
                                             const std::string& passwordHash) = 0;

    // Stores the session only while the account is at `credentialGeneration` (the one its
    // credentials were checked against), in the same transaction; NotFound when the account is gone
    // or its password was reset since. Also drops sessions that expired by `nowUnix` and the
    // player's oldest sessions beyond the newest `maxSessionsPerPlayer`.
    virtual StorageStatus CreateSession(const std::string& tokenHash, const std::string& playerId,
                                        std::int64_t credentialGeneration, std::int64_t expiresAtUnix,
                                        std::int64_t nowUnix, std::size_t maxSessionsPerPlayer) = 0;
    // The session's player when the session exists and expires after `nowUnix`; NotFound otherwise.
    virtual StorageResult<std::string> FindSessionPlayer(const std::string& tokenHash, std::int64_t nowUnix) = 0;
    virtual StorageStatus DeleteSession(const std::string& tokenHash) = 0;

    virtual StorageResult<std::map<std::string, std::string>> GetTitleData() = 0;
    virtual StorageStatus SetTitleData(const std::string& key, const std::string& value) = 0;

    virtual StorageResult<std::map<std::string, StoredDataEntry>> GetPlayerData(const std::string& playerId) = 0;
    // Writes all entries or none, and only while the player's session `sessionTokenHash` is live at
    // `updatedAtUnixMs`, checked in the same transaction (NotFound otherwise): a save whose session
    // was ended meanwhile (a restore, a reset) never lands after that. TooLarge (nothing written)
    // when the player's entries would then hold more than `maxTotalBytes` of names and values
    // together. A "Data" entry it replaces is kept in the player's save history, which is thinned
    // by age (HistoryThinning) at `updatedAtUnixMs` in the same transaction.
    virtual StorageStatus UpdatePlayerData(const std::string& sessionTokenHash, const std::string& playerId,
                                           const std::map<std::string, std::string>& entries,
                                           std::int64_t updatedAtUnixMs, std::size_t maxTotalBytes) = 0;

    // The player's kept versions of "Data", oldest first.
    virtual StorageResult<std::vector<DataVersion>> ListDataHistory(const std::string& playerId) = 0;
    // The value of one kept version; NotFound when the player has no version of that id.
    virtual StorageResult<std::string> GetDataVersion(const std::string& playerId, std::int64_t versionId) = 0;
    // An operator's restore, one transaction: the "Data" entry it replaces is kept in the history
    // (thinned as on a save), `value` becomes the player's "Data" as of `restoredAtUnixMs`, and the
    // credential generation is raised and every session of the player dropped, so neither a save
    // nor a login checked before the restore lands after it. NotFound when the account is gone.
    virtual StorageStatus RestoreData(const std::string& playerId, const std::string& value,
                                      std::int64_t restoredAtUnixMs) = 0;

    // Stores the ticket and the e-mail that carries its link together.

    virtual StorageStatus QueueRecoveryMail(const RecoveryTicket& ticket, const OutboxMessage& message) = 0;
    // Ok when the ticket exists and has not expired by `nowUnix`.
    virtual StorageStatus CheckRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix) = 0;
    // One transaction: the ticket is used up, the password replaced, the credential generation
    // raised, every session and every other ticket of the account dropped. NotFound when the ticket is unknown, used or expired.
    virtual StorageStatus RedeemRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix,
                                               const std::string& newPasswordHash) = 0;
    virtual StorageResult<std::vector<OutboxMessage>> ListOutbox() = 0;
    virtual StorageStatus DeleteOutboxMessage(std::int64_t id) = 0;

    // Security limits that hold on every node sharing the store (failed logins, accounts created,
    // recovery requests). One transaction: takes a token from every claimed bucket when each has one
    // left at `nowMs`; NotFound (nothing taken) when any is empty.
    virtual StorageStatus TakeTokens(const std::vector<BucketClaim>& claims, std::int64_t nowMs) = 0;
    // Gives one token back (the attempt turned out not to count), never beyond the bucket's capacity.
    virtual StorageStatus ReturnToken(const BucketClaim& claim, std::int64_t nowMs) = 0;
    // Ok when the bucket has a token left at `nowMs`, NotFound when it is empty; takes none.
    virtual StorageStatus HasToken(const BucketClaim& claim, std::int64_t nowMs) = 0;

    // Device credentials: long-lived secrets a device logs in with instead of the password, found by
    // their hash. Stored only while the account is at `deviceGeneration` (a password reset raises it
    // and drops them all), in one transaction that also drops the player's expired ones and the
    // oldest beyond the newest `maxPerPlayer`; NotFound when the account is gone or was reset since.
    virtual StorageStatus CreateDeviceCredential(const std::string& tokenHash, const std::string& playerId,
                                                 std::int64_t deviceGeneration, std::int64_t expiresAtUnix,
                                                 std::int64_t nowUnix, std::size_t maxPerPlayer) = 0;
    // The credential's account while the credential is live at `nowUnix` and was issued at the
    // account's current device generation; NotFound otherwise.
    virtual StorageResult<AccountRecord> FindDeviceCredentialAccount(const std::string& tokenHash,
                                                                     std::int64_t nowUnix) = 0;
    // Ok also when there was no such credential.
    virtual StorageStatus DeleteDeviceCredential(const std::string& tokenHash) = 0;

    // One transaction: the account goes with its player data and save history, sessions, device
    // credentials, recovery tickets and the mail queued to its e-mail; the anonymous count of
    // deleted accounts grows by one. NotFound when there is no such account.
    virtual StorageStatus DeleteAccount(const std::string& playerId) = 0;
    // How many accounts were deleted so far (nothing else of them is kept).
    virtual StorageResult<std::int64_t> CountDeletedAccounts() = 0;

    // Mail delivery (SMTP on): the mails due at `nowMs` (not sent, not given up, next attempt due),
    // oldest first, at most `limit`; each is claimed (its attempt counted, its next attempt moved to
    // `claimedUntilMs`) in the same transaction, so no other node sends it meanwhile.
    virtual StorageResult<std::vector<OutboxMessage>> ClaimDueMail(std::int64_t nowMs, std::int64_t claimedUntilMs,
                                                                    std::size_t limit) = 0;
    // The mail went out: kept as sent, its body (which held a live link) cleared.
    virtual StorageStatus MarkMailSent(std::int64_t id, std::int64_t sentAtMs) = 0;
    // The attempt failed: tried again at `nextAttemptAtMs`, or given up (body cleared) when `giveUp`.
    virtual StorageStatus MarkMailFailed(std::int64_t id, std::int64_t nextAttemptAtMs, const std::string& error,
                                         bool giveUp) = 0;

    // How many writes each group commit has carried, for the operator's metrics.
    virtual const Histogram& CommitBatchSizes() const = 0;
};

}  // namespace propwash::server
