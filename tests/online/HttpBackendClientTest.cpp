/*
 * Runs the HTTP client against a real local server and covers what happens between the two: calls
 * and their answers, session expiry, a burst of parallel updates, a server restart and password
 * recovery through the web page. The fixture starts a call, drains the main-thread queue until a
 * callback has stored a value or an error, and returns both. A login leaves its session in the
 * client, and the calls after it rely on that session until a logout, an expiry or a password
 * reset ends it.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <optional>
#include <regex>

#include "online/embedded/BackendClients.h"
#include "server/storage/SqliteStorage.h"
#include "tests/online/BackendTestSupport.h"
#include "tests/online/LocalServer.h"

namespace propwash::platform {
namespace {

using namespace std::chrono_literals;
using testing::DrainUntil;

class HttpBackendClientTest : public ::testing::Test {
protected:
    // The server is a member of the fixture, so it already exists here and its address can go into
    // the options.
    void SetUp() override {
        MainThreadQueue::Instance().Clear();
        BackendClientOptions options;
        options.serverUrl = _server.Url();
        std::string error;
        _client = BackendClients::Create(options, &error);
        ASSERT_TRUE(_client) << error;
    }
    void TearDown() override {
        // The client ends while its server is still alive. Clearing the queue afterwards drops
        // whatever the client posted on its way out.
        _client.reset();
        MainThreadQueue::Instance().Clear();
    }

    // Returns the value first and the error second; after a timeout both are empty and a failure
    // has been recorded. The callbacks write to locals by reference, so they have to run during
    // the drain and not after the return.
    template <class Value, class Start>
    std::pair<std::optional<Value>, std::optional<BackendError>> Await(Start start) {
        std::optional<Value> value;
        std::optional<BackendError> error;
        start([&](const Value& v) { value = v; }, [&](const BackendError& e) { error = e; });
        EXPECT_TRUE(DrainUntil([&] { return value || error; }));
        return {value, error};
    }
    // For calls that succeed without a result. Success is passed on as a bool so that Await
    // notices it, and an empty return means that the call went through.
    std::optional<BackendError> AwaitDone(const std::function<void(BackendClient::DoneHandler,
                                                                   BackendClient::ErrorHandler)>& start) {
        return Await<bool>([&](auto ok, auto fail) { start([ok] { ok(true); }, fail); }).second;
    }

    // The order of these members matters: the server is constructed from the directory's path, and
    // destruction in reverse order ends the client first, then the server, then the files.
    testing::TemporaryDirectory _directory;
    testing::LocalServer _server{_directory.Path(), /*keepAliveTimeoutSeconds=*/1};
    std::unique_ptr<BackendClient> _client;
};

// One walk through the client's calls, where each step builds on the session left by the one
// before. It starts and ends without a session to show the same refusal on both sides of the
// logins.
TEST_F(HttpBackendClientTest, EveryCallReachesTheServerAndComesBackOnTheMainThread) {
    auto notYet = Await<std::map<std::string, std::string>>([&](auto ok, auto fail) { _client->GetTitleData(ok, fail); });
    ASSERT_TRUE(notYet.second);
    EXPECT_EQ(notYet.second->message, "Not logged in");

    auto registered = Await<LoginResult>(
        [&](auto ok, auto fail) { _client->RegisterWithEmail("pilot@example.com", "secret123", ok, fail); });
    ASSERT_TRUE(registered.first) << registered.second->message;
    EXPECT_TRUE(registered.first->newlyCreated);

    auto titleData = Await<std::map<std::string, std::string>>([&](auto ok, auto fail) { _client->GetTitleData(ok, fail); });
    ASSERT_TRUE(titleData.first) << titleData.second->message;
    EXPECT_EQ(titleData.first->at("Version"), "24");

    auto checkDate = Await<nlohmann::json>([&](auto ok, auto fail) { _client->ExecuteFunction("CheckDate", ok, fail); });
    ASSERT_TRUE(checkDate.first) << checkDate.second->message;
    EXPECT_EQ(*checkDate.first, "2026-12-24T03:48:28.123Z");

    EXPECT_FALSE(AwaitDone([&](auto ok, auto fail) { _client->UpdatePlayerData({{"Data", "{\"money\":7}"}}, ok, fail); }));
    auto entries = Await<std::map<std::string, PlayerDataEntry>>([&](auto ok, auto fail) { _client->GetPlayerData(ok, fail); });
    ASSERT_TRUE(entries.first);
    EXPECT_EQ(entries.first->at("Data").value, "{\"money\":7}");
    EXPECT_EQ(entries.first->at("Data").lastUpdated.back(), 'Z');

    // Success here means that the request was accepted. What reaches the outbox is checked in the
    // recovery test further down.
    EXPECT_FALSE(AwaitDone([&](auto ok, auto fail) {
        _client->SendAccountRecoveryEmail("pilot@example.com", _client->TitleId(), ok, fail);
    }));

    auto wrongPassword = Await<LoginResult>(
        [&](auto ok, auto fail) { _client->LoginWithEmail("pilot@example.com", "wrong-one", ok, fail); });
    ASSERT_TRUE(wrongPassword.second);
    EXPECT_EQ(wrongPassword.second->message, "Неверный адрес электронной почты или пароль");
    auto login = Await<LoginResult>(
        [&](auto ok, auto fail) { _client->LoginWithEmail("pilot@example.com", "secret123", ok, fail); });
    ASSERT_TRUE(login.first);
    EXPECT_EQ(login.first->playerId, registered.first->playerId);

    auto guest = Await<LoginResult>([&](auto ok, auto fail) { _client->LoginWithCustomId("device-0003", true, ok, fail); });
    ASSERT_TRUE(guest.first);
    EXPECT_TRUE(guest.first->newlyCreated);
    EXPECT_NE(guest.first->playerId, registered.first->playerId);

    _client->Logout();
    auto afterLogout = Await<std::map<std::string, PlayerDataEntry>>([&](auto ok, auto fail) { _client->GetPlayerData(ok, fail); });
    ASSERT_TRUE(afterLogout.second);
    EXPECT_EQ(afterLogout.second->message, "Not logged in");
    // A call refused for want of a session is not a transport failure, so the backend still counts
    // as reachable.
    EXPECT_TRUE(_client->IsReachable());
}

