/*
 * Runs the game's in-process backend client against a database in a temporary directory, and
 * checks which client the factory picks for given options. Calls return before they are answered;
 * the handlers wait in the MainThreadQueue until the test drains it, so the helpers start a call,
 * drain, and return what the handler stored. The fixture creates the client on first use and can
 * drop it to imitate a restarted game on the same data. The queue and the game clock are shared by
 * the whole process and are reset between tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "online/embedded/BackendClients.h"
#include "online/HttpBackendClient.h"
#include "online/embedded/EmbeddedBackendClient.h"
#include "server/core/ServiceConfig.h"
#include "tests/online/BackendTestSupport.h"

namespace propwash::platform {
namespace {

using testing::DrainUntil;

// Waits for exactly one answer of a call and checks that it ran on this (the main) thread.
template <class Value>
struct Answer {
    // Both stay empty until a handler runs, and a call fills one of the two, so Done needs only to
    // look for either.
    std::optional<Value> value;
    std::optional<BackendError> error;
    // A default id belongs to no thread, so the comparison in Await fails as well when no handler
    // has run.
    std::thread::id thread;
    bool Done() const { return value.has_value() || error.has_value(); }
};

class EmbeddedBackendClientTest : public ::testing::Test {
protected:
    // Handlers hold references to locals of the test that made the call, so one left over from an
    // earlier test must not run in this one.
    void SetUp() override { MainThreadQueue::Instance().Clear(); }
    void TearDown() override {
        // The client goes before the queue is cleared, so an answer it posts while shutting down
        // is dropped too. The clock returns to system time because a time set by one test would
        // otherwise carry over to the next.
        _client.reset();
        Clock::UseSystemTime();
        MainThreadQueue::Instance().Clear();
    }

    BackendClientOptions Options() const {
        BackendClientOptions options;
        // Nothing here creates the "data" folder, so opening the client has to do it.
        options.dataDirectory = (_directory.Path() / "data").string();
        options.minimalPasswordHashing = true;
        return options;
    }
    // Created on first use, so a test can set the clock beforehand, and after Reopen the next call
    // opens a new client on the same directory.
    BackendClient& Client() {
        if (!_client) {
            std::string error;
            _client = BackendClients::Create(Options(), &error);
            EXPECT_TRUE(_client) << error;
        }
        return *_client;
    }
    // Only closes the client; the next Client() call does the opening.
    void Reopen() { _client.reset(); }

    template <class Value, class Start>
    Answer<Value> Await(Start start) {
        // The handlers write into this local by reference, which works because the function stays
        // here until one of them has run.
        Answer<Value> answer;
        start([&](const Value& value) {
            answer.value = value;
            answer.thread = std::this_thread::get_id();
        },
              [&](const BackendError& error) {
                  answer.error = error;
                  answer.thread = std::this_thread::get_id();
              });
        EXPECT_TRUE(DrainUntil([&] { return answer.Done(); }));
        // DrainUntil runs queued handlers on this thread. A handler called straight from a worker
        // thread would have stored another id and fail here.
        EXPECT_EQ(answer.thread, std::this_thread::get_id());
        return answer;
    }
    Answer<bool> AwaitDone(const std::function<void(BackendClient::DoneHandler, BackendClient::ErrorHandler)>& start) {
        // A call that succeeds without a value is reported as true, so it can share Await with the
        // calls that return one.
        return Await<bool>([&](auto onValue, auto onError) { start([onValue] { onValue(true); }, onError); });
    }
    Answer<LoginResult> Register(const std::string& email, const std::string& password) {
        return Await<LoginResult>([&](auto ok, auto fail) { Client().RegisterWithEmail(email, password, ok, fail); });
    }
    Answer<LoginResult> Login(const std::string& email, const std::string& password) {
        return Await<LoginResult>([&](auto ok, auto fail) { Client().LoginWithEmail(email, password, ok, fail); });
    }
    Answer<std::map<std::string, PlayerDataEntry>> PlayerData() {
        return Await<std::map<std::string, PlayerDataEntry>>(
            [&](auto ok, auto fail) { Client().GetPlayerData(ok, fail); });
    }
    Answer<bool> Update(const std::string& entry, const std::string& value) {
        return AwaitDone([&](auto ok, auto fail) { Client().UpdatePlayerData({{entry, value}}, ok, fail); });
    }

    testing::TemporaryDirectory _directory;
    std::unique_ptr<BackendClient> _client;
};

TEST_F(EmbeddedBackendClientTest, EveryCallWorksAgainstTheLocalDatabase) {
    // The clock stands still at this time, which is why the "CheckDate" answer below can be
    // compared down to the millisecond.
    Clock::Set(DateTime(2026, 12, 23, 3, 48, 28, 0, DateTimeKind::Utc));

    auto registered = Register("pilot@example.com", "secret123");
    // The message reads error only when the value is missing, and then the error is the part that
    // is set.
    ASSERT_TRUE(registered.value) << registered.error->message;
    EXPECT_TRUE(registered.value->newlyCreated);
    EXPECT_TRUE(std::filesystem::exists(_directory.Path() / "data" / "backend.sqlite"));

    auto titleData = Await<std::map<std::string, std::string>>(
        [&](auto ok, auto fail) { Client().GetTitleData(ok, fail); });
    ASSERT_TRUE(titleData.value);
    EXPECT_EQ(titleData.value->at("Version"), "24");

    // "CheckDate" reads the game's clock, not the system's.
    auto checkDate = Await<nlohmann::json>([&](auto ok, auto fail) { Client().ExecuteFunction("CheckDate", ok, fail); });
    ASSERT_TRUE(checkDate.value);
    EXPECT_EQ(*checkDate.value, "2026-12-23T03:48:28.000Z");
    auto unknown = Await<nlohmann::json>([&](auto ok, auto fail) { Client().ExecuteFunction("Nope", ok, fail); });
    ASSERT_TRUE(unknown.error);
    EXPECT_EQ(unknown.error->code, "UnknownFunction");

    EXPECT_TRUE(Update("Data", R"({"money":5})").value);
    EXPECT_TRUE(Update("YesterdayData", R"({"money":4})").value);
    auto entries = PlayerData();
    ASSERT_TRUE(entries.value);
    EXPECT_EQ(entries.value->at("Data").value, R"({"money":5})");
    EXPECT_EQ(entries.value->at("YesterdayData").value, R"({"money":4})");
    EXPECT_FALSE(entries.value->at("Data").lastUpdated.empty());

    // The recovery mail is accepted for the client's own title id and refused for another one,
    // even though the address is registered.
    auto recovery = AwaitDone([&](auto ok, auto fail) {
        Client().SendAccountRecoveryEmail("pilot@example.com", Client().TitleId(), ok, fail);
    });
    EXPECT_TRUE(recovery.value);
    auto wrongTitle = AwaitDone(
        [&](auto ok, auto fail) { Client().SendAccountRecoveryEmail("pilot@example.com", "ZZZZZ", ok, fail); });
    ASSERT_TRUE(wrongTitle.error);
    EXPECT_EQ(wrongTitle.error->code, "InvalidTitleId");

    // The address decides, not the password: a second registration fails, and the first password
    // still logs in after the reopening below.
    auto registeredAgain = Register("pilot@example.com", "other-password");
    ASSERT_TRUE(registeredAgain.error);
    EXPECT_EQ(registeredAgain.error->message, "Этот адрес электронной почты уже зарегистрирован");
    auto wrongPassword = Login("pilot@example.com", "not-the-password");
    ASSERT_TRUE(wrongPassword.error);
    EXPECT_EQ(wrongPassword.error->message, "Неверный адрес электронной почты или пароль");

    // The first login with a device id creates a player and the second finds it again:
    // newlyCreated goes from true to false while the player id stays the same.
    auto guest = Await<LoginResult>(
        [&](auto ok, auto fail) { Client().LoginWithCustomId("device-0001", true, ok, fail); });
    ASSERT_TRUE(guest.value);
    EXPECT_TRUE(guest.value->newlyCreated);
    auto guestAgain = Await<LoginResult>(
        [&](auto ok, auto fail) { Client().LoginWithCustomId("device-0001", true, ok, fail); });
    ASSERT_TRUE(guestAgain.value);
    EXPECT_FALSE(guestAgain.value->newlyCreated);
    EXPECT_EQ(guestAgain.value->playerId, guest.value->playerId);
    EXPECT_NE(guest.value->playerId, registered.value->playerId);

    // The data outlives the client: a restarted game logs in again and finds it.
    Reopen();
    // The new client has no session yet, so it must log in before it can read the player's data.
    auto login = Login("pilot@example.com", "secret123");
    ASSERT_TRUE(login.value);
    EXPECT_FALSE(login.value->newlyCreated);
    auto reread = PlayerData();
    ASSERT_TRUE(reread.value);
    EXPECT_EQ(reread.value->at("Data").value, R"({"money":5})");
}

TEST_F(EmbeddedBackendClientTest, NothingAnswersOnTheCallersThread) {
    bool answered = false;
    Client().LoginWithCustomId("device-0002", true, [&](const LoginResult&) { answered = true; },
                               [&](const BackendError&) { answered = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The loop only looks whether an answer has been queued. Draining here would run the handler
    // and spoil the check that follows.
    while (MainThreadQueue::Instance().Empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The answer is in the queue by now, or the ten seconds are over, but no handler may have run
    // because nothing has drained the queue.
    EXPECT_FALSE(answered);
    ASSERT_TRUE(DrainUntil([&] { return answered; }));
    EXPECT_TRUE(Client().IsReachable());
}

TEST_F(EmbeddedBackendClientTest, ABurstOfUpdatesOfOneEntryEndsWithTheLastValueAndAnswersEveryCall) {
    ASSERT_TRUE(Register("pilot@example.com", "secret123").value);
    constexpr int burst = 25;
    std::vector<int> answered;
    std::vector<std::string> errors;
    for (int i = 1; i <= burst; ++i) {
        // The number is copied into the handler because the loop has moved on when it runs.
        // Updates of one entry may replace each other while they wait, yet each call must still be
        // answered, in call order.
        Client().UpdatePlayerData({{"Data", R"({"save":)" + std::to_string(i) + "}"}},
                                  [&answered, i] { answered.push_back(i); },
                                  [&errors](const BackendError& e) { errors.push_back(e.message); });
    }
    // An answer lands in one list or the other, so the sum reaches 25 only when no call was left
    // out.
    ASSERT_TRUE(DrainUntil([&] { return answered.size() + errors.size() == burst; }));
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::vector<int> inCallOrder(burst);
    for (int i = 0; i < burst; ++i) inCallOrder[static_cast<std::size_t>(i)] = i + 1;
    EXPECT_EQ(answered, inCallOrder);
    auto entries = PlayerData();
    ASSERT_TRUE(entries.value);
    EXPECT_EQ(entries.value->at("Data").value, R"({"save":25})");
}

TEST_F(EmbeddedBackendClientTest, CheckDateFollowsTheGameClockWhenItMoves) {
    ASSERT_TRUE(Register("pilot@example.com", "secret123").value);
    Clock::Set(DateTime(2030, 1, 2, 10, 0, 0, 0, DateTimeKind::Utc));
    Clock::Advance(90.5);
    auto checkDate = Await<nlohmann::json>([&](auto ok, auto fail) { Client().ExecuteFunction("CheckDate", ok, fail); });
    ASSERT_TRUE(checkDate.value);
    // 10:00:00 moved on by 90.5 seconds gives 10:01:30.500.
    EXPECT_EQ(*checkDate.value, "2030-01-02T10:01:30.500Z");
}

// One row of options and the kind of client they must lead to; Refused means no client and an
// error text.
struct FactoryCase {
    std::string name;
    std::string serverUrl;
    bool forceEmbedded;
    std::string dataDirectory;
    std::string titleId;
    enum { Embedded, Http, Refused } expected;
};

TEST(BackendClientsTest, TheGameAndTheServerShareTheDefaultTitleId) {
    EXPECT_EQ(BackendClientOptions().titleId, server::ServiceConfig().titleId);
    EXPECT_TRUE(BackendClientOptions::IsValidTitleId(BackendClientOptions::DefaultTitleId));
}

TEST(BackendClientsTest, PicksTheClientTheOptionsAskFor) {
    testing::TemporaryDirectory directory;
    const std::string data = directory.Path().string();
    // A server url picks HTTP unless embedded is forced. Plain http is accepted for this machine
    // only, and the embedded client needs a data directory while the HTTP one does not. "7A1F" has
    // four characters, and "7A 1F" has five but one is a blank, so both are refused.
    const std::vector<FactoryCase> cases{
        {"default is embedded", "", false, data, "7A1F3", FactoryCase::Embedded},
        {"--server picks http", "http://127.0.0.1:8080", false, data, "7A1F3", FactoryCase::Http},
        {"--embedded wins over a url", "http://127.0.0.1:8080", true, data, "7A1F3", FactoryCase::Embedded},
        {"https to a remote host", "https://backend.example.com", false, "", "7A1F3", FactoryCase::Http},
        {"plain http to a remote host", "http://backend.example.com", false, data, "7A1F3", FactoryCase::Refused},
        {"embedded without a data directory", "", false, "", "7A1F3", FactoryCase::Refused},
        {"title id too short", "", false, data, "7A1F", FactoryCase::Refused},
        {"title id with a blank", "", false, data, "7A 1F", FactoryCase::Refused},
    };
    for (const auto& c : cases) {
        BackendClientOptions options;
        options.serverUrl = c.serverUrl;
        options.forceEmbedded = c.forceEmbedded;
        options.dataDirectory = c.dataDirectory;
        options.titleId = c.titleId;
        options.minimalPasswordHashing = true;
        std::string error;
        // The client is destroyed at the end of each round, so the embedded cases can use the same
        // directory one after the other.
        auto client = BackendClients::Create(options, &error);
        switch (c.expected) {
            case FactoryCase::Embedded:
                // Casting a null pointer gives null, so a wrongly refused client fails here too
                // and the message shows why.
                EXPECT_TRUE(dynamic_cast<EmbeddedBackendClient*>(client.get())) << c.name << ": " << error;
                break;
            case FactoryCase::Http:
                EXPECT_TRUE(dynamic_cast<HttpBackendClient*>(client.get())) << c.name << ": " << error;
                break;
            case FactoryCase::Refused:
                EXPECT_FALSE(client) << c.name;
                EXPECT_FALSE(error.empty()) << c.name;
                break;
        }
        if (client) {
            EXPECT_EQ(client->TitleId(), c.titleId) << c.name;
        }
    }
}

}  // namespace
}  // namespace propwash::platform
