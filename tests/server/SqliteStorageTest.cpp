/*
 * Checks what is particular to the SQLite storage: the journal mode, commits that outlive a killed
 * process, the upgrade of an old schema and the refusal of files it cannot use. Each test works on
 * a database file in its own temporary directory. The storage under test is opened through
 * SqliteStorage, while QueryText and raw sqlite3 calls look at or prepare the same file from
 * outside. Two tests write in a forked child that exits without closing, then reopen the file in
 * the parent.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "server/storage/SqliteStorage.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using propwash::testing::TemporaryDirectory;

// Uses EXPECT because a gtest ASSERT cannot be used in a function that returns a value; after a
// failed open the caller gets null and the error text is in the report.
std::unique_ptr<SqliteStorage> OpenOrFail(const std::string& path) {
    std::string error;
    std::unique_ptr<SqliteStorage> storage = SqliteStorage::Open(path, error);
    EXPECT_NE(storage, nullptr) << error;
    return storage;
}

// A guest has no e-mail, and its device hash is derived from the id, so p1 gets "hash-of-p1" and
// different ids never collide.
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
    // WAL mode is recorded in the file itself, which is why a separate connection sees it.
    EXPECT_EQ(QueryText(path, "PRAGMA journal_mode"), "wal");

    // An operator's change survives reopening and is not reset to 24.
    ASSERT_EQ(storage->SetTitleData("Version", "228666"), StorageStatus::Ok);
    // Closes the first storage, so the next line reads the value from the file through a full
    // reopening.
    storage.reset();
    EXPECT_EQ(OpenOrFail(path)->GetTitleData().value->at("Version"), "228666");
}

TEST(SqliteStorageTest, AcknowledgedWritesSurviveAProcessThatDiesWithoutClosing) {
    TemporaryDirectory directory;
    const std::string path = directory.File("crash.db");
    // The fork comes before any storage is opened here, since an SQLite connection must not be
    // carried across a fork.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto storage = SqliteStorage::Open(path, error);
        // The order matters: the session needs the account, and the save needs the live session.
        // The save is at 1000 ms, one second, well before the session's end at 9000 s.
        bool written = storage && storage->CreateAccount(Guest("p1")) == StorageStatus::Ok &&
                       storage->CreateSession("s1", "p1", 0, 9000, 0, 20) == StorageStatus::Ok &&
                       storage->UpdatePlayerData("s1", "p1", {{"Data", "saved before the crash"}}, 1000, 1 << 20) ==
                           StorageStatus::Ok;
        // No destructor, no close, no checkpoint: the commit alone must hold the data.
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal fails here; exit code 1 on the next check means that a write was
    // refused.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto reopened = OpenOrFail(path);
    StorageResult<std::map<std::string, StoredDataEntry>> data = reopened->GetPlayerData("p1");
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data.value->at("Data").value, "saved before the crash");
    // The time is the one the child passed in, not the time of the commit or of the reopening.
    EXPECT_EQ(data.value->at("Data").updatedAtUnixMs, 1000);
}

// The browser page's embedded backend keeps a rollback journal; a database from before, its last
// commits still in the write-ahead log of a process that never closed it, keeps them, and opens back
// in WAL mode.
TEST(SqliteStorageTest, ADatabaseSwitchedBetweenJournalModesKeepsEveryCommit) {
    TemporaryDirectory directory;
    const std::string path = directory.File("switched.db");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto storage = SqliteStorage::Open(path, error);
        bool written = storage && storage->CreateAccount(Guest("p1")) == StorageStatus::Ok &&
                       storage->CreateSession("s1", "p1", 0, 9000, 0, 20) == StorageStatus::Ok &&
                       storage->UpdatePlayerData("s1", "p1", {{"Data", "in the log"}}, 1000, 1 << 20) ==
                           StorageStatus::Ok;
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // SQLite removes the log when the last connection closes properly, so its presence shows that
    // the child's commits were left for the next opening to recover.
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));
    {
        std::string error;
        auto storage = SqliteStorage::Open(path, error, SqliteStorage::Journal::Rollback);
        ASSERT_NE(storage, nullptr) << error;
        // Leaving WAL mode first moves the log's commits into the main file and then deletes the
        // log; the next check shows that nothing was lost on the way.
        EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
        EXPECT_EQ(storage->GetPlayerData("p1").value->at("Data").value, "in the log");
        // The child's session "s1" was recovered too, and this save at 2 s still goes through it.
        ASSERT_EQ(storage->UpdatePlayerData("s1", "p1", {{"Data", "in place"}}, 2000, 1 << 20), StorageStatus::Ok);
        EXPECT_EQ(QueryText(path, "PRAGMA journal_mode"), "delete");
    }
    // The rollback storage was closed at the end of the block, so the default opening can switch
    // the file back with no other storage holding it.
    auto native = OpenOrFail(path);
    EXPECT_EQ(native->GetPlayerData("p1").value->at("Data").value, "in place");
    EXPECT_EQ(QueryText(path, "PRAGMA journal_mode"), "wal");
}

TEST(SqliteStorageTest, ADatabaseOfTheFirstSchemaIsUpgradedKeepingItsAccounts) {
    TemporaryDirectory directory;
    const std::string path = directory.File("old.db");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Builds a version 1 file by hand: accounts have no credential generation, there is no table
    // for device credentials, and the outbox has no columns for attempts or sending time. One
    // account and one queued mail are there to be carried over.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE accounts (player_id TEXT PRIMARY KEY NOT NULL, email TEXT UNIQUE, "
                           "password_hash TEXT, custom_id_hash TEXT UNIQUE, created_at INTEGER NOT NULL);"
                           "CREATE TABLE sessions (token_hash TEXT PRIMARY KEY NOT NULL, player_id TEXT NOT NULL "
                           "REFERENCES accounts(player_id) ON DELETE CASCADE, expires_at INTEGER NOT NULL);"
                           "CREATE TABLE outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, created_at_ms INTEGER NOT NULL, "
                           "recipient TEXT NOT NULL, subject TEXT NOT NULL, body TEXT NOT NULL);"
                           "INSERT INTO outbox (created_at_ms, recipient, subject, body) VALUES (5, 'a@b.ru', 's', 'b');"
                           "INSERT INTO accounts VALUES ('p1', NULL, NULL, 'hash-of-p1', 1);"
                           "PRAGMA user_version = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the upgrade, so this connection can hold no lock on the file.
    sqlite3_close(db);

    auto storage = OpenOrFail(path);
    ASSERT_NE(storage, nullptr);
    // An account from before the upgrade starts at generation 0, which is the number the session
    // and the device credential below must pass to be accepted.
    EXPECT_EQ(storage->FindAccountByCustomIdHash("hash-of-p1").value->credentialGeneration, 0);
    EXPECT_EQ(storage->CreateSession("s", "p1", 0, 9000, 0, 20), StorageStatus::Ok);
    EXPECT_EQ(storage->CreateDeviceCredential("d", "p1", 0, 9000, 0, 20), StorageStatus::Ok);
    EXPECT_EQ(storage->FindDeviceCredentialAccount("d", 0).value->playerId, "p1");
    // A mail queued before the upgrade waits for its first attempt, as for an outside relay.
    const std::vector<OutboxMessage> outbox = *storage->ListOutbox().value;
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].body, "b");
    EXPECT_EQ(outbox[0].attempts, 0);
    EXPECT_EQ(outbox[0].sentAtUnixMs, 0);
    // The upgrade went from version 1 to 5 and recorded it, so a later opening finds the current
    // schema.
    EXPECT_EQ(QueryText(path, "PRAGMA user_version"), "5");
}

TEST(SqliteStorageTest, RefusesADatabaseOfAnotherSchema) {
    TemporaryDirectory directory;
    const std::string path = directory.File("future.db");
    // Creates a complete, current database first, so the version number set next is the only thing
    // that differs.
    OpenOrFail(path).reset();
    QueryText(path, "PRAGMA user_version = 99");
    std::string error;
    EXPECT_EQ(SqliteStorage::Open(path, error), nullptr);
    EXPECT_FALSE(error.empty());

    const std::string notADatabase = directory.File("text.db");
    FILE* file = fopen(notADatabase.c_str(), "w");
    fputs("this is not a database, but it is long enough to look like a header of one.......", file);
    fclose(file);
    // sqlite3_open alone would accept this text, because SQLite reads the header only when a
    // statement first needs the file; Open has to notice it before handing out a storage.
    EXPECT_EQ(SqliteStorage::Open(notADatabase, error), nullptr);
}

}  // namespace
}  // namespace propwash::server
