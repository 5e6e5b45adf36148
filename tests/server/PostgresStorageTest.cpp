#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "server/storage/PostgresConnection.h"
#include "server/storage/PostgresStorage.h"
#include "server/storage/StorageOpener.h"
#include "tests/server/PostgresTestCluster.h"
#include "tests/server/TestDatabase.h"

namespace propwash::server {
namespace {

using testing::StorageKind;
using testing::TestDatabase;

class PostgresStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        if (!testing::PostgresTestCluster::Available(reason)) GTEST_SKIP() << reason;
    }

    static std::vector<std::string> Column(const std::string& uri, const char* sql) {
        std::string error;
        auto connection = PostgresConnection::Open(uri, error);
        EXPECT_NE(connection, nullptr) << error;
        std::vector<std::string> values;
        if (!connection) return values;
        PostgresResult result = connection->Execute(sql);
        EXPECT_TRUE(result.Ok()) << result.Error();
        for (int row = 0; row < result.Rows(); ++row) values.push_back(result.Text(row, 0));
        return values;
    }
};

TEST_F(PostgresStorageTest, NodesStartingTogetherMigrateOnce) {
    TestDatabase database(StorageKind::Postgres);
    constexpr int kNodes = 8;
    std::barrier start(kNodes);
    std::vector<std::unique_ptr<PostgresStorage>> nodes(kNodes);
    std::vector<std::string> errors(kNodes);
    std::vector<std::thread> threads;
    for (int i = 0; i < kNodes; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            nodes[i] = PostgresStorage::Open(database.Location(), errors[i]);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kNodes; ++i) ASSERT_NE(nodes[i], nullptr) << errors[i];

    std::vector<std::string> applied;
    for (int version = 1; version <= PostgresStorage::kNewestSchema; ++version) applied.push_back(std::to_string(version));
    EXPECT_EQ(Column(database.Location(), "SELECT version FROM schema_migrations ORDER BY version"), applied);
    EXPECT_EQ(Column(database.Location(), "SELECT value FROM title_data WHERE key = 'Version'"),
              std::vector<std::string>{"24"});
    // What one node writes, every other node reads at once.
    AccountRecord guest{"p1", "", "", "hash-of-p1", 1, 0};
    ASSERT_EQ(nodes[0]->CreateAccount(guest), StorageStatus::Ok);
    EXPECT_TRUE(nodes[kNodes - 1]->FindAccountByCustomIdHash("hash-of-p1").ok());
    EXPECT_EQ(nodes[kNodes - 1]->CreateAccount(guest), StorageStatus::Conflict);
}