TEST_F(HttpBackendClientTest, AnExpiredSessionReadsAsNotLoggedIn) {
    ASSERT_TRUE(Await<LoginResult>([&](auto ok, auto fail) { _client->LoginWithCustomId("device-0004", true, ok, fail); })
                    .first);
    // Moves the server's time past the session's life without waiting. The client learns of the
    // expiry from the answer to its next call, and must then drop the session itself.
    _server.AdvanceRealTime(std::chrono::hours(25));
    auto expired = Await<nlohmann::json>([&](auto ok, auto fail) { _client->ExecuteFunction("CheckDate", ok, fail); });
    ASSERT_TRUE(expired.second);
    EXPECT_EQ(expired.second->message, "Not logged in");
    EXPECT_FALSE(_client->IsLoggedIn());
}

// Starts 40 updates without waiting for any answer, 20 for each of two entries. Even when several
// connections carry them, updates of one entry must not overtake each other, or an older value
// could end up stored last.
TEST_F(HttpBackendClientTest, ABurstOfUpdatesOverSeveralConnectionsKeepsTheLastValue) {
    ASSERT_TRUE(Await<LoginResult>([&](auto ok, auto fail) { _client->LoginWithCustomId("device-0005", true, ok, fail); })
                    .first);
    constexpr int burst = 20;
    std::vector<int> answered;
    std::size_t backups = 0;
    std::vector<std::string> errors;
    for (int i = 1; i <= burst; ++i) {
        // The number is captured by value because the loop has moved on by the time the callback
        // runs. The callbacks run on this thread inside DrainUntil, so the shared vectors and the
        // counter need no lock.
        _client->UpdatePlayerData({{"Data", std::to_string(i)}}, [&answered, i] { answered.push_back(i); },
                                  [&errors](const BackendError& e) { errors.push_back(e.message); });
        _client->UpdatePlayerData({{"YesterdayData", std::to_string(i)}}, [&backups] { ++backups; },
                                  [&errors](const BackendError& e) { errors.push_back(e.message); });
    }
    // Counts successes and errors together up to 2 * 20 = 40, so a failed update ends the wait as
    // well and is then reported with its message.
    ASSERT_TRUE(DrainUntil([&] { return answered.size() + backups + errors.size() == 2 * burst; }));
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Success callbacks must arrive in call order: answered[0] is 1 and answered[19] is 20. With
    // no errors and 40 answers in total, all 20 elements are there to be indexed.
    for (int i = 0; i < burst; ++i) EXPECT_EQ(answered[static_cast<std::size_t>(i)], i + 1);
    auto entries = Await<std::map<std::string, PlayerDataEntry>>([&](auto ok, auto fail) { _client->GetPlayerData(ok, fail); });
    ASSERT_TRUE(entries.first);
    EXPECT_EQ(entries.first->at("Data").value, "20");
    EXPECT_EQ(entries.first->at("YesterdayData").value, "20");
}

