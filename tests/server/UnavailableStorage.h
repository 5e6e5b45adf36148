/*
 * Stands in for a Storage that can't serve, so that code built on the interface can be run through
 * its failure paths. Operations that return a bare StorageStatus hand back Failed directly, and
 * those that return a StorageResult get the same status through the private Failed template. The
 * parameters are unnamed because no argument is read, so neither the input nor the order of calls
 * changes an outcome. The histogram is the only state, and nothing here records into it.
 */
#pragma once

#include "server/storage/Storage.h"

namespace propwash::server::testing {

// A store whose disk is gone: every operation fails.
class UnavailableStorage : public Storage {
public:
    // A plain bool carries no status, so false has to tell the same story as the Failed answers
    // below.
    bool Ping() override { return false; }
    // Returns a reference, so the histogram must be a member that lives as long as the store. This
    // accessor has no way to report a failure.
    const Histogram& CommitBatchSizes() const override { return _commitBatchSizes; }
    StorageResult<AccountRecord> FindAccountByEmail(const std::string&) override { return Failed<AccountRecord>(); }
    StorageResult<AccountRecord> FindAccountByCustomIdHash(const std::string&) override {
        return Failed<AccountRecord>();
    }
    StorageResult<AccountRecord> FindAccountByPlayerId(const std::string&) override { return Failed<AccountRecord>(); }
    StorageStatus CreateAccount(const AccountRecord&) override { return StorageStatus::Failed; }
    StorageStatus UpdatePasswordHash(const std::string&, std::int64_t, const std::string&) override {
        return StorageStatus::Failed;
    }
    StorageStatus CreateSession(const std::string&, const std::string&, std::int64_t, std::int64_t, std::int64_t,
                                std::size_t) override {
        return StorageStatus::Failed;
    }
    StorageResult<std::string> FindSessionPlayer(const std::string&, std::int64_t) override {
        return Failed<std::string>();
    }
    StorageStatus DeleteSession(const std::string&) override { return StorageStatus::Failed; }
    // A failed result and not an empty map, which would read as a store that simply has no title
    // data.
    StorageResult<std::map<std::string, std::string>> GetTitleData() override {
        return Failed<std::map<std::string, std::string>>();
    }
    StorageStatus SetTitleData(const std::string&, const std::string&) override { return StorageStatus::Failed; }
    StorageResult<std::map<std::string, StoredDataEntry>> GetPlayerData(const std::string&) override {
        return Failed<std::map<std::string, StoredDataEntry>>();
    }
    StorageStatus UpdatePlayerData(const std::string&, const std::string&, const std::map<std::string, std::string>&,
                                   std::int64_t, std::size_t) override {
        return StorageStatus::Failed;
    }
    StorageResult<std::vector<DataVersion>> ListDataHistory(const std::string&) override {
        return Failed<std::vector<DataVersion>>();
    }
    StorageResult<std::string> GetDataVersion(const std::string&, std::int64_t) override { return Failed<std::string>(); }
    StorageStatus RestoreData(const std::string&, const std::string&, std::int64_t) override {
        return StorageStatus::Failed;
    }
    StorageStatus QueueRecoveryMail(const RecoveryTicket&, const OutboxMessage&) override {
        return StorageStatus::Failed;
    }
    // The answer says nothing about the ticket: a valid one and a made-up one both give Failed,
    // since the arguments are not looked at.
    StorageStatus CheckRecoveryTicket(const std::string&, std::int64_t) override { return StorageStatus::Failed; }
    StorageStatus RedeemRecoveryTicket(const std::string&, std::int64_t, const std::string&) override {
        return StorageStatus::Failed;
    }
    StorageResult<std::vector<OutboxMessage>> ListOutbox() override { return Failed<std::vector<OutboxMessage>>(); }
    StorageStatus CreateDeviceCredential(const std::string&, const std::string&, std::int64_t, std::int64_t,
                                         std::int64_t, std::size_t) override {
        return StorageStatus::Failed;
    }
    StorageResult<AccountRecord> FindDeviceCredentialAccount(const std::string&, std::int64_t) override {
        return Failed<AccountRecord>();
    }
    StorageStatus DeleteDeviceCredential(const std::string&) override { return StorageStatus::Failed; }
    StorageStatus DeleteAccount(const std::string&) override { return StorageStatus::Failed; }
    StorageResult<std::int64_t> CountDeletedAccounts() override { return Failed<std::int64_t>(); }
    // Fails instead of returning an empty list, so a caller can tell a broken store from a queue
    // with no mail due.
    StorageResult<std::vector<OutboxMessage>> ClaimDueMail(std::int64_t, std::int64_t, std::size_t) override {
        return Failed<std::vector<OutboxMessage>>();
    }
    StorageStatus MarkMailSent(std::int64_t, std::int64_t) override { return StorageStatus::Failed; }
    StorageStatus MarkMailFailed(std::int64_t, std::int64_t, const std::string&, bool) override {
        return StorageStatus::Failed;
    }
    StorageStatus DeleteOutboxMessage(std::int64_t) override { return StorageStatus::Failed; }
    // Even an empty list of claims fails, because the list is never inspected.
    StorageStatus TakeTokens(const std::vector<BucketClaim>&, std::int64_t) override { return StorageStatus::Failed; }
    StorageStatus ReturnToken(const BucketClaim&, std::int64_t) override { return StorageStatus::Failed; }
    StorageStatus HasToken(const BucketClaim&, std::int64_t) override { return StorageStatus::Failed; }

private:
    // T appears only in the return type, so it can't be deduced and each caller names it. For
    // example, Failed<std::int64_t>() in CountDeletedAccounts yields a result with the status
    // Failed, not a count of 0.
    template <class T>
    static StorageResult<T> Failed() {
        return StorageResult<T>::Status(StorageStatus::Failed);
    }

    // Initialised in place with its bucket bounds, which lets the class do without a constructor
    // of its own.
    Histogram _commitBatchSizes{Histogram::BatchSizeBounds()};
};

}  // namespace propwash::server::testing
