/*
 * Simulates failing writes over a real store, switched on and off by a test while a server runs on
 * it. With the flag set, the overridden calls answer StorageStatus::Failed without reaching the
 * inner store, so nothing of them is kept or made up for later; with it clear they go on through
 * ForwardingStorage. Lookups such as FindAccountByEmail are not overridden and answer either way.
 * TakeTokens also notes which buckets it refused, for a test to look at.
 */
#pragma once

#include <atomic>
#include <memory>

#include "tests/server/ForwardingStorage.h"

namespace propwash::server::testing {

// A store on a disk that can fill up: while full, every write fails and every read still answers.
class FullDiskStorage : public ForwardingStorage {
public:
    using ForwardingStorage::ForwardingStorage;

    // Counts from the next call that reads the flag; a call already past its check still finishes
    // against the inner store.
    void SetFull(bool full) { _full = full; }

    // The account is dropped while full, not queued: after SetFull(false) the caller has to create
    // it again.
    StorageStatus CreateAccount(const AccountRecord& account) override {
        return _full ? StorageStatus::Failed : ForwardingStorage::CreateAccount(account);
    }
    StorageStatus UpdatePasswordHash(const std::string& playerId, std::int64_t generation,
                                     const std::string& passwordHash) override {
        return _full ? StorageStatus::Failed : ForwardingStorage::UpdatePasswordHash(playerId, generation, passwordHash);
    }
    StorageStatus CreateSession(const std::string& tokenHash, const std::string& playerId, std::int64_t generation,
                                std::int64_t expiresAtUnix, std::int64_t nowUnix, std::size_t maxSessions) override {
        return _full ? StorageStatus::Failed
                     : ForwardingStorage::CreateSession(tokenHash, playerId, generation, expiresAtUnix, nowUnix,
                                                        maxSessions);
    }
    StorageStatus DeleteSession(const std::string& tokenHash) override {
        return _full ? StorageStatus::Failed : ForwardingStorage::DeleteSession(tokenHash);
    }
    StorageStatus UpdatePlayerData(const std::string& sessionTokenHash, const std::string& playerId,
                                   const std::map<std::string, std::string>& entries, std::int64_t updatedAtUnixMs,
                                   std::size_t maxTotalBytes) override {
        return _full ? StorageStatus::Failed
                     : ForwardingStorage::UpdatePlayerData(sessionTokenHash, playerId, entries, updatedAtUnixMs,
                                                           maxTotalBytes);
    }
    StorageStatus RestoreData(const std::string& playerId, const std::string& value,
                              std::int64_t restoredAtUnixMs) override {
        return _full ? StorageStatus::Failed : ForwardingStorage::RestoreData(playerId, value, restoredAtUnixMs);
    }
    StorageStatus QueueRecoveryMail(const RecoveryTicket& ticket, const OutboxMessage& message) override {
        return _full ? StorageStatus::Failed : ForwardingStorage::QueueRecoveryMail(ticket, message);
    }
    StorageStatus RedeemRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix,
                                       const std::string& newPasswordHash) override {
        return _full ? StorageStatus::Failed
                     : ForwardingStorage::RedeemRecoveryTicket(tokenHash, nowUnix, newPasswordHash);
    }

    // While full the list is refused as a whole: two claims add two keys to failedTakes in list
    // order, and an empty list adds none but still gets Failed.
    StorageStatus TakeTokens(const std::vector<BucketClaim>& claims, std::int64_t nowMs) override {
        if (!_full) return ForwardingStorage::TakeTokens(claims, nowMs);
        for (const BucketClaim& claim : claims) failedTakes.push_back(claim.key);
        return StorageStatus::Failed;
    }
    StorageStatus ReturnToken(const BucketClaim& claim, std::int64_t nowMs) override {
        return _full ? StorageStatus::Failed : ForwardingStorage::ReturnToken(claim, nowMs);
    }

    // The keys of the buckets a take failed for while full, in order (callers on one thread only).
    std::vector<std::string> failedTakes;

private:
    // Atomic because a test's thread sets it while server threads read it. It starts clear, so
    // accounts can be registered before the disk "fills".
    std::atomic<bool> _full{false};
};

}  // namespace propwash::server::testing
