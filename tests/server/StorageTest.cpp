#include <gtest/gtest.h>

#include <thread>

#include "tests/server/BothStorages.h"

namespace propwash::server {
namespace {

using testing::TestDatabase;

class StorageTest : public testing::BothStorages {};

AccountRecord Guest(const std::string& playerId) {
    AccountRecord account;
    account.playerId = playerId;
    account.customIdHash = "hash-of-" + playerId;
    account.createdAtUnix = 1766461708;
    return account;
}

TEST_P(StorageTest, UniqueAccountsAndMissingRowsAreOrdinaryOutcomes) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    AccountRecord account = Guest("p1");
    EXPECT_EQ(storage->CreateAccount(account), StorageStatus::Ok);
    EXPECT_EQ(storage->CreateAccount(account), StorageStatus::Conflict);
    AccountRecord sameDevice = Guest("p2");
    sameDevice.customIdHash = account.customIdHash;
    EXPECT_EQ(storage->CreateAccount(sameDevice), StorageStatus::Conflict);

    EXPECT_EQ(storage->FindAccountByEmail("nobody@mail.ru").status, StorageStatus::NotFound);
    EXPECT_EQ(storage->FindSessionPlayer("no-such-hash", 0).status, StorageStatus::NotFound);
    EXPECT_EQ(storage->UpdatePlayerData("no-such-player", {{"Data", "x"}}, 0, 1 << 20), StorageStatus::NotFound);
    // Several e-mail-less guests are fine: a missing e-mail is stored as NULL, not as a duplicate "".
    EXPECT_EQ(storage->CreateAccount(Guest("p3")), StorageStatus::Ok);
}

TEST_P(StorageTest, RacingUpdatesNeverTogetherPassTheSizeLimit) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    ASSERT_EQ(storage->CreateAccount(Guest("p1")), StorageStatus::Ok);
    const std::size_t limit = 50 * 1000;
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                storage->UpdatePlayerData("p1", {{"w" + std::to_string(t) + "-" + std::to_string(i), std::string(1000, 'x')}},
                                          0, limit);
                storage->GetPlayerData("p1");
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    std::size_t total = 0;
    StorageResult<std::map<std::string, StoredDataEntry>> data = storage->GetPlayerData("p1");
    ASSERT_TRUE(data.ok());
    for (const auto& [name, entry] : *data.value) total += name.size() + entry.value.size();
    EXPECT_LE(total, limit);
    EXPECT_GT(total, limit - 1010);  // it did fill up: the refusals came only at the limit
}

TEST_P(StorageTest, WritesCommittedTogetherKeepTheirOwnOutcomes) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    // Sixteen threads at once: eight distinct accounts and eight claims on one device's identifier.
    std::vector<StorageStatus> outcomes(16);
    std::vector<std::thread> writers;
    for (int t = 0; t < 16; ++t) {
        writers.emplace_back([&, t] {
            AccountRecord account = Guest("p" + std::to_string(t));
            if (t % 2 == 1) account.customIdHash = "one-device";
            outcomes[t] = storage->CreateAccount(account);
        });
    }
    for (std::thread& writer : writers) writer.join();
    int distinctOk = 0;
    int claimsOk = 0;
    int claimsRefused = 0;
    for (int t = 0; t < 16; ++t) {
        if (t % 2 == 0) distinctOk += outcomes[t] == StorageStatus::Ok;
        if (t % 2 == 1) claimsOk += outcomes[t] == StorageStatus::Ok;
        if (t % 2 == 1) claimsRefused += outcomes[t] == StorageStatus::Conflict;
    }
    EXPECT_EQ(distinctOk, 8);
    EXPECT_EQ(claimsOk, 1);
    EXPECT_EQ(claimsRefused, 7);

    storage.reset();
    auto reopened = database.Open();
    for (int t = 0; t < 16; t += 2) {
        EXPECT_TRUE(reopened->FindAccountByCustomIdHash("hash-of-p" + std::to_string(t)).ok()) << t;
    }
    EXPECT_TRUE(reopened->FindAccountByCustomIdHash("one-device").ok());
}

