/*
 * Wraps a Storage and hands each call to it with the same arguments, returning its result
 * unchanged, failures included. A test derives from it, overrides the calls it cares about and
 * calls the base version to reach the real store. The wrapper keeps no state besides the inner
 * store and adds no locking, so calls from several threads reach that store just as they came.
 * Only calls made through the wrapper are seen: when the inner store calls its own methods, an
 * override here does not run.
 */
#pragma once

#include <memory>

#include "server/storage/Storage.h"

namespace propwash::server::testing {

// Passes every call on to another store; a test overrides the calls it wants to watch or to
// interleave with (for instance, to run a password reset while a login is half done).
class ForwardingStorage : public Storage {
public:
    // Takes ownership of the store. It must not be null, since the methods use it without a check.
    explicit ForwardingStorage(std::unique_ptr<Storage> inner) : _inner(std::move(inner)) {}

    bool Ping() override { return _inner->Ping(); }
    // Hands out a reference and not a copy, so do not keep it beyond the life of this wrapper.
    const Histogram& CommitBatchSizes() const override { return _inner->CommitBatchSizes(); }
    StorageResult<AccountRecord> FindAccountByEmail(const std::string& email) override {
        return _inner->FindAccountByEmail(email);
    }
    // Takes the hash, not the custom id itself; hashing is done before the call, so an override
    // that compares ids has to hash its own first.
    StorageResult<AccountRecord> FindAccountByCustomIdHash(const std::string& customIdHash) override {
        return _inner->FindAccountByCustomIdHash(customIdHash);
    }
    StorageResult<AccountRecord> FindAccountByPlayerId(const std::string& playerId) override {
        return _inner->FindAccountByPlayerId(playerId);
    }
    StorageStatus CreateAccount(const AccountRecord& account) override { return _inner->CreateAccount(account); }
    // The generation goes on exactly as the caller passed it. An override that changes the account
    // first and then calls this version therefore presents the store with the older number, which
    // is how a race is staged.
    StorageStatus UpdatePasswordHash(const std::string& playerId, std::int64_t generation,
                                     const std::string& passwordHash) override {
        return _inner->UpdatePasswordHash(playerId, generation, passwordHash);
    }
    // The generation and both times share one type, so swapping them would still compile; keep the
    // order the same as in Storage.
    StorageStatus CreateSession(const std::string& tokenHash, const std::string& playerId, std::int64_t generation,
                                std::int64_t expiresAtUnix, std::int64_t nowUnix, std::size_t maxSessions) override {
        return _inner->CreateSession(tokenHash, playerId, generation, expiresAtUnix, nowUnix, maxSessions);
    }
    StorageResult<std::string> FindSessionPlayer(const std::string& tokenHash, std::int64_t nowUnix) override {
        return _inner->FindSessionPlayer(tokenHash, nowUnix);
    }
    StorageStatus DeleteSession(const std::string& tokenHash) override { return _inner->DeleteSession(tokenHash); }
    StorageResult<std::map<std::string, std::string>> GetTitleData() override { return _inner->GetTitleData(); }
    StorageStatus SetTitleData(const std::string& key, const std::string& value) override {
        return _inner->SetTitleData(key, value);
    }
    StorageResult<std::map<std::string, StoredDataEntry>> GetPlayerData(const std::string& playerId) override {
        return _inner->GetPlayerData(playerId);
    }
    // The session hash and the player id are both strings and easy to swap by mistake. An override
    // that acts before calling this one runs after the caller has prepared the entries but before
    // the store sees them.
    StorageStatus UpdatePlayerData(const std::string& sessionTokenHash, const std::string& playerId,
                                   const std::map<std::string, std::string>& entries, std::int64_t updatedAtUnixMs,
                                   std::size_t maxTotalBytes) override {
        return _inner->UpdatePlayerData(sessionTokenHash, playerId, entries, updatedAtUnixMs, maxTotalBytes);
    }
    StorageResult<std::vector<DataVersion>> ListDataHistory(const std::string& playerId) override {
        return _inner->ListDataHistory(playerId);
    }
    StorageResult<std::string> GetDataVersion(const std::string& playerId, std::int64_t versionId) override {
        return _inner->GetDataVersion(playerId, versionId);
    }
    StorageStatus RestoreData(const std::string& playerId, const std::string& value,
                              std::int64_t restoredAtUnixMs) override {
        return _inner->RestoreData(playerId, value, restoredAtUnixMs);
    }
    StorageStatus QueueRecoveryMail(const RecoveryTicket& ticket, const OutboxMessage& message) override {
        return _inner->QueueRecoveryMail(ticket, message);
    }
    // Checking and redeeming a ticket are separate calls, so a test can step in between them by
    // overriding either one.
    StorageStatus CheckRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix) override {
        return _inner->CheckRecoveryTicket(tokenHash, nowUnix);
    }
    StorageStatus RedeemRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix,
                                       const std::string& newPasswordHash) override {
        return _inner->RedeemRecoveryTicket(tokenHash, nowUnix, newPasswordHash);
    }
    StorageResult<std::vector<OutboxMessage>> ListOutbox() override { return _inner->ListOutbox(); }
    StorageStatus DeleteOutboxMessage(std::int64_t id) override { return _inner->DeleteOutboxMessage(id); }
    // The claims go on as one list in one call. Do not split them into single calls here, or the
    // store could no longer decide on them together.
    StorageStatus TakeTokens(const std::vector<BucketClaim>& claims, std::int64_t nowMs) override {
        return _inner->TakeTokens(claims, nowMs);
    }
    // An override that counts calls can compare these with TakeTokens to see whether a place taken
    // was given back.
    StorageStatus ReturnToken(const BucketClaim& claim, std::int64_t nowMs) override {
        return _inner->ReturnToken(claim, nowMs);
    }
    StorageStatus HasToken(const BucketClaim& claim, std::int64_t nowMs) override {
        return _inner->HasToken(claim, nowMs);
    }
    // Has the same run of three equal integer types as CreateSession, so the same care with their
    // order applies.
    StorageStatus CreateDeviceCredential(const std::string& tokenHash, const std::string& playerId,
                                         std::int64_t generation, std::int64_t expiresAtUnix, std::int64_t nowUnix,
                                         std::size_t maxPerPlayer) override {
        return _inner->CreateDeviceCredential(tokenHash, playerId, generation, expiresAtUnix, nowUnix, maxPerPlayer);
    }
    StorageResult<AccountRecord> FindDeviceCredentialAccount(const std::string& tokenHash,
                                                             std::int64_t nowUnix) override {
        return _inner->FindDeviceCredentialAccount(tokenHash, nowUnix);
    }
    StorageStatus DeleteDeviceCredential(const std::string& tokenHash) override {
        return _inner->DeleteDeviceCredential(tokenHash);
    }
    StorageStatus DeleteAccount(const std::string& playerId) override { return _inner->DeleteAccount(playerId); }
    StorageResult<std::int64_t> CountDeletedAccounts() override { return _inner->CountDeletedAccounts(); }
    // The current time and the end of the claim come from the caller; the wrapper reads no clock,
    // so a test's manual time reaches the store unaltered.
    StorageResult<std::vector<OutboxMessage>> ClaimDueMail(std::int64_t nowMs, std::int64_t claimedUntilMs,
                                                            std::size_t limit) override {
        return _inner->ClaimDueMail(nowMs, claimedUntilMs, limit);
    }
    StorageStatus MarkMailSent(std::int64_t id, std::int64_t sentAtMs) override {
        return _inner->MarkMailSent(id, sentAtMs);
    }
    // Whether to give up and when to try again is settled by the caller; nothing is decided here.
    StorageStatus MarkMailFailed(std::int64_t id, std::int64_t nextAttemptAtMs, const std::string& error,
                                 bool giveUp) override {
        return _inner->MarkMailFailed(id, nextAttemptAtMs, error, giveUp);
    }

private:
    // Private, so a derived test class reaches the store only through the base methods, for
    // example ForwardingStorage::CreateSession(...). Calling its own override by the plain name
    // instead would recurse.
    std::unique_ptr<Storage> _inner;
};

}  // namespace propwash::server::testing
