/*
 * Runs the account routes end to end: each test starts a real HTTP server over a SQLite file in a
 * temporary directory, posts JSON through an httplib client and checks status codes and bodies. A
 * successful reply carries its result under "data", a refusal its code and message under "error".
 * The fixture builds storage, service, API and client in that order, since each step needs the one
 * before. Within a test the requests form a chain: a session token or device credential taken from
 * one reply is sent in a later one, so their order matters.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "server/core/BackendService.h"
#include "server/http/HttpApi.h"
#include "server/storage/SqliteStorage.h"
#include "tests/server/ManualClock.h"
#include "tests/server/ServiceTestBed.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using nlohmann::json;
using propwash::testing::TemporaryDirectory;
using testing::ManualClock;
using testing::ServiceTestBed;

// The routes of device credentials, log-out, deletion and export as the game calls them over HTTP.
class AccountRoutesTest : public ::testing::Test {
protected:
    // A failed ASSERT returns from SetUp at once, so later steps never use something that was not
    // built; gtest then skips the test body.
    void SetUp() override {
        ServiceConfig config = ServiceTestBed::FastConfig(_clock);
        std::string error;
        auto storage = SqliteStorage::Open(_directory.File("routes.db"), error);
        ASSERT_NE(storage, nullptr) << error;
        _service = std::make_unique<BackendService>(std::move(storage), std::move(config));
        HttpApiOptions options;
        options.host = "127.0.0.1";
        // Port 0 lets the operating system pick a free port, so parallel runs do not collide. The
        // client takes the real number from Port(), which is why it is built last.
        options.port = 0;
        options.threads = 4;
        _api = std::make_unique<HttpApi>(options);
        ASSERT_TRUE(_api->Bind(error)) << error;
        ASSERT_TRUE(_api->Start(*_service));
        _client = std::make_unique<httplib::Client>("127.0.0.1", _api->Port());
        _client->set_read_timeout(10, 0);
    }

    struct Reply {
        // Stays 0 when no HTTP response arrived. No real status is 0, so a lost connection fails
        // the status checks.
        int status = 0;
        json body;
    };

    // Sends the body exactly as given, so a test can post an empty one. An empty token leaves out
    // the Authorization header, which makes the request of a client that is not logged in.
    Reply Post(const std::string& path, const std::string& body, const std::string& token = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        httplib::Result result = _client->Post(path.c_str(), headers, body, "application/json");
        if (!result) return Reply{};
        // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
        // a throw, so the status can still be checked.
        return Reply{result->status, json::parse(result->body, nullptr, false)};
    }
    // Callers must pass a json or a std::string: a bare "" converts equally well to both and would
    // make the call ambiguous.
    Reply Post(const std::string& path, const json& body, const std::string& token = "") {
        return Post(path, body.dump(), token);
    }

    // The order of these members matters. They are destroyed in reverse, so the client and the API
    // go before the service they use, and the clock and the directory outlive the service that
    // holds the storage.
    TemporaryDirectory _directory;
    ManualClock _clock{ServiceTestBed::Start()};
    std::unique_ptr<BackendService> _service;
    std::unique_ptr<HttpApi> _api;
    std::unique_ptr<httplib::Client> _client;
};

TEST_F(AccountRoutesTest, ALoginAnswersADeviceCredentialThatLogsInUntilALogOutForgetsIt) {
    Reply registered = Post("/v1/register", json{{"email", "pilot@mail.ru"}, {"password", "пароль123"}});
    ASSERT_EQ(registered.status, 200);
    const json session = registered.body["data"];
    // A missing field gives an empty string here, so the size check reports it instead of a
    // conversion throwing.
    const std::string credential = session.value("deviceCredential", "");
    EXPECT_EQ(credential.size(), 64u);
    // The fields that were there stay as they were.
    for (const char* field : {"sessionToken", "playerId", "newlyCreated", "expiresAt"})
        EXPECT_TRUE(session.contains(field));
    Reply guest = Post("/v1/login/custom-id", json{{"customId", "device-1"}, {"createAccount", true}});
    EXPECT_FALSE(guest.body["data"].contains("deviceCredential"));

    Reply device = Post("/v1/login/device", json{{"deviceCredential", credential}});
    ASSERT_EQ(device.status, 200) << device.body.dump();
    EXPECT_EQ(device.body["data"]["playerId"], session["playerId"]);
    EXPECT_FALSE(device.body["data"].contains("deviceCredential"));
    const std::string token = device.body["data"]["sessionToken"];

    // A plain log-out (an empty body too) keeps the device's credential.
    ASSERT_EQ(Post("/v1/logout", std::string(), session["sessionToken"]).status, 200);
    EXPECT_EQ(Post("/v1/login/device", json{{"deviceCredential", credential}}).status, 200);

    // The session used here is the one the device login opened; the registration's session has
    // already ended above. Naming the credential in the body is what revokes it along with the
    // session.
    ASSERT_EQ(Post("/v1/logout", json{{"deviceCredential", credential}}, token).status, 200);
    EXPECT_EQ(Post("/v1/title-data", json::object(), token).status, 401);
    Reply refused = Post("/v1/login/device", json{{"deviceCredential", credential}});
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.body["error"], json({{"code", "InvalidDeviceCredential"},
                                           {"message", "Вход на этом устройстве больше не действует, войдите снова"}}));
    // A body without the expected field is refused for its shape, a different code from that of a
    // credential that no longer works.
    EXPECT_EQ(Post("/v1/login/device", json{{"credential", credential}}).body["error"]["code"], "InvalidRequest");
}

TEST_F(AccountRoutesTest, ExportThenDeleteWithThePassword) {
    Reply registered = Post("/v1/register", json{{"email", "gone@mail.ru"}, {"password", "пароль123"}});
    const std::string token = registered.body["data"]["sessionToken"];
    ASSERT_EQ(Post("/v1/player-data/update", json{{"data", {{"Data", "{\"money\":5}"}}}}, token).status, 200);

    Reply exported = Post("/v1/account/export", json::object(), token);
    ASSERT_EQ(exported.status, 200);
    EXPECT_EQ(exported.body["data"]["account"]["email"], "gone@mail.ru");
    EXPECT_EQ(exported.body["data"]["entries"]["Data"]["value"], "{\"money\":5}");
    EXPECT_EQ(Post("/v1/account/export", json::object()).status, 401);

    // A refused deletion must leave the account and the session intact, as the same token is used
    // for the real deletion below.
    Reply wrong = Post("/v1/account/delete", json{{"password", "неверный1"}}, token);
    EXPECT_EQ(wrong.status, 403);
    EXPECT_EQ(wrong.body["error"], json({{"code", "WrongPassword"}, {"message", "Неверный пароль"}}));
    EXPECT_EQ(Post("/v1/account/delete", json{{"password", 5}}, token).body["error"]["code"], "InvalidRequest");
    ASSERT_EQ(Post("/v1/account/delete", json{{"password", "пароль123"}}, token).status, 200);
    EXPECT_EQ(Post("/v1/account/export", json::object(), token).status, 401);
    // A 200 here shows that the deletion also freed the email address.
    EXPECT_EQ(Post("/v1/register", json{{"email", "gone@mail.ru"}, {"password", "пароль123"}}).status, 200);
}

}  // namespace
}  // namespace propwash::server