TEST_P(StorageTest, ManyWritersTakingTurnsEachGetTheirOwnAnswer) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    // Writers keep arriving while commits sync, so the turn passes from batch to batch many times;
    // every tenth write is refused (a taken device), and only that write.
    constexpr int kThreads = 32;
    constexpr int kWrites = 40;
    ASSERT_EQ(storage->CreateAccount(Guest("taken")), StorageStatus::Ok);
    std::vector<std::vector<StorageStatus>> outcomes(kThreads, std::vector<StorageStatus>(kWrites));
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i) {
                AccountRecord account = Guest("p" + std::to_string(t) + "-" + std::to_string(i));
                if (i % 10 == 9) account.customIdHash = "hash-of-taken";
                outcomes[t][i] = storage->CreateAccount(account);
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kWrites; ++i) {
            EXPECT_EQ(outcomes[t][i], i % 10 == 9 ? StorageStatus::Conflict : StorageStatus::Ok) << t << "/" << i;
        }
    }
    storage.reset();
    auto reopened = database.Open();
    EXPECT_TRUE(reopened->FindAccountByCustomIdHash("hash-of-p31-38").ok());
    EXPECT_EQ(reopened->FindAccountByCustomIdHash("hash-of-p31-39").status, StorageStatus::NotFound);
}

TEST_P(StorageTest, ARefusedWriteUndoesEverythingItDid) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    ASSERT_EQ(storage->CreateAccount(Guest("p1")), StorageStatus::Ok);
    ASSERT_EQ(storage->CreateSession("old", "p1", 0, 100, 0, 20), StorageStatus::Ok);
    ASSERT_EQ(storage->CreateSession("taken", "p1", 0, 1000, 0, 20), StorageStatus::Ok);
    // This call first sweeps sessions expired by t=200 ("old"), then fails on the taken hash:
    // the sweep must be undone with it.
    EXPECT_EQ(storage->CreateSession("taken", "p1", 0, 1000, 200, 20), StorageStatus::Conflict);
    EXPECT_TRUE(storage->FindSessionPlayer("old", 50).ok());
    EXPECT_EQ(storage->FindSessionPlayer("old", 100).status, StorageStatus::NotFound);  // expired at 100
    EXPECT_EQ(*storage->FindSessionPlayer("taken", 999).value, "p1");
}

TEST_P(StorageTest, ASessionOrStrongerHashCheckedBeforeAResetIsNotStoredAfterIt) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    AccountRecord account = Guest("p1");
    account.customIdHash.clear();
    account.email = "reset@mail.ru";
    account.passwordHash = "old-hash";
    ASSERT_EQ(storage->CreateAccount(account), StorageStatus::Ok);
    RecoveryTicket ticket{"ticket", "p1", 5000};
    ASSERT_EQ(storage->QueueRecoveryMail(ticket, OutboxMessage{0, 1000, "reset@mail.ru", "s", "b"}), StorageStatus::Ok);
    const std::int64_t checkedAt = storage->FindAccountByEmail("reset@mail.ru").value->credentialGeneration;

    ASSERT_EQ(storage->RedeemRecoveryTicket("ticket", 2000, "new-hash"), StorageStatus::Ok);
    EXPECT_EQ(storage->CreateSession("late", "p1", checkedAt, 9000, 2000, 20), StorageStatus::NotFound);
    EXPECT_EQ(storage->FindSessionPlayer("late", 2000).status, StorageStatus::NotFound);
    EXPECT_EQ(storage->UpdatePasswordHash("p1", checkedAt, "old-hash-stronger"), StorageStatus::NotFound);
    StorageResult<AccountRecord> after = storage->FindAccountByEmail("reset@mail.ru");
    EXPECT_EQ(after.value->passwordHash, "new-hash");
    EXPECT_EQ(storage->CreateSession("fresh", "p1", after.value->credentialGeneration, 9000, 2000, 20),
              StorageStatus::Ok);
    EXPECT_EQ(storage->CreateSession("nobody", "p2", 0, 9000, 2000, 20), StorageStatus::NotFound);
}

