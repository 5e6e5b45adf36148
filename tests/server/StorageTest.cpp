#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

constexpr std::int64_t kFarFutureUnix = 4102444800;  // 2100-01-01

// A guest account with one session, "session-of-<id>", that outlives every test's clock.
void GuestWithSession(Storage& storage, const std::string& playerId) {
    ASSERT_EQ(storage.CreateAccount(Guest(playerId)), StorageStatus::Ok);
    ASSERT_EQ(storage.CreateSession("session-of-" + playerId, playerId, 0, kFarFutureUnix, 0, 20), StorageStatus::Ok);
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
    EXPECT_EQ(storage->UpdatePlayerData("no-such-session", "no-such-player", {{"Data", "x"}}, 0, 1 << 20),
              StorageStatus::NotFound);
    // Several e-mail-less guests are fine: a missing e-mail is stored as NULL, not as a duplicate "".
    EXPECT_EQ(storage->CreateAccount(Guest("p3")), StorageStatus::Ok);
}

TEST_P(StorageTest, RacingUpdatesNeverTogetherPassTheSizeLimit) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    GuestWithSession(*storage, "p1");
    const std::size_t limit = 50 * 1000;
    std::vector<std::thread> writers;
    for (int t = 0; t < 8; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i) {
                storage->UpdatePlayerData("session-of-p1", "p1", {{"w" + std::to_string(t) + "-" + std::to_string(i), std::string(1000, 'x')}},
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
    GuestWithSession(*storage, "p1");
    const std::int64_t day = 1766448000000;  // 2026-12-23 00:00 UTC, a day's start
    const std::int64_t minute = 60000;
    const auto save = [&](std::int64_t atMinute, const std::string& value) {
        ASSERT_EQ(storage->UpdatePlayerData("session-of-p1", "p1", {{"Data", value}}, day + atMinute * minute, 1 << 20),
                  StorageStatus::Ok);
    };
    // A save a minute for twelve minutes: in the last hour, the newest of every 5 minutes stays.
    for (int m = 0; m < 12; ++m) save(m, "save at minute " + std::to_string(m));
    EXPECT_EQ(HistoryMinutes(*storage, day), (std::vector<std::int64_t>{4, 9, 10}));
    EXPECT_EQ(storage->ListDataHistory("p1").value->back().bytes, std::string("save at minute 10").size());
    // Other entries keep no history.
    ASSERT_EQ(storage->UpdatePlayerData("session-of-p1", "p1", {{"Backup1", "b"}}, day + 12 * minute, 1 << 20),
              StorageStatus::Ok);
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

TEST_P(StorageTest, ASaveLandsOnlyThroughALiveSessionOfItsOwnPlayer) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    GuestWithSession(*storage, "p1");
    GuestWithSession(*storage, "p2");
    ASSERT_EQ(storage->CreateSession("short", "p1", 0, 1000, 0, 20), StorageStatus::Ok);
    ASSERT_EQ(storage->CreateSession("logged-out", "p1", 0, kFarFutureUnix, 0, 20), StorageStatus::Ok);
    ASSERT_EQ(storage->DeleteSession("logged-out"), StorageStatus::Ok);
    struct Case {
        const char* session;
        std::int64_t atMs;
        StorageStatus expected;
    };
    const Case cases[] = {
        {"session-of-p1", 5000 * 1000, StorageStatus::Ok},
        {"short", 999 * 1000 + 999, StorageStatus::Ok},
        {"short", 1000 * 1000, StorageStatus::NotFound},  // expired at 1000 s
        {"logged-out", 5000 * 1000, StorageStatus::NotFound},
        {"session-of-p2", 5000 * 1000, StorageStatus::NotFound},  // another player's session
        {"no-such-session", 5000 * 1000, StorageStatus::NotFound},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(storage->UpdatePlayerData(c.session, "p1", {{"Data", c.session}}, c.atMs, 1 << 20), c.expected)
            << c.session << " at " << c.atMs;
    }
    EXPECT_EQ(storage->GetPlayerData("p1").value->at("Data").value, "short");
}

TEST_P(StorageTest, ARestoreBringsAVersionBackKeepsTheOneItReplacesAndEndsEverySession) {
    TestDatabase database(GetParam());
    auto storage = database.Open();
    GuestWithSession(*storage, "p1");
    GuestWithSession(*storage, "p2");
    ASSERT_EQ(storage->CreateSession("second-device", "p1", 0, kFarFutureUnix, 0, 20), StorageStatus::Ok);
    const std::int64_t t0 = 1766448000000;
    ASSERT_EQ(storage->UpdatePlayerData("session-of-p1", "p1", {{"Data", "first"}}, t0, 1 << 20), StorageStatus::Ok);
    ASSERT_EQ(storage->UpdatePlayerData("session-of-p1", "p1", {{"Data", "second"}}, t0 + 600000, 1 << 20),
              StorageStatus::Ok);
    const std::int64_t firstId = storage->ListDataHistory("p1").value->at(0).id;
    EXPECT_EQ(*storage->GetDataVersion("p1", firstId).value, "first");
    EXPECT_EQ(storage->GetDataVersion("p1", firstId + 1000).status, StorageStatus::NotFound);
    EXPECT_EQ(storage->GetDataVersion("p2", firstId).status, StorageStatus::NotFound);  // not p2's version

    const std::int64_t restoredAt = t0 + 1200000;
    ASSERT_EQ(storage->RestoreData("p1", "first, restored", restoredAt), StorageStatus::Ok);
    StoredDataEntry data = storage->GetPlayerData("p1").value->at("Data");
    EXPECT_EQ(data.value, "first, restored");
    EXPECT_EQ(data.updatedAtUnixMs, restoredAt);
    std::vector<DataVersion> history = *storage->ListDataHistory("p1").value;
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(*storage->GetDataVersion("p1", history.back().id).value, "second");

    // Every session is over, and a login checked before the restore stores none after it.
    EXPECT_EQ(storage->FindSessionPlayer("session-of-p1", 0).status, StorageStatus::NotFound);
    EXPECT_EQ(storage->FindSessionPlayer("second-device", 0).status, StorageStatus::NotFound);
    EXPECT_EQ(storage->UpdatePlayerData("second-device", "p1", {{"Data", "late"}}, restoredAt, 1 << 20),
              StorageStatus::NotFound);
    EXPECT_EQ(storage->CreateSession("late-login", "p1", 0, kFarFutureUnix, 0, 20), StorageStatus::NotFound);
    EXPECT_EQ(storage->FindAccountByPlayerId("p1").value->credentialGeneration, 1);
    EXPECT_EQ(storage->CreateSession("fresh", "p1", 1, kFarFutureUnix, 0, 20), StorageStatus::Ok);
    EXPECT_EQ(*storage->FindSessionPlayer("session-of-p2", 0).value, "p2");  // other players keep theirs

    EXPECT_EQ(storage->RestoreData("nobody", "x", restoredAt), StorageStatus::NotFound);
    EXPECT_EQ(storage->FindAccountByPlayerId("nobody").status, StorageStatus::NotFound);
}

TEST_P(StorageTest, SavesRacingARestoreOnAnotherNodeLandBeforeItOrNotAtAll) {
    TestDatabase database(GetParam());
    auto nodeA = database.Open();
    auto nodeB = database.Open();
    GuestWithSession(*nodeA, "p1");
    std::string lastAcknowledged;
    std::atomic<int> acknowledged{0};
    std::atomic<bool> giveUp{false};
    std::thread player([&] {
        for (int i = 0; !giveUp; ++i) {
            const std::string value = "save " + std::to_string(i);
            if (nodeA->UpdatePlayerData("session-of-p1", "p1", {{"Data", value}}, 1766448000000 + i, 1 << 20) !=
                StorageStatus::Ok) {
                return;
            }
            lastAcknowledged = value;
            ++acknowledged;
            // A player's next save follows its answer over the network; without any pause SQLite's
            // busy wait would never find the file free for the other node's restore.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    while (acknowledged < 20) std::this_thread::yield();
    const StorageStatus restored = nodeB->RestoreData("p1", "restored", 1766448000000 + 1000000);
    giveUp = true;
    player.join();
    ASSERT_EQ(restored, StorageStatus::Ok);
    EXPECT_EQ(nodeA->GetPlayerData("p1").value->at("Data").value, "restored");
    // The save the restore replaced is the last one the player was told had landed.
    std::vector<DataVersion> history = *nodeA->ListDataHistory("p1").value;
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(*nodeA->GetDataVersion("p1", history.back().id).value, lastAcknowledged);
}

PROPWASH_OVER_BOTH_STORAGES(StorageTest);

}  // namespace
}  // namespace propwash::server
