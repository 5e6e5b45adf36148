#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/server/ServerProcess.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using nlohmann::json;
using testing::ServerProcess;
using propwash::testing::TemporaryDirectory;
using namespace std::chrono_literals;

// A 10 KB save of one player whose every byte depends on the player and the save's number, so a
// torn or mixed-up value cannot pass for a real one.
std::string Record(int player, int save) {
    std::string record = "{\"player\":" + std::to_string(player) + ",\"save\":" + std::to_string(save) + ",\"fill\":\"";
    for (int i = 0; record.size() < 10 * 1024 - 2; ++i) record += static_cast<char>('a' + (player * 7 + save * 13 + i) % 26);
    return record + "\"}";
}

std::unique_ptr<ServerProcess> StartServer(const std::string& db, std::string& url) {
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{
        "serve", "--listen", "127.0.0.1:0", "--db", db, "--no-rate-limits", "--argon2-ops", "1", "--argon2-mem-kib", "8"});
    url = server->ReadLine(10s).value_or("");
    return server;
}

std::unique_ptr<httplib::Client> Connect(const std::string& url) {
    auto client = std::make_unique<httplib::Client>(url);
    client->set_tcp_nodelay(true);
    client->set_keep_alive(true);
    client->set_read_timeout(5, 0);
    return client;
}

std::string GuestToken(httplib::Client& client, int player) {
    const json body = {{"customId", "crash-device-" + std::to_string(player)}, {"createAccount", true}};
    httplib::Result answer = client.Post("/v1/login/custom-id", body.dump(), "application/json");
    if (!answer || answer->status != 200) return {};
    return json::parse(answer->body)["data"]["sessionToken"];
}

// One simulated player saving as fast as the server answers: every update writes "Data" and its
// backup with the same save number; `acknowledged` is the last number the server answered 200 for.
struct Saver {
    int player = 0;
    std::string token;
    std::atomic<int> acknowledged{0};
    std::thread thread;

    void Run(const std::string& url, const std::atomic<bool>& stop) {
        auto client = Connect(url);
        const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
        for (int save = acknowledged + 1; !stop; ++save) {
            const json body = {{"data", {{"Data", Record(player, save)}, {"Backup", Record(player, save)}}}};
            httplib::Result answer = client->Post("/v1/player-data/update", headers, body.dump(), "application/json");
            if (!answer) return;  // the server is gone; this save's fate is unknown
            if (answer->status != 200) return;
            acknowledged = save;
        }
    }
};

TEST(ServerCrashTest, EverySaveAnsweredBeforeSigkillIsThereIntactAfterARestart) {
    TemporaryDirectory directory;
    const std::string db = directory.File("crash.db");
    std::string url;
    std::unique_ptr<ServerProcess> server = StartServer(db, url);
    ASSERT_FALSE(url.empty());

    constexpr int kPlayers = 8;
    std::vector<std::unique_ptr<Saver>> savers;
    for (int player = 0; player < kPlayers; ++player) {
        auto saver = std::make_unique<Saver>();
        saver->player = player;
        auto client = Connect(url);
        saver->token = GuestToken(*client, player);
        ASSERT_FALSE(saver->token.empty()) << player;
        savers.push_back(std::move(saver));
    }
    std::atomic<bool> stop{false};
    for (auto& saver : savers) saver->thread = std::thread([&, raw = saver.get()] { raw->Run(url, stop); });

    // Kill while every player has saves behind it and one more under way.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    auto allSaved = [&] {
        for (auto& saver : savers) {
            if (saver->acknowledged < 20) return false;
        }
        return true;
    };
    while (!allSaved() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    server->Signal(SIGKILL);
    server->Wait(5s);
    stop = true;
    for (auto& saver : savers) saver->thread.join();

    server = StartServer(db, url);
    ASSERT_FALSE(url.empty());
    auto client = Connect(url);
    for (auto& saver : savers) {
        const int acknowledged = saver->acknowledged;
        ASSERT_GT(acknowledged, 0) << "player " << saver->player;
        // Sessions survive the restart too.
        httplib::Result answer = client->Post("/v1/player-data/get", {{"Authorization", "Bearer " + saver->token}},
                                              "{}", "application/json");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body.substr(0, 200);
        const json entries = json::parse(answer->body, nullptr, false)["data"]["entries"];
        auto valueOf = [&entries](const char* name) {
            return entries.contains(name) ? entries[name].value("value", std::string()) : std::string("(missing)");
        };
        const std::string data = valueOf("Data");
        // The last answered save, or the one under way when the server died (committed, unanswered).
        const bool lastAnswered = data == Record(saver->player, acknowledged);
        const bool underWay = data == Record(saver->player, acknowledged + 1);
        EXPECT_TRUE(lastAnswered || underWay) << "player " << saver->player << " answered save " << acknowledged
                                              << ", found " << data.substr(0, 40);
        EXPECT_EQ(valueOf("Backup"), data) << "an update's entries are written together or not at all";
    }
    // The restarted server goes on taking saves.
    httplib::Result again = client->Post("/v1/player-data/update", {{"Authorization", "Bearer " + savers[0]->token}},
                                         json{{"data", {{"Data", "after the restart"}}}}.dump(), "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
}

}  // namespace
}  // namespace propwash::server
