/*
 * Runs the real client against the real server API over loopback HTTP in one process, so both ends
 * of the protocol are tested together. Replies come back through MainThreadQueue: a test starts a
 * call, and Await drains the queue on the test's own thread until one of the two handlers has run.
 * Each test has its own directory, database, server and client, built in that order and taken down
 * in reverse. The queue is shared by the whole process, so it is cleared before and after each
 * test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "backend_client/BackendTestSupport.h"
#include "core/BackendService.h"
#include "http/HttpApi.h"
#include "platform/BackendClients.h"
#include "storage/SqliteStorage.h"

namespace propwash::platform {
namespace {

using namespace std::chrono_literals;
using testing::DrainUntil;

// propwash-server's HTTP API in this process, on 127.0.0.1 with an OS-chosen port, over a fresh database.
class LocalServer {
public:
    explicit LocalServer(const std::filesystem::path& directory) {
        std::string error;
        // A failed opening gives a null storage and puts the reason into error, which the next
        // line prints.
        auto storage = server::SqliteStorage::Open((directory / "server.sqlite").string(), error);
        EXPECT_TRUE(storage) << error;
        server::ServiceConfig config;
        // The lowest hashing cost keeps registering and logging in quick; the tests do not depend
        // on the strength of the hash.
        config.passwordHashCost = server::PasswordHashCost::Minimum();
        // A clock that stands still, so that dates can be compared exactly: 1798084108123 ms after
        // the Unix epoch is 2026-12-24T03:48:28.123Z, the answer CheckDate must give below.
        config.serviceClock = [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1798084108123)); };
        // The second clock runs on with real time plus an offset the test can raise. It reads the
        // offset through this object, which therefore has to stay at its address while the service
        // lives.
        config.realClock = [this] { return std::chrono::system_clock::now() + std::chrono::seconds(_realClockOffset.load()); };
        _service = std::make_unique<server::BackendService>(std::move(storage), config);
        server::HttpApiOptions options;
        options.host = "127.0.0.1";
        // Port 0 lets the system pick a free one, so test runs side by side do not collide. The
        // address is known only after Bind, which is why the client's options are filled from Url
        // later.
        options.port = 0;
        // Several threads, so that requests arriving over different connections can really be
        // handled at the same time.
        options.threads = 8;
        options.logFailedRequests = false;
        _api = std::make_unique<server::HttpApi>(options);
        EXPECT_TRUE(_api->Bind(error)) << error;
        EXPECT_TRUE(_api->Start(*_service));
    }
    // Stops serving before any member goes away. The members then go in reverse order, the API
    // before the service it was started with.
    ~LocalServer() { _api->Stop(); }

    std::string Url() const { return _api->BaseUrl(); }
    // Moves the server's real time (session expiry) forward.
    void AdvanceRealTime(std::chrono::seconds by) { _realClockOffset += by.count(); }

private:
    // Atomic because the test's thread raises it while server threads may be reading the clock.
    // Declared first, so it outlives the service that reads it.
    std::atomic<long long> _realClockOffset{0};
    std::unique_ptr<server::BackendService> _service;
    std::unique_ptr<server::HttpApi> _api;
};

class HttpBackendClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes callbacks an earlier test may have left, which would otherwise run during this
        // test's first wait.
        MainThreadQueue::Instance().Clear();
        BackendClientOptions options;
        options.serverUrl = _server.Url();
        std::string error;
        _client = BackendClients::Create(options, &error);
        ASSERT_TRUE(_client) << error;
    }
    void TearDown() override {
        // The client goes first, so that callbacks it queued up to its end are cleared as well.
        _client.reset();
        MainThreadQueue::Instance().Clear();
    }

    // Turns a call with two callbacks into a plain return value: first is set on success, second
    // on failure. Value has to be named by the caller, since it cannot be deduced from the start
    // function.
    template <class Value, class Start>
    std::pair<std::optional<Value>, std::optional<BackendError>> Await(Start start) {
        std::optional<Value> value;
        std::optional<BackendError> error;
        start([&](const Value& v) { value = v; }, [&](const BackendError& e) { error = e; });
        // The handlers run inside this drain, on the same thread, so the two results need no lock.
        EXPECT_TRUE(DrainUntil([&] { return value || error; }));
        return {value, error};
    }
    std::optional<BackendError> AwaitDone(const std::function<void(BackendClient::DoneHandler,
                                                                   BackendClient::ErrorHandler)>& start) {
        // Success carries no value here, so a true stands in for it and only the error is
        // returned. An empty result thus means success, which is why callers write EXPECT_FALSE; a
        // timeout is empty too, but Await has already failed the test.
        return Await<bool>([&](auto ok, auto fail) { start([ok] { ok(true); }, fail); }).second;
    }

    // The order of these members matters: the server opens its database in the directory, so the
    // directory must be made before it and removed after it.
    testing::TemporaryDirectory _directory;
    LocalServer _server{_directory.Path()};
    std::unique_ptr<BackendClient> _client;
};

TEST_F(HttpBackendClientTest, EveryCallReachesTheServerAndComesBackOnTheMainThread) {
    // Asked before any login, to show that the refusal arrives through the error handler like
    // every other failure.
    auto notYet = Await<std::map<std::string, std::string>>([&](auto ok, auto fail) { _client->GetTitleData(ok, fail); });
    ASSERT_TRUE(notYet.second);
    EXPECT_EQ(notYet.second->message, "Not logged in");

    auto registered = Await<LoginResult>(
        [&](auto ok, auto fail) { _client->RegisterWithEmail("pilot@example.com", "secret123", ok, fail); });
    // The error text is read only if the assertion fails, so the empty second of a successful call
    // is not touched.
    ASSERT_TRUE(registered.first) << registered.second->message;
    EXPECT_TRUE(registered.first->newlyCreated);

    auto titleData = Await<std::map<std::string, std::string>>([&](auto ok, auto fail) { _client->GetTitleData(ok, fail); });
    ASSERT_TRUE(titleData.first) << titleData.second->message;
    EXPECT_EQ(titleData.first->at("Version"), "24");

    auto checkDate = Await<nlohmann::json>([&](auto ok, auto fail) { _client->ExecuteFunction("CheckDate", ok, fail); });
    ASSERT_TRUE(checkDate.first) << checkDate.second->message;
    EXPECT_EQ(*checkDate.first, "2026-12-24T03:48:28.123Z");

    // The value is itself JSON text with quotes in it; it must come back as the same string,
    // neither parsed nor escaped twice.
    EXPECT_FALSE(AwaitDone([&](auto ok, auto fail) { _client->UpdatePlayerData({{"Data", "{\"money\":7}"}}, ok, fail); }));
    auto entries = Await<std::map<std::string, PlayerDataEntry>>([&](auto ok, auto fail) { _client->GetPlayerData(ok, fail); });
    ASSERT_TRUE(entries.first);
    EXPECT_EQ(entries.first->at("Data").value, "{\"money\":7}");
    // The closing Z marks the time as UTC.
    EXPECT_EQ(entries.first->at("Data").lastUpdated.back(), 'Z');

    EXPECT_FALSE(AwaitDone([&](auto ok, auto fail) {
        _client->SendAccountRecoveryEmail("pilot@example.com", _client->TitleId(), ok, fail);
    }));

    auto wrongPassword = Await<LoginResult>(
        [&](auto ok, auto fail) { _client->LoginWithEmail("pilot@example.com", "wrong-one", ok, fail); });
    ASSERT_TRUE(wrongPassword.second);
    // The text says that the address or the password is wrong, without telling which.
    EXPECT_EQ(wrongPassword.second->message, "Неверный адрес электронной почты или пароль");
    auto login = Await<LoginResult>(
        [&](auto ok, auto fail) { _client->LoginWithEmail("pilot@example.com", "secret123", ok, fail); });
    ASSERT_TRUE(login.first);
    // The same player id shows that the login found the registered account and did not make
    // another.
    EXPECT_EQ(login.first->playerId, registered.first->playerId);

    // The database is fresh, so this id is unknown and an account is created for it, separate from
    // the one registered by email.
    auto guest = Await<LoginResult>([&](auto ok, auto fail) { _client->LoginWithCustomId("device-0003", true, ok, fail); });
    ASSERT_TRUE(guest.first);
    EXPECT_TRUE(guest.first->newlyCreated);
    EXPECT_NE(guest.first->playerId, registered.first->playerId);

    _client->Logout();
    auto afterLogout = Await<std::map<std::string, PlayerDataEntry>>([&](auto ok, auto fail) { _client->GetPlayerData(ok, fail); });
    ASSERT_TRUE(afterLogout.second);
    EXPECT_EQ(afterLogout.second->message, "Not logged in");
    // Being refused for lack of a login does not count as losing the server.
    EXPECT_TRUE(_client->IsReachable());
}

TEST_F(HttpBackendClientTest, AnExpiredSessionReadsAsNotLoggedIn) {
    ASSERT_TRUE(Await<LoginResult>([&](auto ok, auto fail) { _client->LoginWithCustomId("device-0004", true, ok, fail); })
                    .first);
    // Moves only the clock used for session expiry; the fixed service clock stays where it is. 25
    // hours is longer than a session lasts.
    _server.AdvanceRealTime(std::chrono::hours(25));
    auto expired = Await<nlohmann::json>([&](auto ok, auto fail) { _client->ExecuteFunction("CheckDate", ok, fail); });
    ASSERT_TRUE(expired.second);
    EXPECT_EQ(expired.second->message, "Not logged in");
    // The client cannot see the server's clock jump, so it has to give up its login because of the
    // refused call.
    EXPECT_FALSE(_client->IsLoggedIn());
}

TEST_F(HttpBackendClientTest, ABurstOfUpdatesOverSeveralConnectionsKeepsTheLastValue) {
    ASSERT_TRUE(Await<LoginResult>([&](auto ok, auto fail) { _client->LoginWithCustomId("device-0005", true, ok, fail); })
                    .first);
    constexpr int burst = 20;
    std::vector<int> answered;
    std::size_t backups = 0;
    std::vector<std::string> errors;
    for (int i = 1; i <= burst; ++i) {
        // The callbacks run later, inside the drain, so i is captured by value: by reference they
        // would not see the number their own request was sent with. All 40 requests are started
        // without waiting for any answer.
        _client->UpdatePlayerData({{"Data", std::to_string(i)}}, [&answered, i] { answered.push_back(i); },
                                  [&errors](const BackendError& e) { errors.push_back(e.message); });
        // A second key is updated in between, so that two streams of requests are under way
        // together.
        _client->UpdatePlayerData({{"YesterdayData", std::to_string(i)}}, [&backups] { ++backups; },
                                  [&errors](const BackendError& e) { errors.push_back(e.message); });
    }
    // Errors are counted too, so a failed request ends the wait at once and is reported by the
    // next line instead of as a timeout. In all, 2 * 20 = 40 answers are due.
    ASSERT_TRUE(DrainUntil([&] { return answered.size() + backups + errors.size() == 2 * burst; }));
    ASSERT_TRUE(errors.empty()) << errors.front();
    // Answers must come in the order of sending: position 0 holds 1 and position 19 holds 20.
    for (int i = 0; i < burst; ++i) EXPECT_EQ(answered[static_cast<std::size_t>(i)], i + 1);
    auto entries = Await<std::map<std::string, PlayerDataEntry>>([&](auto ok, auto fail) { _client->GetPlayerData(ok, fail); });
    ASSERT_TRUE(entries.first);
    // Had an older update overtaken the last one on another connection, a number below 20 would be
    // stored here.
    EXPECT_EQ(entries.first->at("Data").value, "20");
    EXPECT_EQ(entries.first->at("YesterdayData").value, "20");
}

}  // namespace
}  // namespace propwash::platform