TEST_F(PostgresStorageTest, ADatabaseOfTheFirstSchemaIsMigratedKeepingItsData) {
    TestDatabase database(StorageKind::Postgres);
    std::string error;
    {
        auto first = PostgresStorage::Open(database.Location(), error, 1);
        ASSERT_NE(first, nullptr) << error;
        AccountRecord guest{"p1", "", "", "hash-of-p1", 1, 0};
        ASSERT_EQ(first->CreateAccount(guest), StorageStatus::Ok);
        ASSERT_EQ(first->CreateSession("s1", "p1", 0, 9000, 0, 20), StorageStatus::Ok);
        // This build's writes of player data need the newest schema; a node of schema 1 wrote this row.
        auto connection = PostgresConnection::Open(database.Location(), error);
        ASSERT_NE(connection, nullptr) << error;
        ASSERT_TRUE(connection
                        ->Run("INSERT INTO player_data (player_id, name, updated_at_ms, value_bytes, value) "
                              "VALUES ('p1', 'Data', 1000, 17, $1)",
                              {"saved on schema 1"})
                        .Ok());
        // Large enough to be compressed and moved out of line under the old compression.
        ASSERT_TRUE(connection
                        ->Run("INSERT INTO player_data (player_id, name, updated_at_ms, value_bytes, value) "
                              "VALUES ('p1', 'Big', 1000, 40000, repeat('0123456789', 4000))",
                              {})
                        .Ok());
    }
    EXPECT_EQ(Column(database.Location(), "SELECT version FROM schema_migrations ORDER BY version"),
              std::vector<std::string>{"1"});

    auto upgraded = PostgresStorage::Open(database.Location(), error);
    ASSERT_NE(upgraded, nullptr) << error;
    std::vector<std::string> all;
    for (int version = 1; version <= PostgresStorage::kNewestSchema; ++version) all.push_back(std::to_string(version));
    EXPECT_EQ(Column(database.Location(), "SELECT version FROM schema_migrations ORDER BY version"), all);
    EXPECT_EQ(*upgraded->FindSessionPlayer("s1", 100).value, "p1");
    EXPECT_EQ(upgraded->GetPlayerData("p1").value->at("Data").value, "saved on schema 1");
    std::string digits;
    for (int i = 0; i < 4000; ++i) digits += "0123456789";
    EXPECT_EQ(upgraded->GetPlayerData("p1").value->at("Big").value, digits);
    EXPECT_EQ(upgraded->TakeTokens({BucketClaim{"accounts-address:192.0.2.1", 1, 0.01}}, 0), StorageStatus::Ok);
    EXPECT_EQ(upgraded->TakeTokens({BucketClaim{"accounts-address:192.0.2.1", 1, 0.01}}, 0), StorageStatus::NotFound);
    ASSERT_EQ(upgraded->UpdatePlayerData("s1", "p1", {{"Data", "saved on the newest schema"}}, 2000, 1 << 20), StorageStatus::Ok);
    ASSERT_EQ(upgraded->ListDataHistory("p1").value->size(), 1u);
    EXPECT_EQ(upgraded->ListDataHistory("p1").value->at(0).savedAtMs, 1000);
    // A large save under the new compression, and the history's copy of it, read back whole.
    ASSERT_EQ(upgraded->UpdatePlayerData("s1", "p1", {{"Data", digits}}, 3000, 1 << 20), StorageStatus::Ok);
    ASSERT_EQ(upgraded->UpdatePlayerData("s1", "p1", {{"Data", "after the large one"}}, 400000, 1 << 20), StorageStatus::Ok);
    EXPECT_EQ(upgraded->GetPlayerData("p1").value->at("Data").value, "after the large one");
    std::vector<DataVersion> versions = *upgraded->ListDataHistory("p1").value;
    ASSERT_FALSE(versions.empty());
    EXPECT_EQ(versions.back().savedAtMs, 3000);
    EXPECT_EQ(*upgraded->GetDataVersion("p1", versions.back().id).value, digits);
}

TEST_F(PostgresStorageTest, RefusesADatabaseOfANewerSchema) {
    TestDatabase database(StorageKind::Postgres);
    ASSERT_NE(database.Open(), nullptr);
    std::string error;
    {
        auto connection = PostgresConnection::Open(database.Location(), error);
        ASSERT_NE(connection, nullptr) << error;
        ASSERT_TRUE(connection->Execute("INSERT INTO schema_migrations (version) VALUES (99)").Ok());
    }
    EXPECT_EQ(PostgresStorage::Open(database.Location(), error), nullptr);
    EXPECT_NE(error.find("99"), std::string::npos) << error;
}

constexpr std::int64_t kFarFutureUnix = 4102444800;  // 2100-01-01

void GuestWithSession(Storage& storage, const std::string& playerId) {
    ASSERT_EQ(storage.CreateAccount(AccountRecord{playerId, "", "", "hash-of-" + playerId, 1, 0}), StorageStatus::Ok);
    ASSERT_EQ(storage.CreateSession("session-of-" + playerId, playerId, 0, kFarFutureUnix, 0, 20), StorageStatus::Ok);
}