TEST_P(StorageTest, SharedBucketsTakeAllOrNothingRefillAndNeverOverfill) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    const BucketClaim account{"login-fail-account:a@mail.ru", 2, 1.0 / 60};  // one a minute
    const BucketClaim address{"login-fail-address:192.0.2.1", 3, 1.0 / 10};  // one per 10 s
    const std::int64_t t0 = 1766461708000;
    EXPECT_EQ(storage->TakeTokens({account, address}, t0), StorageStatus::Ok);
    EXPECT_EQ(storage->TakeTokens({account, address}, t0), StorageStatus::Ok);
    EXPECT_EQ(storage->HasToken(account, t0), StorageStatus::NotFound);
    // The account's bucket is empty, so nothing is taken from the address's either.
    EXPECT_EQ(storage->TakeTokens({account, address}, t0), StorageStatus::NotFound);
    EXPECT_EQ(storage->TakeTokens({address}, t0), StorageStatus::Ok);
    EXPECT_EQ(storage->TakeTokens({address}, t0), StorageStatus::NotFound);

    // A clock stepped back refills nothing; a minute forward refills one token of the account.
    EXPECT_EQ(storage->HasToken(account, t0 - 3600 * 1000), StorageStatus::NotFound);
    EXPECT_EQ(storage->HasToken(account, t0 + 59 * 1000), StorageStatus::NotFound);
    EXPECT_EQ(storage->TakeTokens({account}, t0 + 60 * 1000), StorageStatus::Ok);
    EXPECT_EQ(storage->TakeTokens({account}, t0 + 60 * 1000), StorageStatus::NotFound);

    // Refunds give back what was taken and never more than the bucket holds.
    EXPECT_EQ(storage->ReturnToken(account, t0 + 60 * 1000), StorageStatus::Ok);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(storage->ReturnToken(address, t0 + 60 * 1000), StorageStatus::Ok);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(storage->TakeTokens({address}, t0 + 60 * 1000), StorageStatus::Ok) << i;
    EXPECT_EQ(storage->TakeTokens({address}, t0 + 60 * 1000), StorageStatus::NotFound);

    // Another node over the same store sees the same buckets.
    auto otherNode = database.Open();
    EXPECT_EQ(otherNode->TakeTokens({account}, t0 + 60 * 1000), StorageStatus::Ok);
    EXPECT_EQ(storage->TakeTokens({account}, t0 + 60 * 1000), StorageStatus::NotFound);
    // A bucket unused until it is full again is as good as new (its row may be swept).
    EXPECT_EQ(storage->TakeTokens({account}, t0 + 24 * 3600 * 1000), StorageStatus::Ok);
    EXPECT_EQ(storage->TakeTokens({account}, t0 + 24 * 3600 * 1000), StorageStatus::Ok);
    EXPECT_EQ(storage->TakeTokens({account}, t0 + 24 * 3600 * 1000), StorageStatus::NotFound);
}

// When each kept version was written, in minutes after the start of the test's day.
std::vector<std::int64_t> HistoryMinutes(Storage& storage, std::int64_t dayStartMs) {
    std::vector<std::int64_t> minutes;
    StorageResult<std::vector<DataVersion>> history = storage.ListDataHistory("p1");
    EXPECT_TRUE(history.ok());
    if (!history.ok()) return minutes;
    for (const DataVersion& version : *history.value) {
        minutes.push_back((version.savedAtMs - dayStartMs) / 60000);
    }
    return minutes;
}

TEST_P(StorageTest, EachSaveKeepsThePreviousDataThinnedByAgeInTheSameWrite) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    ASSERT_EQ(storage->CreateAccount(Guest("p1")), StorageStatus::Ok);
    const std::int64_t day = 1766448000000;  // 2026-12-23 00:00 UTC, a day's start
    const std::int64_t minute = 60000;
    const auto save = [&](std::int64_t atMinute, const std::string& value) {
        ASSERT_EQ(storage->UpdatePlayerData("p1", {{"Data", value}}, day + atMinute * minute, 1 << 20),
                  StorageStatus::Ok);
    };
    // A save a minute for twelve minutes: in the last hour, the newest of every 5 minutes stays.
    for (int m = 0; m < 12; ++m) save(m, "save at minute " + std::to_string(m));
    EXPECT_EQ(HistoryMinutes(*storage, day), (std::vector<std::int64_t>{4, 9, 10}));
    EXPECT_EQ(storage->ListDataHistory("p1").value->back().bytes, std::string("save at minute 10").size());
    // Other entries keep no history.
    ASSERT_EQ(storage->UpdatePlayerData("p1", {{"Backup1", "b"}}, day + 12 * minute, 1 << 20), StorageStatus::Ok);
    EXPECT_EQ(HistoryMinutes(*storage, day).size(), 3u);

    // Two hours on, all of them are in the first hour: the newest of that hour stays.
    save(120, "two hours on");
    EXPECT_EQ(HistoryMinutes(*storage, day), (std::vector<std::int64_t>{11}));
    // Three days on, both are of the first day: its newest stays.
    save(3 * 1440, "three days on");
    EXPECT_EQ(HistoryMinutes(*storage, day), (std::vector<std::int64_t>{120}));
    // After 30 days a version is dropped.
    save(31 * 1440, "a month on");
    EXPECT_EQ(HistoryMinutes(*storage, day), (std::vector<std::int64_t>{3 * 1440}));
    EXPECT_EQ(storage->GetPlayerData("p1").value->at("Data").value, "a month on");
}

PROPWASH_OVER_BOTH_STORAGES(StorageTest);

}  // namespace
}  // namespace propwash::server