// The update before the restart gives the client a connection to lose and leaves a value to look
// for afterwards.
TEST_F(HttpBackendClientTest, ARestartedServerIsReachedAgainWithTheSameSession) {
    ASSERT_TRUE(Await<LoginResult>([&](auto ok, auto fail) { _client->LoginWithCustomId("device-0006", true, ok, fail); })
                    .first);
    ASSERT_FALSE(AwaitDone([&](auto ok, auto fail) { _client->UpdatePlayerData({{"Data", "before"}}, ok, fail); }));
    // The restart drops the client's kept-alive connections; the next calls open new ones.
    _server.Restart();
    // No login comes between the restart and this read, so its success shows that the client
    // connected again and that the server still knew the session.
    auto entries = Await<std::map<std::string, PlayerDataEntry>>([&](auto ok, auto fail) { _client->GetPlayerData(ok, fail); });
    ASSERT_TRUE(entries.first) << entries.second->message;
    EXPECT_EQ(entries.first->at("Data").value, "before");
    EXPECT_FALSE(AwaitDone([&](auto ok, auto fail) { _client->UpdatePlayerData({{"Data", "after"}}, ok, fail); }));
    EXPECT_TRUE(_client->IsReachable());
}

// Follows a forgotten password from the request in the game, over the mailed link and the web
// form, back to a login in the game.
TEST_F(HttpBackendClientTest, RecoveryThroughTheOutboxAndThePageEndsTheGamesSession) {
    ASSERT_TRUE(Await<LoginResult>(
                    [&](auto ok, auto fail) { _client->RegisterWithEmail("forgot@example.com", "old-secret", ok, fail); })
                    .first);
    // Read again at the end: the reset has to replace the password and leave the saved data alone.
    ASSERT_FALSE(AwaitDone([&](auto ok, auto fail) { _client->UpdatePlayerData({{"Data", "progress"}}, ok, fail); }));
    ASSERT_FALSE(AwaitDone([&](auto ok, auto fail) {
        _client->SendAccountRecoveryEmail("forgot@example.com", _client->TitleId(), ok, fail);
    }));

    // The mail relay's view: one message with the link; the player opens it and sets a password.
    _server.FinishQueuedWork();
    std::string error;
    // The mail is written apart from the request that asked for it, so without finishing the
    // queued work first the outbox might still be empty.
    auto outbox = server::SqliteStorage::Open(_server.DatabasePath(), error)->ListOutbox();
    ASSERT_TRUE(outbox.ok()) << error;
    ASSERT_EQ(outbox.value->size(), 1u);
    EXPECT_EQ(outbox.value->at(0).recipient, "forgot@example.com");
    // Holds iterators into the message body, so the outbox has to live as long as the matches are
    // used. Group 1 is the server's address and group 2 the token of 64 hexadecimal digits.
    std::smatch link;
    ASSERT_TRUE(std::regex_search(outbox.value->at(0).body, link, std::regex(R"((http://[^/\s]+)/recover\?token=([0-9a-f]{64}))")));
    // The mailed link must lead to the very address the client talks to, or the page could not be
    // opened from it.
    EXPECT_EQ(link[1].str(), _server.Url());
    httplib::Client browser(_server.Url());
    httplib::Result form = browser.Get(("/recover?token=" + link[2].str()).c_str());
    // A result without a response converts to false, so this check has to come before the status
    // is read.
    ASSERT_TRUE(form);
    ASSERT_EQ(form->status, 200);
    // httplib sends the parameters as a URL-encoded form, the way a browser submits the page. The
    // token goes along with the new password because this connection has no session of the game.
    httplib::Result done =
        browser.Post("/recover", httplib::Params{{"token", link[2]}, {"password", "new-secret"}, {"confirm", "new-secret"}});
    ASSERT_TRUE(done);
    ASSERT_EQ(done->status, 200);

    // The game's session ended with the reset: its next call says so and the client forgets it.
    auto afterReset = Await<std::map<std::string, PlayerDataEntry>>([&](auto ok, auto fail) { _client->GetPlayerData(ok, fail); });
    ASSERT_TRUE(afterReset.second);
    EXPECT_EQ(afterReset.second->message, "Not logged in");
    EXPECT_FALSE(_client->IsLoggedIn());
    // The old password gets the same text as any wrong one.
    auto oldPassword = Await<LoginResult>(
        [&](auto ok, auto fail) { _client->LoginWithEmail("forgot@example.com", "old-secret", ok, fail); });
    ASSERT_TRUE(oldPassword.second);
    EXPECT_EQ(oldPassword.second->message, "Неверный адрес электронной почты или пароль");
    ASSERT_TRUE(Await<LoginResult>(
                    [&](auto ok, auto fail) { _client->LoginWithEmail("forgot@example.com", "new-secret", ok, fail); })
                    .first);
    auto entries = Await<std::map<std::string, PlayerDataEntry>>([&](auto ok, auto fail) { _client->GetPlayerData(ok, fail); });
    ASSERT_TRUE(entries.first);
    EXPECT_EQ(entries.first->at("Data").value, "progress");
}

}  // namespace
}  // namespace propwash::platform
