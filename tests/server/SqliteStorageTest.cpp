#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "server/storage/SqliteStorage.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using propwash::testing::TemporaryDirectory;

std::unique_ptr<SqliteStorage> OpenOrFail(const std::string& path) {
    std::string error;
    std::unique_ptr<SqliteStorage> storage = SqliteStorage::Open(path, error);
    EXPECT_NE(storage, nullptr) << error;
    return storage;
}

AccountRecord Guest(const std::string& playerId) {
    AccountRecord account;
    account.playerId = playerId;
    account.customIdHash = "hash-of-" + playerId;
    account.createdAtUnix = 1766461708;
    return account;
}

std::string QueryText(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* statement = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return text;
}

TEST(SqliteStorageTest, NewDatabaseIsInWalModeWithVersion24) {
    TemporaryDirectory directory;
    const std::string path = directory.File("new.db");
    auto storage = OpenOrFail(path);
    ASSERT_TRUE(storage->Ping());
    EXPECT_EQ(*storage->GetTitleData().value, (std::map<std::string, std::string>{{"Version", "24"}}));
    EXPECT_EQ(QueryText(path, "PRAGMA journal_mode"), "wal");

    // An operator's change survives reopening and is not reset to 24.
    ASSERT_EQ(storage->SetTitleData("Version", "228666"), StorageStatus::Ok);
    storage.reset();
    EXPECT_EQ(OpenOrFail(path)->GetTitleData().value->at("Version"), "228666");
}

TEST(SqliteStorageTest, AcknowledgedWritesSurviveAProcessThatDiesWithoutClosing) {
    TemporaryDirectory directory;
    const std::string path = directory.File("crash.db");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto storage = SqliteStorage::Open(path, error);
        bool written = storage && storage->CreateAccount(Guest("p1")) == StorageStatus::Ok &&
                       storage->UpdatePlayerData("p1", {{"Data", "saved before the crash"}}, 1000, 1 << 20) ==
                           StorageStatus::Ok;
        // No destructor, no close, no checkpoint: the commit alone must hold the data.
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto reopened = OpenOrFail(path);
    StorageResult<std::map<std::string, StoredDataEntry>> data = reopened->GetPlayerData("p1");
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data.value->at("Data").value, "saved before the crash");
    EXPECT_EQ(data.value->at("Data").updatedAtUnixMs, 1000);
}

TEST(SqliteStorageTest, UniqueAccountsAndMissingRowsAreOrdinaryOutcomes) {
    TemporaryDirectory directory;
    auto storage = OpenOrFail(directory.File("accounts.db"));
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

TEST(SqliteStorageTest, RacingUpdatesNeverTogetherPassTheSizeLimit) {
    TemporaryDirectory directory;
    auto storage = OpenOrFail(directory.File("race.db"));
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

TEST(SqliteStorageTest, WritesCommittedTogetherKeepTheirOwnOutcomes) {
    TemporaryDirectory directory;
    const std::string path = directory.File("group.db");
    auto storage = OpenOrFail(path);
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
    auto reopened = OpenOrFail(path);
    for (int t = 0; t < 16; t += 2) {
        EXPECT_TRUE(reopened->FindAccountByCustomIdHash("hash-of-p" + std::to_string(t)).ok()) << t;
    }
    EXPECT_TRUE(reopened->FindAccountByCustomIdHash("one-device").ok());
}

TEST(SqliteStorageTest, ManyWritersTakingTurnsEachGetTheirOwnAnswer) {
    TemporaryDirectory directory;
    const std::string path = directory.File("turns.db");
    auto storage = OpenOrFail(path);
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
    auto reopened = OpenOrFail(path);
    EXPECT_TRUE(reopened->FindAccountByCustomIdHash("hash-of-p31-38").ok());
    EXPECT_EQ(reopened->FindAccountByCustomIdHash("hash-of-p31-39").status, StorageStatus::NotFound);
}

TEST(SqliteStorageTest, ARefusedWriteUndoesEverythingItDid) {
    TemporaryDirectory directory;
    auto storage = OpenOrFail(directory.File("undo.db"));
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

TEST(SqliteStorageTest, ASessionOrStrongerHashCheckedBeforeAResetIsNotStoredAfterIt) {
    TemporaryDirectory directory;
    auto storage = OpenOrFail(directory.File("reset.db"));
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

TEST(SqliteStorageTest, ADatabaseOfTheFirstSchemaIsUpgradedKeepingItsAccounts) {
    TemporaryDirectory directory;
    const std::string path = directory.File("old.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE accounts (player_id TEXT PRIMARY KEY NOT NULL, email TEXT UNIQUE, "
                           "password_hash TEXT, custom_id_hash TEXT UNIQUE, created_at INTEGER NOT NULL);"
                           "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY NOT NULL, player_id TEXT NOT NULL "
                           "REFERENCES accounts(player_id) ON DELETE CASCADE, expires_at INTEGER NOT NULL);"
                           "INSERT INTO accounts VALUES ('p1', NULL, NULL, 'hash-of-p1', 1);"
                           "PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    auto storage = OpenOrFail(path);
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->FindAccountByCustomIdHash("hash-of-p1").value->credentialGeneration, 0);
    EXPECT_EQ(storage->CreateSession("s", "p1", 0, 9000, 0, 20), StorageStatus::Ok);
    EXPECT_EQ(QueryText(path, "PRAGMA user_version"), "2");
}

TEST(SqliteStorageTest, RefusesADatabaseOfAnotherSchema) {
    TemporaryDirectory directory;
    const std::string path = directory.File("future.db");
    OpenOrFail(path).reset();
    QueryText(path, "PRAGMA user_version = 99");
    std::string error;
    EXPECT_EQ(SqliteStorage::Open(path, error), nullptr);
    EXPECT_FALSE(error.empty());

    const std::string notADatabase = directory.File("text.db");
    FILE* file = fopen(notADatabase.c_str(), "w");
    fputs("this is not a database, but it is long enough to look like a header of one.......", file);
    fclose(file);
    EXPECT_EQ(SqliteStorage::Open(notADatabase, error), nullptr);
}

}  // namespace
}  // namespace propwash::server
