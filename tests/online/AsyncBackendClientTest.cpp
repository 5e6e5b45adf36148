/*
 * Drives AsyncBackendClient against a fake backend whose updates can be held at a gate, to fix the
 * order in which requests, answers, deadlines and session changes meet. The gateway runs on the
 * client's worker threads and shares one mutex-guarded Shared record with the test. Answers pass
 * through MainThreadQueue and reach their handlers when the test drains it with DrainUntil. A
 * typical test logs in, closes the gate, starts an update and waits until the backend has it; only
 * then is its next step sure to meet an update in flight. Handlers hold references to test locals,
 * so TearDown clears the queue.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
    // Held by shared pointer, so the test can read it while the client owns the gateway. The mutex
    // guards the fields, and changed is signalled when an update starts or is cancelled, the gate
    // lets something through, or a session is revoked.
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool gateClosed = false;
        // A count and not a mere signal, so an opening given before the update reaches the gate is
        // not lost.
        int gateOpenings = 0;  // updates allowed through while the gate is closed
        std::vector<std::pair<std::string, std::string>> started;  // entry, value in start order
        std::vector<std::string> startedTokens;                    // the session of each, in start order
        std::map<std::string, std::string> stored;
        std::map<std::string, int> inFlight;
        // The highest count seen for one entry; 1 proves that no two updates of the same entry
        // overlapped.
        int maxInFlightOfOneEntry = 0;
        // Clearing this set plays a session that expired on the server without the client's
        // knowledge.
        std::set<std::string> validTokens;
        std::vector<std::string> revoked;
        std::vector<std::string> revokedCredentials;  // one per revoke, empty when none was named
        // Looked at when an update leaves the gate, so a test can still decide the outcome of one
        // that is being held.
        std::optional<BackendError> failUpdates;
        std::thread::id lastWorker;
        // Counts the cancel calls, whether or not the update ended because of them.
        int cancelledUpdates = 0;
        // False plays a server that answers a cut-off request all the same: the update stays at
        // the gate until it is let through.
        bool cancelEndsUpdates = true;
    };

    explicit GatedGateway(std::shared_ptr<Shared> shared) : _shared(std::move(shared)) {}

    void LoginWithEmail(const std::string& email, const std::string& password,
                        GatewayRequest<BackendSession> request) override {
        // The gateway replies before it returns, on the thread that called it. The work sits in
        // the Now methods, so an answer is complete when it is handed over.
        request.reply(LoginWithEmailNow(email, password));
    }
    void LoginWithCustomId(const std::string& customId, bool create, GatewayRequest<BackendSession> request) override {
        request.reply(LoginWithCustomIdNow(customId, create));
    }
    void RegisterWithEmail(const std::string& email, const std::string& password,
                           GatewayRequest<BackendSession> request) override {
        request.reply(RegisterWithEmailNow(email, password));
    }
    void SendAccountRecoveryEmail(const std::string& email, const std::string& titleId,
                                  GatewayRequest<BackendDone> request) override {
        request.reply(SendAccountRecoveryEmailNow(email, titleId));
    }
    void GetTitleData(const std::string& token, GatewayRequest<std::map<std::string, std::string>> request) override {
        request.reply(GetTitleDataNow(token));
    }
    void ExecuteFunction(const std::string& token, const std::string& name, GatewayRequest<nlohmann::json> request) override {
        request.reply(ExecuteFunctionNow(token, name));
    }
    void GetPlayerData(const std::string& token,
                       GatewayRequest<std::map<std::string, PlayerDataEntry>> request) override {
        request.reply(GetPlayerDataNow(token));
    }
    void UpdatePlayerData(const std::string& token, const std::map<std::string, std::string>& data,
                          GatewayRequest<BackendDone> request) override {
        request.reply(UpdatePlayerDataNow(token, data, *request.cancel));
    }
    void LoginWithDeviceCredential(const std::string& credential, GatewayRequest<BackendSession> request) override {
        if (credential != "device-1") {
            return request.reply(BackendResult<BackendSession>::Failure({"InvalidDeviceCredential", "revoked"}));
        }
        request.reply(NewSession("device"));
    }
    void DeleteAccount(const std::string& token, const std::string& password,
                       GatewayRequest<BackendDone> request) override {
        // The session is checked before the password, so an ended session is reported as such even
        // with a wrong password.
        if (!Valid(token)) return request.reply(BackendResult<BackendDone>::Failure(BackendError::NotLoggedIn()));
        if (password != "secret1") return request.reply(BackendResult<BackendDone>::Failure({"WrongPassword", "Неверный пароль"}));
        // Deleting ends the given session just as a revoke does, so updates still at the gate
        // under it are refused afterwards.
        request.reply(RevokeSessionNow(token));
    }
    void ExportAccount(const std::string& token, GatewayRequest<nlohmann::json> request) override {
        if (!Valid(token)) return request.reply(BackendResult<nlohmann::json>::Failure(BackendError::NotLoggedIn()));
        request.reply(BackendResult<nlohmann::json>::Success({{"account", {{"playerId", "p"}}}}));
    }
    void RevokeSession(const std::string& token, const std::string& credential,
                       GatewayRequest<BackendDone> request) override {
        {
            // Noted before the revoke itself: tests wait for the revoked count and then read this
            // list, which must already hold the matching entry. The inner block lets go of the
            // mutex, as RevokeSessionNow locks it again.
            std::lock_guard lock(_shared->mutex);
            _shared->revokedCredentials.push_back(credential);
        }
        request.reply(RevokeSessionNow(token));
    }

    BackendResult<BackendSession> LoginWithEmailNow(const std::string& email, const std::string& password) {
        if (password != "secret1") return BackendResult<BackendSession>::Failure({"InvalidEmailOrPassword", "bad"});
        return NewSession(email);
    }
    BackendResult<BackendSession> LoginWithCustomIdNow(const std::string& customId, bool) {
        return NewSession(customId);
    }
    BackendResult<BackendSession> RegisterWithEmailNow(const std::string& email, const std::string&) {
        return NewSession(email);
    }
    BackendResult<BackendDone> SendAccountRecoveryEmailNow(const std::string&, const std::string&) {
        NoteWorker();
        return BackendResult<BackendDone>::Success({});
    }
    BackendResult<std::map<std::string, std::string>> GetTitleDataNow(const std::string& token) {
        using Map = std::map<std::string, std::string>;
        // Worded differently from the fixed text on purpose of the check below: a test can tell
        // whether the client passed this message on or put its own in place.
        if (!Valid(token)) return BackendResult<Map>::Failure({"NotLoggedIn", "session expired"});
        return BackendResult<Map>::Success({{"Version", "24"}});
    }
    BackendResult<nlohmann::json> ExecuteFunctionNow(const std::string& token, const std::string&) {
        if (!Valid(token)) return BackendResult<nlohmann::json>::Failure(BackendError::NotLoggedIn());
        return BackendResult<nlohmann::json>::Success("2026-12-23T03:48:28.000Z");
    }
    BackendResult<std::map<std::string, PlayerDataEntry>> GetPlayerDataNow(const std::string& token) {
        using Map = std::map<std::string, PlayerDataEntry>;
        // Checked before the lock is taken, since Valid locks the same mutex and it is not
        // recursive.
        if (!Valid(token)) return BackendResult<Map>::Failure(BackendError::NotLoggedIn());
        std::lock_guard lock(_shared->mutex);
        Map entries;
        for (const auto& [name, value] : _shared->stored) entries[name] = {value, "2026-12-23T03:48:28.000Z"};
        return BackendResult<Map>::Success(entries);
    }
    // Held at the gate until let through or cancelled (then it fails as an aborted transport would,
    // unless the test keeps cancelled updates at the gate too).
    BackendResult<BackendDone> UpdatePlayerDataNow(const std::string& token,
                                                   const std::map<std::string, std::string>& data,
                                                   RequestCancel& cancel) {
        // Refused before the gate, so such an update does not appear in started.
        if (!Valid(token)) return BackendResult<BackendDone>::Failure(BackendError::NotLoggedIn());
        // Shared with the canceller, so a cancel that runs late does not touch this call's stack.
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        // The flag is set first, then the waiter is woken under the mutex. The wait below checks
        // its condition under the same mutex, so a cancel cannot slip in between the check and the
        // sleep.
        cancel.SetCanceller([shared = _shared, cancelled] {
            cancelled->store(true);
            std::lock_guard lock(shared->mutex);
            ++shared->cancelledUpdates;
            shared->changed.notify_all();
        });
        // Takes the canceller back on every way out. It is declared before the lock and so
        // destroyed after it: Withdraw runs with the mutex free, which the canceller itself needs.
        struct Withdraw {
            RequestCancel& cancel;
            ~Withdraw() { cancel.Withdraw(); }
        } withdraw{cancel};
        std::unique_lock lock(_shared->mutex);
        for (const auto& [name, value] : data) {
            _shared->started.emplace_back(name, value);
            _shared->startedTokens.push_back(token);
            // Raised before the maximum is taken, so an update that overlaps another of the same
            // entry is caught as 2.
            _shared->maxInFlightOfOneEntry = std::max(_shared->maxInFlightOfOneEntry, ++_shared->inFlight[name]);
        }
        // Wakes a test in WaitForStartedUpdates; from here on the update counts as in flight.
        _shared->changed.notify_all();
        auto aborted = [&] { return cancelled->load() && _shared->cancelEndsUpdates; };
        _shared->changed.wait(lock, [&] { return !_shared->gateClosed || _shared->gateOpenings > 0 || aborted(); });
        // A cancelled update stores nothing and uses up no opening, so an opening given for it
        // stays for the next one.
        if (aborted()) {
            for (const auto& [name, value] : data) --_shared->inFlight[name];
            return BackendResult<BackendDone>::Failure(BackendError::FailedToReceiveData());
        }
        // An open gate costs nothing; a closed one spends a single opening per update.
        if (_shared->gateClosed) --_shared->gateOpenings;
        // A session revoked while the update was on its way is refused when it arrives.
        const bool refused = !_shared->validTokens.contains(token);
        // The entry leaves flight whatever the outcome, but its value is stored only when the
        // update is neither refused nor set to fail.
        for (const auto& [name, value] : data) {
            --_shared->inFlight[name];
            if (!_shared->failUpdates && !refused) _shared->stored[name] = value;
        }
        // A refused session outranks the failure set by the test.
        if (refused) return BackendResult<BackendDone>::Failure(BackendError::NotLoggedIn());
        if (_shared->failUpdates) return BackendResult<BackendDone>::Failure(*_shared->failUpdates);
        return BackendResult<BackendDone>::Success({});
    }
    BackendResult<BackendDone> RevokeSessionNow(const std::string& token) {
        std::lock_guard lock(_shared->mutex);
        // Erasing an unknown token does nothing, yet the call is still recorded and its waiters
        // are woken.
        _shared->validTokens.erase(token);
        _shared->revoked.push_back(token);
        _shared->changed.notify_all();
        return BackendResult<BackendDone>::Success({});
    }
    bool IsReachable() const override { return true; }

private:
    BackendResult<BackendSession> NewSession(const std::string& who) {
        // Comes before the lock, because it takes the same mutex for itself.
        NoteWorker();
        std::lock_guard lock(_shared->mutex);
        BackendSession session;
        session.token = "token-" + who + "-" + std::to_string(_shared->validTokens.size() + _shared->revoked.size());
        session.playerId = "player-" + who;
        session.deviceCredential = "credential-" + who;
        _shared->validTokens.insert(session.token);
        return BackendResult<BackendSession>::Success(session);
    }
    // Locks the mutex twice in turn, so the caller must not hold it. It also records the calling
    // thread, for the test that wants requests off the main thread.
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
    // The queue is one object for the whole process, so answers left by an earlier test must not
    // run in this one.
    void SetUp() override { MainThreadQueue::Instance().Clear(); }
    void TearDown() override {
        // First the gate, so that updates held there can finish; then the client goes; last the
        // queue is cleared, dropping answers whose handlers refer to locals of the finished test.
        OpenGate();
        _client.reset();
        MainThreadQueue::Instance().Clear();
    }

    AsyncBackendClient& Client() {
        // Made on first use, so a test that wants the movable clock has to call ClientWithDeadline
        // before anything else.
        if (!_client) _client = std::make_unique<AsyncBackendClient>(std::make_unique<GatedGateway>(_shared), "7A1F3", 4);
        return *_client;
    }
    // A client whose calls have ten seconds, on a clock the test moves.
    AsyncBackendClient& ClientWithDeadline() {
        AsyncBackendClient::Deadline deadline;
        deadline.limit = std::chrono::milliseconds(10000);
        deadline.now = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(_clockMs.load())); };
        // Replaces a client that may exist already, and its session with it; hence it is called
        // before LogIn.
        _client = std::make_unique<AsyncBackendClient>(std::make_unique<GatedGateway>(_shared), "7A1F3", 4, deadline);
        return *_client;
    }
    void AdvanceClock(int milliseconds) {
        // Moving the clock alone ends nothing: the client is asked right after to look for calls
        // that are overdue.
        _clockMs += milliseconds;
        Client().ExpireOverdueCalls();
    }
    int CancelledUpdates() {
        std::lock_guard lock(_shared->mutex);
        return _shared->cancelledUpdates;
    }
    // Lets the worker threads and the queue run a while: what should not happen has had its chance.
    static void Settle() {
        // The condition is never met, so the queue is drained for the full 50 ms.
        DrainUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    // Returns once the login's handler has run, so the client has its session when the test goes
    // on. The gate does not hold logins.
    void LogIn() {
        bool done = false;
        Client().LoginWithEmail("pilot@example.com", "secret1", [&](const LoginResult&) { done = true; },
                                [&](const BackendError& e) { FAIL() << e.message; });
        ASSERT_TRUE(DrainUntil([&] { return done; }));
    }
    void CloseGate() {
        // Nobody needs waking here: closing the gate cannot end a wait.
        std::lock_guard lock(_shared->mutex);
        _shared->gateClosed = true;
    }
    void OpenGate() {
        std::lock_guard lock(_shared->mutex);
        _shared->gateClosed = false;
        _shared->changed.notify_all();
    }
    void LetOneUpdateThrough() {
        std::lock_guard lock(_shared->mutex);
        // Lets a single update pass and leaves the gate closed for the next.
        ++_shared->gateOpenings;
        _shared->changed.notify_all();
    }
    void WaitForStartedUpdates(std::size_t count) {
        // The count covers the whole test and not just new updates. This waits without draining
        // the queue, so it also shows that updates start without the main thread's help.
        std::unique_lock lock(_shared->mutex);
        ASSERT_TRUE(_shared->changed.wait_for(lock, std::chrono::seconds(10),
                                              [&] { return _shared->started.size() >= count; }));
    }
    std::vector<std::pair<std::string, std::string>> Started() {
        // Returns a copy made under the lock, as workers may be adding to the list.
        std::lock_guard lock(_shared->mutex);
        return _shared->started;
    }
    std::vector<std::string> StartedTokens() {
        std::lock_guard lock(_shared->mutex);
        return _shared->startedTokens;
    }
    // The one session the backend holds now.
    std::string OnlyValidToken() {
        std::lock_guard lock(_shared->mutex);
        // Empty when the backend holds no session or several, so a comparison with a real token
        // then fails.
        return _shared->validTokens.size() == 1 ? *_shared->validTokens.begin() : std::string();
    }
    void WaitForRevokes(std::size_t count) {
        std::unique_lock lock(_shared->mutex);
        ASSERT_TRUE(_shared->changed.wait_for(lock, std::chrono::seconds(10),
                                              [&] { return _shared->revoked.size() >= count; }));
    }
    void LogInAsGuest() {
        bool done = false;
        Client().LoginWithCustomId(
            "guest-device", true, [&](const LoginResult&) { done = true; },
            [&](const BackendError& e) { FAIL() << e.message; });
        ASSERT_TRUE(DrainUntil([&] { return done; }));
    }
    // Handlers that note "<tag> ok" or "<tag> <message>".
    PlayerDataUpdateQueue::Waiter Noting(std::vector<std::string>& outcomes, const std::string& tag) {
        // The tag is copied into both handlers, while outcomes is held by reference and must
        // outlive the answer.
        return {[&outcomes, tag] { outcomes.push_back(tag + " ok"); },
                [&outcomes, tag](const BackendError& e) { outcomes.push_back(tag + " " + e.message); }};
    }
    void Update(const std::string& value, std::vector<std::string>& outcomes) {
        // The value doubles as the tag, so updating to "a1" notes "a1 ok" or "a1 Session ended".
        // The entry is "Data" throughout, which makes these updates queue behind one another.
        auto waiter = Noting(outcomes, value);
        Client().UpdatePlayerData({{"Data", value}}, waiter.onSuccess, waiter.onError);
    }

    std::shared_ptr<GatedGateway::Shared> _shared = std::make_shared<GatedGateway::Shared>();
    std::unique_ptr<AsyncBackendClient> _client;
    // Atomic because the clock function may be called from a worker while the test moves the time.
    // TearDown destroys the client before this member goes.
    std::atomic<long long> _clockMs{1'000'000};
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
    // The queue has not been drained since the call, so the handler may not have run even though
    // the failure was known at once.
    EXPECT_FALSE(refused);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until some answer has been posted, without running it.
    while (MainThreadQueue::Instance().Empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Gives a handler that wrongly runs on a worker the time to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(answered) << "a handler ran before the queue was drained";
    ASSERT_TRUE(DrainUntil([&] { return answered && refused; }));
    // DrainUntil runs handlers on the thread that calls it, here the test's own.
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    std::lock_guard lock(_shared->mutex);
    EXPECT_NE(_shared->lastWorker, std::this_thread::get_id()) << "the request ran on the caller's thread";
}

TEST_F(AsyncBackendClientTest, SessionCallsFailWithTheFixedTextBeforeLoginAndAfterLogout) {
    // Makes four calls that need a session and expects the same refusal from each; used before the
    // login and again after the logout.
    auto expectNotLoggedIn = [&](const char* when) {
        std::vector<BackendError> errors;
        auto onError = [&](const BackendError& e) { errors.push_back(e); };
        Client().GetTitleData([](const auto&) {}, onError);
        Client().ExecuteFunction("CheckDate", [](const auto&) {}, onError);
        Client().GetPlayerData([](const auto&) {}, onError);
        Client().UpdatePlayerData({{"Data", "{}"}}, [] {}, onError);
        // Waits for all four answers before comparing, since the handlers run during the drain.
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
    // The client drops its session inside Logout, without waiting for the backend's answer.
    EXPECT_FALSE(Client().IsLoggedIn());
    expectNotLoggedIn("after logout");

    // The session was revoked on the backend too, without anyone waiting for it.
    std::unique_lock lock(_shared->mutex);
    // The revoke runs on a worker, so the test waits for the backend to record it.
    ASSERT_TRUE(_shared->changed.wait_for(lock, std::chrono::seconds(10), [&] { return !_shared->revoked.empty(); }));
    EXPECT_TRUE(_shared->validTokens.empty());
}

TEST_F(AsyncBackendClientTest, ASessionTheBackendRefusesIsForgottenAndReportedWithTheFixedText) {
    LogIn();
    {
        // The block ends the lock before the next call, whose worker needs the same mutex to check
        // the token.
        std::lock_guard lock(_shared->mutex);
        _shared->validTokens.clear();  // expired on the server
    }
    std::optional<BackendError> error;
    Client().GetTitleData([](const auto&) {}, [&](const BackendError& e) { error = e; });
    ASSERT_TRUE(DrainUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->message, "Not logged in");  // the gateway wrote "session expired"
    EXPECT_FALSE(Client().IsLoggedIn());
}

TEST_F(AsyncBackendClientTest, TheDeviceCredentialLogsInAndALogOutThatNamesItRevokesItWithTheSession) {
    std::optional<LoginResult> issued;
    Client().LoginWithEmail("pilot@example.com", "secret1", [&](const LoginResult& r) { issued = r; },
                            [&](const BackendError& e) { FAIL() << e.message; });
    ASSERT_TRUE(DrainUntil([&] { return issued.has_value(); }));
    EXPECT_EQ(issued->deviceCredential, "credential-pilot@example.com");

    std::optional<BackendError> refused;
    Client().LoginWithDeviceCredential("revoked-one", [](const LoginResult&) {}, [&](const BackendError& e) { refused = e; });
    ASSERT_TRUE(DrainUntil([&] { return refused.has_value(); }));
    EXPECT_EQ(refused->code, "InvalidDeviceCredential");

    bool loggedIn = false;
    Client().LoginWithDeviceCredential("device-1", [&](const LoginResult&) { loggedIn = true; },
                                       [&](const BackendError& e) { FAIL() << e.message; });
    ASSERT_TRUE(DrainUntil([&] { return loggedIn; }));
    // Names no credential, so the gateway records an empty one for this revoke.
    Client().Logout();
    LogIn();
    Client().LogoutAndRevokeDevice("device-1");
    EXPECT_FALSE(Client().IsLoggedIn());
    std::unique_lock lock(_shared->mutex);
    // The wait holds the lock again when it returns, so the list below can be read directly.
    ASSERT_TRUE(_shared->changed.wait_for(lock, std::chrono::seconds(10), [&] { return _shared->revoked.size() == 2; }));
    EXPECT_EQ(_shared->revokedCredentials, (std::vector<std::string>{"", "device-1"}));
}

TEST_F(AsyncBackendClientTest, ADeletedAccountsSessionIsForgottenAndAWrongPasswordKeepsIt) {
    LogIn();
    std::optional<nlohmann::json> exported;
    Client().ExportAccount([&](const nlohmann::json& data) { exported = data; },
                           [&](const BackendError& e) { FAIL() << e.message; });
    ASSERT_TRUE(DrainUntil([&] { return exported.has_value(); }));
    EXPECT_EQ((*exported)["account"]["playerId"], "p");

    std::optional<BackendError> wrong;
    Client().DeleteAccount("guess", [] {}, [&](const BackendError& e) { wrong = e; });
    ASSERT_TRUE(DrainUntil([&] { return wrong.has_value(); }));
    EXPECT_EQ(wrong->code, "WrongPassword");
    // A wrong password fails the call but leaves the session in place, unlike a refused session.
    EXPECT_TRUE(Client().IsLoggedIn());

    bool deleted = false;
    Client().DeleteAccount("secret1", [&] {
        deleted = true;
        // Checked inside the handler: after it, a client that dropped the session too late would
        // look just the same.
        EXPECT_FALSE(Client().IsLoggedIn()) << "the session must be gone when the game hears of the deletion";
    }, [&](const BackendError& e) { FAIL() << e.message; });
    ASSERT_TRUE(DrainUntil([&] { return deleted; }));
}

TEST_F(AsyncBackendClientTest, ABurstOfUpdatesOfOneEntryNeverOvertakesAndTheLastValueWins) {
    LogIn();
    CloseGate();
    std::vector<int> answered;
    Client().UpdatePlayerData({{"Data", "v1"}}, [&] { answered.push_back(1); }, [](const BackendError&) {});
    // v1 must be in flight before the others come; still waiting, it would have been replaced by
    // v2 and not sent.
    WaitForStartedUpdates(1);
    // v2 goes behind v1, and each later value takes the place of the one waiting there, so v10 is
    // left at the end.
    for (int i = 2; i <= 10; ++i) {
        Client().UpdatePlayerData({{"Data", "v" + std::to_string(i)}}, [&answered, i] { answered.push_back(i); },
                                  [](const BackendError&) {});
    }
    LetOneUpdateThrough();
    // Two starts in all: v1 and the update that replaced the waiting ones. No drain has happened
    // since, so the next send does not depend on the main thread.
    WaitForStartedUpdates(2);
    LetOneUpdateThrough();
    ASSERT_TRUE(DrainUntil([&] { return answered.size() == 10; }));

    // v2..v9 were replaced while waiting: only v1 and v10 were sent, one after the other.
    const std::vector<std::pair<std::string, std::string>> expectedSends{{"Data", "v1"}, {"Data", "v10"}};
    EXPECT_EQ(Started(), expectedSends);
    // The replaced updates are answered as well, by the success of v10 and in the order they were
    // asked.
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
    // If the entries shared one queue, the second update would stay behind the first and this wait
    // would run out.
    WaitForStartedUpdates(2);  // both in flight while the gate is still closed
    OpenGate();
    ASSERT_TRUE(DrainUntil([&] { return answered == 2; }));
}

TEST_F(AsyncBackendClientTest, ReplacedUpdatesShareTheFailureOfTheUpdateThatSupersededThem) {
    LogIn();
    CloseGate();
    std::vector<std::string> outcomes;
    // Gives a success and an error handler that write into one list, so the order among the three
    // updates shows too.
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
    // The update carrying "3" is now at the gate and "1" has passed it, so the failure set next
    // strikes the second send alone.
    WaitForStartedUpdates(2);
    {
        std::lock_guard lock(_shared->mutex);
        _shared->failUpdates = BackendError{"DataUpdateRateExceeded", "DataUpdateRateExceeded"};
    }
    LetOneUpdateThrough();
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == 3; }));
    // "second" was not sent itself, but it gets the error of the update that took its place.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"first:ok", "second:DataUpdateRateExceeded",
                                                  "third:DataUpdateRateExceeded"}));
}

TEST_F(AsyncBackendClientTest, ALoginOvertakenByLogoutLeavesTheClientLoggedOut) {
    bool answered = false;
    // Both handlers count as an answer, because the result of this race is left open; what matters
    // is the state afterwards.
    Client().LoginWithCustomId("device-1", true, [&](const LoginResult&) { answered = true; },
                               [&](const BackendError&) { answered = true; });
    // Called without waiting, so the login may not have reached the backend yet. Its session must
    // not become the client's when it arrives.
    Client().Logout();
    ASSERT_TRUE(DrainUntil([&] { return answered; }));
    EXPECT_FALSE(Client().IsLoggedIn());
    std::optional<BackendError> error;
    Client().GetPlayerData([](const auto&) {}, [&](const BackendError& e) { error = e; });
    ASSERT_TRUE(DrainUntil([&] { return error.has_value(); }));
    EXPECT_EQ(error->message, "Not logged in");
    // Whichever came first, the session the login opened does not stay open on the backend.
    std::unique_lock lock(_shared->mutex);
    EXPECT_TRUE(_shared->changed.wait_for(lock, std::chrono::seconds(10), [&] { return _shared->validTokens.empty(); }));
}

// What a call's deadline does, on a clock moved by hand: one update held at the server's gate.
struct DeadlineCase {
    const char* name;
    int waitedMs;             // how long the update is held before the server is let to answer
    bool cancelEndsRequest;   // an aborted request ends at once (else it still answers, late)
    std::vector<std::string> outcomes;
    int cancelled;
};

// GoogleTest finds this by the parameter's type and prints the case's name instead of its raw
// bytes.
void PrintTo(const DeadlineCase& deadlineCase, std::ostream* out) { *out << deadlineCase.name; }

class CallDeadlineTest : public AsyncBackendClientTest, public ::testing::WithParamInterface<DeadlineCase> {};

TEST_P(CallDeadlineTest, AnUpdateAnswersOnceInTimeOrFailsAtItsDeadlineAndItsLateAnswerIsDropped) {
    const DeadlineCase& param = GetParam();
    // Has to come before LogIn, which would otherwise log in a client that is thrown away here.
    ClientWithDeadline();
    LogIn();
    CloseGate();
    {
        std::lock_guard lock(_shared->mutex);
        _shared->cancelEndsUpdates = param.cancelEndsRequest;
    }
    std::vector<std::string> outcomes;
    Client().UpdatePlayerData({{"Data", "v1"}}, [&] { outcomes.push_back("ok"); },
                              [&](const BackendError& e) { outcomes.push_back(e.message); });
    WaitForStartedUpdates(1);
    // The limit is 10000 ms and counts as reached at exactly that value: 9999 is still in time,
    // 10000 fails.
    AdvanceClock(param.waitedMs);
    Settle();
    // Ends the update that is still held. If the cancel has ended it already, the opening stays
    // unused.
    LetOneUpdateThrough();
    Settle();
    // Another minute, so an update that stayed on the deadline list after its answer would now
    // fail or be cancelled a second time.
    AdvanceClock(60000);  // an answer already applied is never failed afterwards
    Settle();
    EXPECT_EQ(outcomes, param.outcomes);
    EXPECT_EQ(CancelledUpdates(), param.cancelled);
}

// The same steps give one answer in each case: in time, cut off at once, or cut off with the
// server answering later. The lambda turns the name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Deadline, CallDeadlineTest,
    ::testing::Values(DeadlineCase{"JustInTime", 9999, true, {"ok"}, 0},
                      DeadlineCase{"AtTheDeadlineAborted", 10000, true, {"Request timeout"}, 1},
                      DeadlineCase{"AtTheDeadlineAnsweringLate", 10000, false, {"Request timeout"}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AsyncBackendClientTest, AnEntrysNextUpdateStartsOnlyOnceTheOverdueOneHasEnded) {
    ClientWithDeadline();
    LogIn();
    CloseGate();
    {
        std::lock_guard lock(_shared->mutex);
        _shared->cancelEndsUpdates = false;  // the server still answers the cut-off request, late
    }
    std::vector<std::string> outcomes;
    Client().UpdatePlayerData({{"Data", "v1"}}, [&] { outcomes.push_back("v1 ok"); },
                              [&](const BackendError& e) { outcomes.push_back("v1 " + e.message); });
    WaitForStartedUpdates(1);
    // Waits behind v1, which is still at the gate for the same entry.
    Client().UpdatePlayerData({{"Data", "v2"}}, [&] { outcomes.push_back("v2 ok"); },
                              [&](const BackendError& e) { outcomes.push_back("v2 " + e.message); });
    AdvanceClock(10000);
    Settle();
    // v2 was asked at the same clock time as v1 and has not timed out: the time spent waiting its
    // turn does not count against it.
    EXPECT_EQ(outcomes, std::vector<std::string>{"v1 Request timeout"});
    EXPECT_EQ(Started().size(), 1u) << "v2 started while v1 could still land";

    LetOneUpdateThrough();  // v1's late answer: dropped, and only now v2 goes out
    WaitForStartedUpdates(2);
    LetOneUpdateThrough();
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"v1 Request timeout", "v2 ok"}));
    std::lock_guard lock(_shared->mutex);
    // Sending v2 while v1 could still arrive might have left v1 as the stored value; one after the
    // other, the newer value stays.
    EXPECT_EQ(_shared->stored["Data"], "v2");
    EXPECT_EQ(_shared->maxInFlightOfOneEntry, 1);
}

// How the pilot's session ends while its update "a1" is in flight and a newer "a2" waits behind it.
struct SessionChangeCase {
    const char* name;
    bool logOut;
    bool guestLogsIn;  // afterwards; the guest then saves "b1"
};

// Shows the case by its name in failure output.
void PrintTo(const SessionChangeCase& sessionCase, std::ostream* out) { *out << sessionCase.name; }

class SessionChangeTest : public AsyncBackendClientTest, public ::testing::WithParamInterface<SessionChangeCase> {};

TEST_P(SessionChangeTest, TheLeftSessionsUpdatesAnswerAsEndedAndTheWaitingOneNeverGoesOut) {
    const SessionChangeCase& param = GetParam();
    LogIn();
    // Taken while the pilot's is the one session open, to compare later with the token that "a1"
    // went out under.
    const std::string pilot = OnlyValidToken();
    CloseGate();
    std::vector<std::string> outcomes;
    Update("a1", outcomes);
    // Makes sure "a1" has been sent before "a2" is asked, or "a2" would replace it instead of
    // waiting.
    WaitForStartedUpdates(1);
    Update("a2", outcomes);
    if (param.logOut) {
        Client().Logout();
        WaitForRevokes(1);  // the backend refuses "a1" when it arrives
    }
    std::string guest;
    if (param.guestLogsIn) {
        LogInAsGuest();
        // Just the beginning of the token, since the number at its end depends on how many
        // sessions were held and revoked.
        guest = "token-guest-device-";
        // Same entry as "a1", so it too has to wait until that update has ended.
        Update("b1", outcomes);
    }
    LetOneUpdateThrough();
    if (param.guestLogsIn) {
        // "a1" and "b1" make two. Had "a2" gone out, it would have been the second.
        WaitForStartedUpdates(2);
        LetOneUpdateThrough();
    }
    std::vector<std::string> expected{"a1 Session ended", "a2 Session ended"};
    if (param.guestLogsIn) expected.push_back("b1 ok");
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == expected.size(); }));
    // Leaves time for an answer given twice or a late send to show before the comparisons.
    Settle();
    EXPECT_EQ(outcomes, expected);

    // "a2" never went out, under either session; "b1" went out under the guest's alone.
    std::vector<std::pair<std::string, std::string>> sent{{"Data", "a1"}};
    if (param.guestLogsIn) sent.emplace_back("Data", "b1");
    EXPECT_EQ(Started(), sent);
    const std::vector<std::string> tokens = StartedTokens();
    ASSERT_EQ(tokens.size(), sent.size());
    EXPECT_EQ(tokens[0], pilot);
    if (param.guestLogsIn) {
        // rfind with position 0 can match at the start alone, so this asks whether the token
        // begins with the guest's prefix.
        EXPECT_EQ(tokens[1].rfind(guest, 0), 0u) << tokens[1];
    }
    EXPECT_EQ(Client().IsLoggedIn(), param.guestLogsIn);
    if (!param.guestLogsIn) return;

    // The guest's own refusal is the guest's: it reaches the game as such and ends the session.
    {
        std::lock_guard lock(_shared->mutex);
        // Ends the guest's session on the backend while the client still believes in it.
        _shared->validTokens.clear();
    }
    OpenGate();
    Update("b2", outcomes);
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == expected.size() + 1; }));
    // The current session's refusal keeps its own text, where answers of a left session read
    // "Session ended".
    EXPECT_EQ(outcomes.back(), "b2 Not logged in");
    EXPECT_FALSE(Client().IsLoggedIn());
}

// Covers leaving without a new login, leaving and then another player, and another player straight
// over the open session.
INSTANTIATE_TEST_SUITE_P(SessionEnds, SessionChangeTest,
                         ::testing::Values(SessionChangeCase{"LogOut", true, false},
                                           SessionChangeCase{"LogOutThenAnotherLogin", true, true},
                                           SessionChangeCase{"AnotherLoginWithoutLogOut", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AsyncBackendClientTest, TheSamePlayersRenewedSessionKeepsTheAnswersOfTheOneItReplaced) {
    LogIn();
    CloseGate();
    std::vector<std::string> outcomes;
    Update("a1", outcomes);
    WaitForStartedUpdates(1);
    Update("a2", outcomes);
    // No Logout came before, and the new session has the same player id, so the waiting answers
    // still belong to this player.
    LogIn();  // as after a registration: the same player's new session
    OpenGate();
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == 2; }));
    // Compare SessionChangeTest, where a different player's login turns the same two answers into
    // "Session ended".
    EXPECT_EQ(outcomes, (std::vector<std::string>{"a1 ok", "a2 ok"}));
}

TEST_F(AsyncBackendClientTest, ALoginAfterTheBackendRefusedTheSessionLeavesTheOldSessionsLateRefusalsBehind) {
    LogIn();
    CloseGate();
    std::vector<std::string> outcomes;
    Update("a1", outcomes);
    WaitForStartedUpdates(1);
    {
        std::lock_guard lock(_shared->mutex);
        _shared->validTokens.clear();  // expired on the server
    }
    std::optional<BackendError> refused;
    // This call tells the client that its session is gone, while "a1" is still held at the gate.
    Client().GetTitleData([](const auto&) {}, [&](const BackendError& e) { refused = e; });
    ASSERT_TRUE(DrainUntil([&] { return refused.has_value(); }));
    EXPECT_EQ(refused->message, "Not logged in");  // the session's own loss, as before
    LogIn();                                       // the same player again
    LetOneUpdateThrough();
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == 1; }));
    // The player is the same as before, but the session was lost in between, so "a1" no longer
    // belongs to the current one.
    EXPECT_EQ(outcomes, std::vector<std::string>{"a1 Session ended"});
    // The old update's end must not log out the session opened after it.
    EXPECT_TRUE(Client().IsLoggedIn());
}

TEST_F(AsyncBackendClientTest, ALeftSessionsOverdueUpdateIsNoTimeoutOfTheCurrentOne) {
    ClientWithDeadline();
    LogIn();
    CloseGate();
    std::vector<std::string> outcomes;
    Update("a1", outcomes);
    WaitForStartedUpdates(1);
    Client().Logout();
    LogInAsGuest();
    Update("b1", outcomes);  // waits until "a1" has ended
    // One millisecond short of the deadline that "a1" got when it was sent.
    AdvanceClock(9999);
    Settle();
    EXPECT_TRUE(outcomes.empty());
    AdvanceClock(1);
    WaitForStartedUpdates(2);  // "a1" cut off at its deadline, "b1" goes out
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == 1; }));
    // The deadline did cut "a1" off, but its session had been left, so it is not reported as
    // "Request timeout".
    EXPECT_EQ(outcomes, std::vector<std::string>{"a1 Session ended"});

    // The guest's own update still times out at its deadline, as the guest's.
    AdvanceClock(9999);
    Settle();
    EXPECT_EQ(outcomes.size(), 1u);
    // "b1" went out 10000 ms after "a1", and its own 10000 ms are counted from there and end now.
    AdvanceClock(1);
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes.back(), "b1 Request timeout");
    // A timeout fails the call without ending the session.
    EXPECT_TRUE(Client().IsLoggedIn());
}

TEST_F(AsyncBackendClientTest, ADeletionEndsItsSessionForTheAnswersStillOnTheirWay) {
    LogIn();
    CloseGate();
    std::vector<std::string> outcomes;
    Update("a1", outcomes);
    WaitForStartedUpdates(1);
    bool deleted = false;
    Client().DeleteAccount(
        "secret1", [&] { deleted = true; }, [&](const BackendError& e) { FAIL() << e.message; });
    ASSERT_TRUE(DrainUntil([&] { return deleted; }));
    // The deletion succeeded while "a1" was held, so its token is no longer valid when it passes
    // the gate.
    LetOneUpdateThrough();  // refused: the account is gone
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == 1; }));
    // Not "Not logged in": the client had already left that session when the refusal came.
    EXPECT_EQ(outcomes, std::vector<std::string>{"a1 Session ended"});
}

TEST_F(AsyncBackendClientTest, ALeftSessionsCallsAnswerAsEndedWhateverTheyGot) {
    LogIn();
    std::vector<std::string> outcomes;
    // Makes an error handler for each tag, so one list shows which call ended in which way.
    auto note = [&](const std::string& tag) {
        return [&outcomes, tag](const BackendError& e) { outcomes.push_back(tag + " " + e.message); };
    };
    // Answers already posted but not yet run on the main thread when the session changes.
    Client().GetTitleData([&](const auto&) { outcomes.push_back("title ok"); }, note("title"));
    Client().ExecuteFunction(
        "CheckDate", [&](const auto&) { outcomes.push_back("date ok"); }, note("date"));
    Client().GetPlayerData([&](const auto&) { outcomes.push_back("data ok"); }, note("data"));
    // Waits for the workers without draining, so the three successful answers sit in the queue
    // when Logout comes.
    ASSERT_TRUE(Client().WaitUntilIdle(std::chrono::seconds(10)));
    Client().Logout();
    ASSERT_TRUE(DrainUntil([&] { return outcomes.size() == 3; }));
    // The three calls may finish on different workers in any order, so the order is taken out of
    // the comparison.
    std::sort(outcomes.begin(), outcomes.end());
    // The success handlers did not run although the backend had answered: the session is checked
    // when an answer is delivered and not just when it arrives.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"data Session ended", "date Session ended", "title Session ended"}));
}

}  // namespace
}  // namespace propwash::platform
