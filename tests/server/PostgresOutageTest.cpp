#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "server/storage/PostgresStorage.h"
#include "tests/server/PrivatePostgresCluster.h"
#include "tests/server/ServerProcess.h"

namespace propwash::server {
namespace {

using nlohmann::json;
using testing::PrivatePostgresCluster;
using testing::ServerProcess;

constexpr int kPlayers = 8;
// Generous: the test waits for things to happen, it does not time them.
constexpr auto kDeadline = std::chrono::seconds(60);

bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string ErrorCode(const httplib::Result& answer) {
    json body = json::parse(answer->body, nullptr, false);
    return body.contains("error") ? body["error"].value("code", "") : "";
}

// One player saving back to back on its own connection: a save that is not acknowledged is sent
// again, so the database holds either the last acknowledged save or the one after it.
class SavingPlayer {
public:
    SavingPlayer(const std::string& url, std::string token) : _client(url), _token(std::move(token)) {
        _client.set_read_timeout(std::chrono::seconds(30));
        _thread = std::thread([this] { Run(); });
    }
    ~SavingPlayer() { Stop(); }

    void Stop() {
        _stop = true;
        if (_thread.joinable()) _thread.join();
    }
    void Pause(bool paused) { _paused = paused; }
    bool Idle() const { return _idle; }
    // Saves are numbered 1, 2, ...: the count of acknowledged ones is also the last one's number.
    int Acknowledged() const { return _acknowledged; }
    int Unavailable() const { return _unavailable; }
    int Unexpected() const { return _unexpected; }

private:
    void Run() {
        while (!_stop) {
            if (_paused) {
                _idle = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            _idle = false;
            if (_paused) continue;
            SaveOnce();
        }
        _idle = true;
    }

    void SaveOnce() {
        const json save = {{"data", {{"Data", json{{"n", _acknowledged + 1}}.dump()}}}};
        httplib::Result answer = _client.Post("/v1/player-data/update", {{"Authorization", "Bearer " + _token}},
                                              save.dump(), "application/json");
        if (answer && answer->status == 200) {
            ++_acknowledged;
        } else if (answer && answer->status == 503 && ErrorCode(answer) == "ServiceUnavailable") {
            ++_unavailable;
        } else {
            ++_unexpected;
        }
    }

    httplib::Client _client;
    std::string _token;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _paused{false};
    std::atomic<bool> _idle{false};
    std::atomic<int> _acknowledged{0};
    std::atomic<int> _unavailable{0};
    std::atomic<int> _unexpected{0};
    std::thread _thread;
};

httplib::Result Login(httplib::Client& client, const std::string& customId) {
    return client.Post("/v1/login/custom-id", json{{"customId", customId}, {"createAccount", true}}.dump(),
                       "application/json");
}

// The save number the database holds for the player. Asked once: a pooled connection that saw the
// outage notices that before its next use and reconnects, so no request fails for it.
int StoredSave(httplib::Client& client, const std::string& token) {
    httplib::Result answer =
        client.Post("/v1/player-data/get", {{"Authorization", "Bearer " + token}}, "{}", "application/json");
    EXPECT_TRUE(answer);
    if (!answer) return -1;
    EXPECT_EQ(answer->status, 200) << answer->body;
    if (answer->status != 200) return -1;
    json entries = json::parse(answer->body)["data"]["entries"];
    return entries.contains("Data") ? json::parse(entries["Data"]["value"].get<std::string>())["n"].get<int>() : 0;
}

bool AllPlayers(const std::vector<std::unique_ptr<SavingPlayer>>& players,
                const std::function<bool(const SavingPlayer&)>& condition) {
    for (const auto& player : players) {
        if (!condition(*player)) return false;
    }
    return true;
}

// A reader that sat idle in the pool through a restart of the database still reports itself
// connected; its first use after the restart must not be the one that finds out.
TEST(PostgresOutageTest, AConnectionIdleThroughARestartIsNotHandedOutDead) {
    PrivatePostgresCluster cluster;
    std::string reason;
    if (!cluster.Running(reason)) GTEST_SKIP() << reason;
    std::string error;
    std::unique_ptr<PostgresStorage> storage = PostgresStorage::Open(cluster.Uri(), error);
    ASSERT_NE(storage, nullptr) << error;
    ASSERT_EQ(storage->SetTitleData("Version", "25"), StorageStatus::Ok);
    ASSERT_TRUE(storage->GetTitleData().ok());  // leaves one reader idle in the pool

    ASSERT_TRUE(cluster.Down());
    ASSERT_TRUE(cluster.Up());

    StorageResult<std::map<std::string, std::string>> read = storage->GetTitleData();
    ASSERT_TRUE(read.ok()) << "the first read after the restart";
    EXPECT_EQ(read.value->at("Version"), "25");
    EXPECT_EQ(storage->SetTitleData("Version", "26"), StorageStatus::Ok) << "the first write after the restart";
}

TEST(PostgresOutageTest, SavesAnswerUnavailableWhileTheDatabaseIsDownAndLandAgainOnceItIsBack) {
    PrivatePostgresCluster cluster;
    std::string reason;
    if (!cluster.Running(reason)) GTEST_SKIP() << reason;
    ServerProcess server({"serve", "--listen", "127.0.0.1:0", "--db", cluster.Uri(), "--argon2-ops", "1",
                          "--argon2-mem-kib", "8", "--no-rate-limits"});
    std::optional<std::string> url = server.ReadLine(std::chrono::seconds(30));
    ASSERT_TRUE(url.has_value());
    httplib::Client client(*url);
    client.set_read_timeout(std::chrono::seconds(30));

    std::vector<std::string> tokens;
    for (int i = 0; i < kPlayers; ++i) {
        httplib::Result login = Login(client, "outage-player-" + std::to_string(i));
        ASSERT_TRUE(login);
        ASSERT_EQ(login->status, 200) << login->body;
        tokens.push_back(json::parse(login->body)["data"]["sessionToken"]);
    }
    std::vector<std::unique_ptr<SavingPlayer>> players;
    for (const std::string& token : tokens) players.push_back(std::make_unique<SavingPlayer>(*url, token));
    ASSERT_TRUE(WaitFor([&] { return AllPlayers(players, [](const SavingPlayer& p) { return p.Acknowledged() >= 3; }); }));

    ASSERT_TRUE(cluster.Down());
    std::vector<int> unavailableBefore;
    for (const auto& player : players) unavailableBefore.push_back(player->Unavailable());
    EXPECT_TRUE(WaitFor([&] {
        for (int i = 0; i < kPlayers; ++i) {
            if (players[i]->Unavailable() < unavailableBefore[i] + 2) return false;
        }
        return true;
    })) << "saves while the database is down answer ServiceUnavailable";
    httplib::Result health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    for (const std::string& customId : {std::string("outage-player-0"), std::string("outage-newcomer")}) {
        httplib::Result login = Login(client, customId);
        ASSERT_TRUE(login) << customId;
        EXPECT_EQ(login->status, 503) << customId;
        EXPECT_EQ(ErrorCode(login), "ServiceUnavailable") << customId;
    }

    // Nothing acknowledged before the outage is lost.
    for (const auto& player : players) player->Pause(true);
    ASSERT_TRUE(WaitFor([&] { return AllPlayers(players, [](const SavingPlayer& p) { return p.Idle(); }); }));
    ASSERT_TRUE(cluster.Up());
    EXPECT_TRUE(WaitFor([&] {
        httplib::Result answer = client.Get("/health");
        return answer && answer->status == 200;
    })) << "the server reconnects by itself";
    for (int i = 0; i < kPlayers; ++i) {
        const int stored = StoredSave(client, tokens[i]);
        EXPECT_GE(stored, players[i]->Acknowledged()) << "player " << i;
        EXPECT_LE(stored, players[i]->Acknowledged() + 1) << "player " << i;
    }

    std::vector<int> acknowledgedBefore;
    for (const auto& player : players) {
        acknowledgedBefore.push_back(player->Acknowledged());
        player->Pause(false);
    }
    EXPECT_TRUE(WaitFor([&] {
        for (int i = 0; i < kPlayers; ++i) {
            if (players[i]->Acknowledged() < acknowledgedBefore[i] + 3) return false;
        }
        return true;
    })) << "saves land again once the database is back";
    EXPECT_TRUE(WaitFor([&] {
        httplib::Result login = Login(client, "outage-newcomer");
        return login && login->status == 200;
    }));
    for (int i = 0; i < kPlayers; ++i) {
        players[i]->Stop();
        EXPECT_EQ(players[i]->Unexpected(), 0) << "player " << i << ": an answer neither 200 nor 503";
        const int stored = StoredSave(client, tokens[i]);
        EXPECT_GE(stored, players[i]->Acknowledged()) << "player " << i;
        EXPECT_LE(stored, players[i]->Acknowledged() + 1) << "player " << i;
    }

    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(std::chrono::seconds(30)), 0);
}

}  // namespace
}  // namespace propwash::server
