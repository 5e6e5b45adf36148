/*
 * Runs AsyncBackendClient against an in-memory gateway and checks how requests, answers and
 * sessions behave across threads. The client calls the gateway on worker threads, the gateway
 * notes what it sees in a Shared block the test also holds, and answers come back through
 * MainThreadQueue, which the test empties with DrainUntil. A closed gate holds updates inside the
 * gateway, so a test can pile up more behind one in flight. For a fixed order it closes the gate,
 * sends, waits until that update has started, and only then sends more or lets one through.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "online/AsyncBackendClient.h"
#include "tests/online/BackendTestSupport.h"

namespace propwash::platform {
namespace {

using testing::DrainUntil;

// A backend whose updates can be held at a gate, so a test decides exactly when each one answers.
class GatedGateway : public BackendGateway {
public:
    // State used by both the worker threads and the test, so every access goes through mutex. It
    // is held by shared_ptr because the client owns the gateway and the test would otherwise have
    // no way to reach it. One condition variable serves different waits (an update started, the
    // gate moved, a session was revoked), so each wait has its own predicate and notifications go
    // to all.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool gateClosed = false;
        int gateOpenings = 0;  // updates allowed through while the gate is closed
        std::vector<std::pair<std::string, std::string>> started;  // entry, value in start order
        std::map<std::string, std::string> stored;
        std::map<std::string, int> inFlight;
        // Goes above 1 as soon as two updates of the same entry overlap.
        int maxInFlightOfOneEntry = 0;
        std::set<std::string> validTokens;
        std::vector<std::string> revoked;
        // When set, updates fail with this error and store nothing. It is read after the gate, so
        // a test can still set it for an update that is being held.
        std::optional<BackendError> failUpdates;
        std::thread::id lastWorker;
    };

    explicit GatedGateway(std::shared_ptr<Shared> shared) : _shared(std::move(shared)) {}

    BackendResult<BackendSession> LoginWithEmail(const std::string& email, const std::string& password) override {
        if (password != "secret1") return BackendResult<BackendSession>::Failure({"InvalidEmailOrPassword", "bad"});
        return NewSession(email);
    }
    BackendResult<BackendSession> LoginWithCustomId(const std::string& customId, bool) override {
        return NewSession(customId);
    }
    BackendResult<BackendSession> RegisterWithEmail(const std::string& email, const std::string&) override {
        return NewSession(email);
    }
    // Needs no session, so it can succeed before any login.
    BackendResult<BackendDone> SendAccountRecoveryEmail(const std::string&, const std::string&) override {
        NoteWorker();
        return BackendResult<BackendDone>::Success({});
    }
    BackendResult<std::map<std::string, std::string>> GetTitleData(const std::string& token) override {
        using Map = std::map<std::string, std::string>;
        // This wording differs from the client's fixed text, which lets a test see that the client
        // replaces it.
        if (!Valid(token)) return BackendResult<Map>::Failure({"NotLoggedIn", "session expired"});
        return BackendResult<Map>::Success({{"Version", "24"}});
    }
    BackendResult<nlohmann::json> ExecuteFunction(const std::string& token, const std::string&) override {
        if (!Valid(token)) return BackendResult<nlohmann::json>::Failure(BackendError::NotLoggedIn());
        return BackendResult<nlohmann::json>::Success("2026-12-23T03:48:28.000Z");
    }
    BackendResult<std::map<std::string, PlayerDataEntry>> GetPlayerData(const std::string& token) override {
        using Map = std::map<std::string, PlayerDataEntry>;
        if (!Valid(token)) return BackendResult<Map>::Failure(BackendError::NotLoggedIn());
        std::lock_guard lock(_shared->mutex);
        Map entries;
        for (const auto& [name, value] : _shared->stored) entries[name] = {value, "2026-12-23T03:48:28.000Z"};
        return BackendResult<Map>::Success(entries);
    }
    BackendResult<BackendDone> UpdatePlayerData(const std::string& token,
                                                const std::map<std::string, std::string>& data) override {
        // Valid takes the same mutex, which is not recursive, so it has to be called before the
        // lock below. Calling it with the lock held would block this thread on itself.
        if (!Valid(token)) return BackendResult<BackendDone>::Failure(BackendError::NotLoggedIn());
        std::unique_lock lock(_shared->mutex);
        for (const auto& [name, value] : data) {
            _shared->started.emplace_back(name, value);
            // The count is raised before it is compared, so this update is included: a second
            // overlapping update of "Data" records 2.
            _shared->maxInFlightOfOneEntry = std::max(_shared->maxInFlightOfOneEntry, ++_shared->inFlight[name]);
        }
        _shared->changed.notify_all();
        // Waiting releases the mutex, so other updates can start and the test can move the gate
        // meanwhile. The notification above comes first, since a test may be waiting for exactly
        // this start.
        _shared->changed.wait(lock, [&] { return !_shared->gateClosed || _shared->gateOpenings > 0; });
        // An opening is used up only while the gate is closed, so each one lets a single update
        // pass; other held updates find none left and go on waiting.
        if (_shared->gateClosed) --_shared->gateOpenings;
        for (const auto& [name, value] : data) {
            --_shared->inFlight[name];
            // Values are stored after the gate, so the last update to finish decides the stored
            // value, not the last to start.
            if (!_shared->failUpdates) _shared->stored[name] = value;
        }
        if (_shared->failUpdates) return BackendResult<BackendDone>::Failure(*_shared->failUpdates);
        return BackendResult<BackendDone>::Success({});
    }
    BackendResult<BackendDone> RevokeSession(const std::string& token) override {
        std::lock_guard lock(_shared->mutex);
        _shared->validTokens.erase(token);
        _shared->revoked.push_back(token);
        // Wakes tests that wait for the revocation, which the client does not announce through a
        // handler.
        _shared->changed.notify_all();
        return BackendResult<BackendDone>::Success({});
    }
    bool IsReachable() const override { return true; }

private:
    BackendResult<BackendSession> NewSession(const std::string& who) {
        NoteWorker();
        std::lock_guard lock(_shared->mutex);
        BackendSession session;
        // The number counts live and revoked sessions together: the first token ends in 0, and
        // after that session is revoked the next ends in 0 + 1 = 1, so a new login does not get
        // the revoked token back.
        session.token = "token-" + who + "-" + std::to_string(_shared->validTokens.size() + _shared->revoked.size());
        session.playerId = "player-" + who;
        _shared->validTokens.insert(session.token);
        return BackendResult<BackendSession>::Success(session);
    }
    // Also notes the calling thread, so the session calls need no separate NoteWorker.
    bool Valid(const std::string& token) {
        NoteWorker();
        std::lock_guard lock(_shared->mutex);
        return _shared->validTokens.contains(token);
    }
    void NoteWorker() {
        std::lock_guard lock(_shared->mutex);
        _shared->lastWorker = std::this_thread::get_id();
    }
    std::shared_ptr<Shared> _shared;
};

class AsyncBackendClientTest : public ::testing::Test {
protected:
    // The queue is shared by the whole process; handlers left from an earlier test would run here
    // with references to locals that are gone.
    void SetUp() override { MainThreadQueue::Instance().Clear(); }
    void TearDown() override {
        // The gate opens first, so no update is still held when the client is destroyed. The queue
        // is cleared last, which drops answers that came in during the shutdown.
        OpenGate();
        _client.reset();
        MainThreadQueue::Instance().Clear();
    }

    AsyncBackendClient& Client() {
        // Created on first use. The gateway moves into the client, and the test keeps only the
        // Shared block.
        if (!_client) _client = std::make_unique<AsyncBackendClient>(std::make_unique<GatedGateway>(_shared), "7A1F3", 4);
        return *_client;
    }
    void LogIn() {
        bool done = false;
        // The handlers run inside DrainUntil on this thread, so a plain bool is enough and the
        // captured reference is still valid.
        Client().LoginWithEmail("pilot@example.com", "secret1", [&](const LoginResult&) { done = true; },
                                [&](const BackendError& e) { FAIL() << e.message; });
        ASSERT_TRUE(DrainUntil([&] { return done; }));
    }
    void CloseGate() {
        std::lock_guard lock(_shared->mutex);
        // No notification is needed: closing the gate cannot release anyone who waits.
        _shared->gateClosed = true;
    }
    void OpenGate() {
        std::lock_guard lock(_shared->mutex);
        _shared->gateClosed = false;
        _shared->changed.notify_all();
    }
    void LetOneUpdateThrough() {
        std::lock_guard lock(_shared->mutex);
        ++_shared->gateOpenings;
        _shared->changed.notify_all();
    }
    // The count covers all updates since the start of the test, because `started` is never
    // emptied: waiting for the second update takes 2, not 1. The time limit turns an update that
    // never starts into a failure instead of a hang.
    void WaitForStartedUpdates(std::size_t count) {
        std::unique_lock lock(_shared->mutex);
        ASSERT_TRUE(_shared->changed.wait_for(lock, std::chrono::seconds(10),
                                              [&] { return _shared->started.size() >= count; }));
    }
    std::vector<std::pair<std::string, std::string>> Started() {
        // Returns a copy made under the lock, so the caller can compare it while workers go on.
        std::lock_guard lock(_shared->mutex);
        return _shared->started;
    }

    std::shared_ptr<GatedGateway::Shared> _shared = std::make_shared<GatedGateway::Shared>();
    std::unique_ptr<AsyncBackendClient> _client;
};

TEST_F(AsyncBackendClientTest, AnswersRunOnlyWhenTheMainThreadDrainsTheQueue) {
    bool answered = false;
    std::thread::id handlerThread;
    Client().SendAccountRecoveryEmail("pilot@example.com", "7A1F3",
                                      [&] {
                                          answered = true;
                                          handlerThread = std::this_thread::get_id();
                                      },
                                      [](const BackendError&) {});
    // Even a call that fails at once (no session) must not answer inside the call.
    bool refused = false;
    Client().GetTitleData([](const auto&) {}, [&](const BackendError&) { refused = true; });
    EXPECT_FALSE(refused);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Only looks whether something is queued and does not drain it, so no handler may have run by
    // the end of the loop.
    while (MainThreadQueue::Instance().Empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The refusal alone may have filled the queue; the pause gives the recovery answer time to
    // arrive as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(answered) << "a handler ran before the queue was drained";
    ASSERT_TRUE(DrainUntil([&] { return answered && refused; }));
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    std::lock_guard lock(_shared->mutex);
    EXPECT_NE(_shared->lastWorker, std::this_thread::get_id()) << "the request ran on the caller's thread";
}

TEST_F(AsyncBackendClientTest, SessionCallsFailWithTheFixedTextBeforeLoginAndAfterLogout) {
    auto expectNotLoggedIn = [&](const char* when) {
        std::vector<BackendError> errors;
        auto onError = [&](const BackendError& e) { errors.push_back(e); };
        Client().GetTitleData([](const auto&) {}, onError);
        Client().ExecuteFunction("CheckDate", [](const auto&) {}, onError);
        Client().GetPlayerData([](const auto&) {}, onError);
        Client().UpdatePlayerData({{"Data", "{}"}}, [] {}, onError);
        // All four calls share one handler, and waiting for four errors shows that each call was
        // answered before the local vector goes out of scope.
        ASSERT_TRUE(DrainUntil([&] { return errors.size() == 4; })) << when;
        for (const auto& error : errors) {
            EXPECT_EQ(error.message, "Not logged in") << when;
            EXPECT_EQ(error.code, "NotLoggedIn") << when;
        }
    };
    expectNotLoggedIn("before login");
    LogIn();
    EXPECT_TRUE(Client().IsLoggedIn());
    Client().Logout();
    // Logged out at once, before the queue is drained or the backend has answered.
    EXPECT_FALSE(Client().IsLoggedIn());
    expectNotLoggedIn("after logout");

    // The session was revoked on the backend too, without anyone waiting for it.
    std::unique_lock lock(_shared->mutex);
    ASSERT_TRUE(_shared->changed.wait_for(lock, std::chrono::seconds(10), [&] { return !_shared->revoked.empty(); }));
    // RevokeSession erases the token and records it under one lock, so once `revoked` has an entry
    // the token is gone too.
    EXPECT_TRUE(_shared->validTokens.empty());
}

TEST_F(AsyncBackendClientTest, ASessionTheBackendRefusesIsForgottenAndReportedWithTheFixedText) {
    LogIn();
    {
        // The lock ends with this block. Held any longer, it would stop the worker in Valid and
        // the answer would never come.
        std::lock_guard lock(_shared->mutex);
        _shared->validTokens.clear();  // expired on the server
    }
    std::optional<BackendError> error;
    Client().GetTitleData([](const auto&) {}, [&](const BackendError& e) { error = e; });
    ASSERT_TRUE(DrainUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->message, "Not logged in");  // the gateway wrote "session expired"
    EXPECT_FALSE(Client().IsLoggedIn());
}

TEST_F(AsyncBackendClientTest, ABurstOfUpdatesOfOneEntryNeverOvertakesAndTheLastValueWins) {
    LogIn();
    CloseGate();
    std::vector<int> answered;
    Client().UpdatePlayerData({{"Data", "v1"}}, [&] { answered.push_back(1); }, [](const BackendError&) {});
    // The first update has to be in flight before more are sent; still waiting, it could be
    // replaced by v2 and would never reach the backend.
    WaitForStartedUpdates(1);
    for (int i = 2; i <= 10; ++i) {
        Client().UpdatePlayerData({{"Data", "v" + std::to_string(i)}}, [&answered, i] { answered.push_back(i); },
                                  [](const BackendError&) {});
    }
    // One opening for v1 and one for v10. The gate stays closed, so an unexpected third send would
    // be held and its handlers would keep the drain from reaching ten answers.
    LetOneUpdateThrough();
    WaitForStartedUpdates(2);
    LetOneUpdateThrough();
    ASSERT_TRUE(DrainUntil([&] { return answered.size() == 10; }));

    // v2..v9 were replaced while waiting: only v1 and v10 were sent, one after the other.
    const std::vector<std::pair<std::string, std::string>> expectedSends{{"Data", "v1"}, {"Data", "v10"}};
    EXPECT_EQ(Started(), expectedSends);
    // The handlers of the replaced updates run as well, in the order of the calls.
    EXPECT_EQ(answered, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    std::lock_guard lock(_shared->mutex);
    EXPECT_EQ(_shared->stored["Data"], "v10");
    EXPECT_EQ(_shared->maxInFlightOfOneEntry, 1);
}

TEST_F(AsyncBackendClientTest, UpdatesOfDifferentEntriesDoNotWaitForEachOther) {
    LogIn();
    CloseGate();
    int answered = 0;
    Client().UpdatePlayerData({{"Data", "a"}}, [&] { ++answered; }, [](const BackendError&) {});
    Client().UpdatePlayerData({{"YesterdayData", "b"}}, [&] { ++answered; }, [](const BackendError&) {});
    // If different entries waited for each other, the second update would stay behind the held one
    // and this wait would run out.
    WaitForStartedUpdates(2);  // both in flight while the gate is still closed
    OpenGate();
    ASSERT_TRUE(DrainUntil([&] { return answered == 2; }));
}

TEST_F(AsyncBackendClientTest, ReplacedUpdatesShareTheFailureOfTheUpdateThatSupersededThem) {
    LogIn();
    CloseGate();
    std::vector<std::string> outcomes;
    // Makes a pair of handlers that write their outcome under a name. The name is captured by
    // value because the handlers outlive this call; `outcomes` is captured by reference and
    // outlives them.
    auto record = [&](std::string name) {
        return std::make_pair([&outcomes, name] { outcomes.push_back(name + ":ok"); },
                              [&outcomes, name](const BackendError& e) { outcomes.push_back(name + ":" + e.message); });
    };
    auto [ok1, err1] = record("first");
    Client().UpdatePlayerData({{"Data", "1"}}, ok1, err1);
    WaitForStartedUpdates(1);
    auto [ok2, err2] = record("second");
    auto [ok3, err3] = record("third");
    Client().UpdatePlayerData({{"Data", "2"}}, ok2, err2);
    Client().UpdatePlayerData({{"Data", "3"}}, ok3, err3);
    LetOneUpdateThrough();
    WaitForStartedUpdates(2);
    {
        // Set only now, because the second send to the same entry starts after the first has
        // finished, so "first" still succeeds. The send held at the gate carries "3" and reads the
        // error once it is let through.
        std::lock_guard lock(_shared->mutex);
        _shared->failUpdates = BackendError{"DataUpdateRateExceeded", "DataUpdateRateExceeded"};
    }
    LetOneUpdateThrough();
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == 3; }));
    // The value of "second" was never sent; it gets the error of the update that replaced it.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"first:ok", "second:DataUpdateRateExceeded",
                                                  "third:DataUpdateRateExceeded"}));
}

TEST_F(AsyncBackendClientTest, ALoginOvertakenByLogoutLeavesTheClientLoggedOut) {
    bool answered = false;
    // Logout follows at once, so the login may be at any stage when it takes effect. Either answer
    // is therefore accepted, and only the state afterwards is checked.
    Client().LoginWithCustomId("device-1", true, [&](const LoginResult&) { answered = true; },
                               [&](const BackendError&) { answered = true; });
    Client().Logout();
    ASSERT_TRUE(DrainUntil([&] { return answered; }));
    EXPECT_FALSE(Client().IsLoggedIn());
    std::optional<BackendError> error;
    Client().GetPlayerData([](const auto&) {}, [&](const BackendError& e) { error = e; });
    ASSERT_TRUE(DrainUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->message, "Not logged in");
    // Whichever came first, the session the login opened does not stay open on the backend.
    std::unique_lock lock(_shared->mutex);
    // The predicate is tested before waiting, so this passes at once if no session is open and
    // otherwise waits for the revocation.
    EXPECT_TRUE(_shared->changed.wait_for(lock, std::chrono::seconds(10), [&] { return _shared->validTokens.empty(); }));
}

}  // namespace
}  // namespace propwash::platform