TEST_F(PostgresStorageTest, PlayersSavingThroughTwoNodesAtOnceAllLand) {
    TestDatabase database(StorageKind::Postgres);
    auto nodeA = database.Open();
    auto nodeB = database.Open();
    const std::vector<std::string> players = {"p1", "p2", "p3", "p4"};
    for (const std::string& player : players) GuestWithSession(*nodeA, player);
    // Every thread saves all four players in turn, the two nodes in opposite orders, so their
    // batches keep wanting the same account rows at once.
    constexpr int kThreadsPerNode = 8;
    constexpr int kRounds = 15;
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2 * kThreadsPerNode; ++t) {
        Storage& node = t % 2 == 0 ? *nodeA : *nodeB;
        threads.emplace_back([&, t, reversed = t % 2 == 1] {
            for (int round = 0; round < kRounds; ++round) {
                for (std::size_t i = 0; i < players.size(); ++i) {
                    const std::string& player = players[reversed ? players.size() - 1 - i : i];
                    const std::string value = "thread " + std::to_string(t) + " round " + std::to_string(round);
                    if (node.UpdatePlayerData("session-of-" + player, player, {{"Data", value}}, 1000 + round,
                                              1 << 20) != StorageStatus::Ok) {
                        ++refused;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(refused, 0);
}

TEST_F(PostgresStorageTest, AWriteEndedToBreakADeadlockRunsAgainAndLands) {
    TestDatabase database(StorageKind::Postgres);
    auto node = database.Open();
    GuestWithSession(*node, "p1");
    ASSERT_EQ(node->UpdatePlayerData("session-of-p1", "p1", {{"Data", "before"}}, 1000, 1 << 20), StorageStatus::Ok);
    // Another client takes the player's data row first and then wants the account row, the
    // opposite order of a save, and waits longer than the save before PostgreSQL looks for a
    // deadlock: the save is the one ended.
    std::string error;
    auto other = PostgresConnection::Open(database.Location(), error);
    ASSERT_NE(other, nullptr) << error;
    auto watcher = PostgresConnection::Open(database.Location(), error);
    ASSERT_NE(watcher, nullptr) << error;
    ASSERT_TRUE(other->Execute("SET deadlock_timeout = '10s'").Ok());
    ASSERT_TRUE(other->Execute("BEGIN").Ok());
    ASSERT_TRUE(other->Execute("SELECT 1 FROM player_data WHERE player_id = 'p1' FOR UPDATE").Ok());

    StorageStatus saved = StorageStatus::Failed;
    std::thread save([&] {
        saved = node->UpdatePlayerData("session-of-p1", "p1", {{"Data", "after"}}, 2000, 1 << 20);
    });
    // Once the save holds the account row and waits for the data row, close the circle.
    const char* waiting =
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'";
    for (int i = 0; i < 500 && watcher->Execute(waiting).Integer(0, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(other->Execute("SELECT 1 FROM accounts WHERE player_id = 'p1' FOR UPDATE").Ok());
    EXPECT_TRUE(other->Execute("COMMIT").Ok());
    save.join();
    EXPECT_EQ(saved, StorageStatus::Ok);
    EXPECT_EQ(node->GetPlayerData("p1").value->at("Data").value, "after");
}

// Writes of at least `size` committed together so far.
std::uint64_t BatchesOfAtLeast(const Storage& storage, double size) {
    Histogram::Reading reading = storage.CommitBatchSizes().Read();
    std::uint64_t smaller = 0;
    for (std::size_t i = 0; i < reading.upperBounds.size(); ++i) {
        if (reading.upperBounds[i] < size) smaller = reading.cumulativeCounts[i];
    }
    return reading.count - smaller;
}

TEST_F(PostgresStorageTest, SavesThatFailInOnePipelinedBatchAnswerTheirOwnErrorAndTheOthersLand) {
    TestDatabase database(StorageKind::Postgres);
    auto node = database.Open();
    struct Case {
        std::string player;
        std::string value;
        StorageStatus expected;
    };
    // In batch order (by player). Invalid UTF-8 fails a statement in mid-pipeline: the server skips
    // the rest up to the Sync, so the saves after it must be sent again.
    const std::vector<Case> cases = {
        {"a-lands", "first", StorageStatus::Ok},
        {"b-bad-bytes", "\xff\xfe", StorageStatus::Failed},
        {"c-too-large", std::string(600, 'x'), StorageStatus::TooLarge},
        {"d-lands", "second", StorageStatus::Ok},
        {"e-session-ended", "third", StorageStatus::NotFound},
        {"f-bad-bytes", "\xc3", StorageStatus::Failed},
        {"g-lands", "last", StorageStatus::Ok},
    };
    constexpr std::size_t kMaxBytes = 512;
    GuestWithSession(*node, "holder");
    for (const Case& c : cases) GuestWithSession(*node, c.player);
    ASSERT_EQ(node->DeleteSession("session-of-e-session-ended"), StorageStatus::Ok);

    // The holder's save waits on its account row, held from outside, and keeps the writer's turn
    // while the other saves queue; they then go in one batch.
    std::string error;
    auto other = PostgresConnection::Open(database.Location(), error);
    ASSERT_NE(other, nullptr) << error;
    auto watcher = PostgresConnection::Open(database.Location(), error);
    ASSERT_NE(watcher, nullptr) << error;
    ASSERT_TRUE(other->Execute("BEGIN").Ok());
    ASSERT_TRUE(other->Execute("SELECT 1 FROM accounts WHERE player_id = 'holder' FOR UPDATE").Ok());
    StorageStatus holderSaved = StorageStatus::Failed;
    std::thread holder([&] {
        holderSaved = node->UpdatePlayerData("session-of-holder", "holder", {{"Data", "held"}}, 1000, kMaxBytes);
    });
    const char* waiting =
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'";
    for (int i = 0; i < 500 && watcher->Execute(waiting).Integer(0, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::uint64_t largeBatchesBefore = BatchesOfAtLeast(*node, static_cast<double>(cases.size()));
    std::vector<StorageStatus> outcomes(cases.size(), StorageStatus::Failed);
    std::vector<std::thread> savers;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        savers.emplace_back([&, i] {
            const Case& c = cases[i];
            outcomes[i] = node->UpdatePlayerData("session-of-" + c.player, c.player, {{"Data", c.value}}, 2000, kMaxBytes);
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // every saver queued behind the holder
    ASSERT_TRUE(other->Execute("COMMIT").Ok());
    holder.join();
    for (std::thread& saver : savers) saver.join();

    EXPECT_EQ(holderSaved, StorageStatus::Ok);
    EXPECT_EQ(BatchesOfAtLeast(*node, static_cast<double>(cases.size())), largeBatchesBefore + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(outcomes[i], c.expected) << c.player;
        auto stored = node->GetPlayerData(c.player);
        ASSERT_TRUE(stored.ok()) << c.player;
        if (c.expected == StorageStatus::Ok) {
            EXPECT_EQ(stored.value->at("Data").value, c.value) << c.player;
        } else {
            EXPECT_TRUE(stored.value->empty()) << c.player;
        }
    }
    // The failed statements left the writer's connection usable.
    EXPECT_EQ(node->UpdatePlayerData("session-of-b-bad-bytes", "b-bad-bytes", {{"Data", "mended"}}, 3000, kMaxBytes),
              StorageStatus::Ok);
    EXPECT_EQ(node->GetPlayerData("b-bad-bytes").value->at("Data").value, "mended");
}

TEST_F(PostgresStorageTest, APasswordGivenBesideTheUriLogsInWithoutAPasswordFile) {
    TestDatabase database(StorageKind::Postgres);
    const std::string password = testing::PostgresTestCluster::Password();
    ASSERT_FALSE(password.empty());
    const std::string passwordFile = std::getenv("PGPASSFILE");
    ::setenv("PGPASSFILE", "/nonexistent", 1);
    std::string error;
    std::unique_ptr<Storage> withPassword = StorageOpener::Open(database.Location(), error, password);
    ASSERT_NE(withPassword, nullptr) << error;
    EXPECT_TRUE(withPassword->Ping());  // the readers log in with it too
    EXPECT_EQ(StorageOpener::Open(database.Location(), error), nullptr);
    EXPECT_EQ(StorageOpener::Open(database.Location(), error, "wrong-password-42"), nullptr);
    EXPECT_EQ(error.find("wrong-password-42"), std::string::npos) << error;
    ::setenv("PGPASSFILE", passwordFile.c_str(), 1);
}

TEST_F(PostgresStorageTest, AnUnreachableServerIsAClearError) {
    std::string error;
    EXPECT_EQ(StorageOpener::Open("postgresql://propwash@127.0.0.1:1/none", error), nullptr);
    EXPECT_NE(error.find("cannot connect to PostgreSQL"), std::string::npos) << error;
}

TEST(StorageOpenerTest, APathIsSqliteAndOnlyPostgresUrisArePostgres) {
    EXPECT_TRUE(StorageOpener::IsPostgresUri("postgresql://db.internal/propwash"));
    EXPECT_TRUE(StorageOpener::IsPostgresUri("postgres://db.internal/propwash"));
    EXPECT_FALSE(StorageOpener::IsPostgresUri("propwash.db"));
    EXPECT_FALSE(StorageOpener::IsPostgresUri("/var/lib/propwash/postgresql.db"));
}

TEST(StorageOpenerTest, APasswordOnTheCommandLineIsRefusedWithoutRepeatingIt) {
    for (const std::string uri : {"postgresql://propwash:hunter22@127.0.0.1/propwash",
                                  "postgres://propwash@127.0.0.1/propwash?sslmode=require&password=hunter22"}) {
        std::string error;
        EXPECT_EQ(StorageOpener::Open(uri, error), nullptr) << uri;
        EXPECT_NE(error.find("PGPASSFILE"), std::string::npos) << error;
        EXPECT_EQ(error.find("hunter22"), std::string::npos) << error;
    }
    EXPECT_EQ(StorageOpener::Describe("postgresql://propwash@db.internal:5432/propwash?sslmode=require"),
              "postgresql://db.internal:5432/propwash");
}

}  // namespace
}  // namespace propwash::server
