/*
 * Runs one set of account, session and player-data cases twice, against a client over the embedded
 * backend and against one that speaks HTTP to a local server, and holds both to the same literal
 * codes, texts and values. SetUp picks the backend from the test parameter; from there the cases
 * work through the BackendClient interface. Answers arrive as callbacks while the main-thread
 * queue is drained, so the fixture starts a call, drains the queue and hands back the outcome as
 * plain data. The client carries one session at a time, so the order of logins, logouts and data
 * calls within a case matters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "online/embedded/BackendClients.h"
#include "server/storage/SqliteStorage.h"
#include "tests/online/BackendTestSupport.h"
#include "tests/online/LocalServer.h"

namespace propwash::platform {
namespace {

using testing::DrainUntil;

// The game talks to its embedded backend or to propwash-server over HTTP, and must not be able to
// tell them apart: every case here runs against both, and expects the same answers.
enum class ClientKind { Embedded, Http };

// The outcome of one call. A success fills value and a failure fills error; if no answer came
// before the timeout, both stay empty.
template <class Value>
struct Answer {
    std::optional<Value> value;
    std::optional<BackendError> error;
};

// Owns the temporary directory, the server (in HTTP mode only) and the client of one case. The
// call helpers are public because the rows of RefusalCase reach them through a reference to this
// base class, which protected access would not allow from a test body.
class BackendClientContractTest : public ::testing::TestWithParam<ClientKind> {
public:
    void SetUp() override {
        // The queue is shared by the whole process, so callbacks left over from an earlier test
        // are dropped before they can run in this one.
        MainThreadQueue::Instance().Clear();
        BackendClientOptions options;
        if (GetParam() == ClientKind::Http) {
            // The server has to come first: its address is needed to create the client.
            _server = std::make_unique<testing::LocalServer>(_directory.Path());
            options.serverUrl = _server->Url();
        } else {
            // DatabasePath builds the same path again, so the two must change together.
            options.dataDirectory = (_directory.Path() / "data").string();
            options.minimalPasswordHashing = true;
            // The same service time as the local server's, which lets one literal timestamp be
            // expected from CheckDate in both modes.
            options.clock = [] { return testing::LocalServer::ServiceTime(); };
        }
        std::string error;
        _client = BackendClients::Create(options, &error);
        ASSERT_TRUE(_client) << error;
    }
    void TearDown() override {
        // The client goes while its server is still there, and the queue is cleared last, so
        // callbacks posted during either shutdown are dropped as well.
        _client.reset();
        _server.reset();
        MainThreadQueue::Instance().Clear();
    }

    // Must be called while _server is still set in HTTP mode. A null _server selects the embedded
    // path, so a call after the reset would name the wrong file.
    std::string DatabasePath() const {
        if (_server) return _server->DatabasePath();
        return (_directory.Path() / "data" / BackendClientOptions::EmbeddedDatabaseName).string();
    }

    // Makes an asynchronous call blocking. The start function receives a success and a failure
    // callback that write into the local answer, and DrainUntil runs queued callbacks on this
    // thread until one of them has written. Both callbacks hold references to that local, so they
    // have to run before Await returns. Value is named by the caller because nothing in the
    // arguments lets the compiler deduce it.
    template <class Value, class Start>
    Answer<Value> Await(Start start) {
        Answer<Value> answer;
        start([&](const Value& value) { answer.value = value; }, [&](const BackendError& error) { answer.error = error; });
        // EXPECT and not ASSERT, since a fatal gtest assertion needs a function that returns void.
        // A timeout is recorded as a failure and the empty answer is returned.
        EXPECT_TRUE(DrainUntil([&] { return answer.value || answer.error; }));
        return answer;
    }
    // Adapts calls whose success carries no value: the plain success becomes a bool that Await can
    // store, and only the error is handed back. An empty result therefore means success, which is
    // why the cases write EXPECT_FALSE around updates. A timeout gives an empty result too, but
    // Await has recorded the failure by then.
    std::optional<BackendError> Done(const std::function<void(BackendClient::DoneHandler, BackendClient::ErrorHandler)>& start) {
        return Await<bool>([&](auto ok, auto fail) { start([ok] { ok(true); }, fail); }).error;
    }

    Answer<LoginResult> Register(const std::string& email, const std::string& password = "secret123") {
        return Await<LoginResult>([&](auto ok, auto fail) { _client->RegisterWithEmail(email, password, ok, fail); });
    }
    Answer<LoginResult> Login(const std::string& email, const std::string& password) {
        return Await<LoginResult>([&](auto ok, auto fail) { _client->LoginWithEmail(email, password, ok, fail); });
    }
    // With create set to false, a device id without an account is refused with AccountNotFound and
    // no account is made.
    Answer<LoginResult> Guest(const std::string& device, bool create = true) {
        return Await<LoginResult>([&](auto ok, auto fail) { _client->LoginWithCustomId(device, create, ok, fail); });
    }
    Answer<nlohmann::json> CheckDate() {
        return Await<nlohmann::json>([&](auto ok, auto fail) { _client->ExecuteFunction("CheckDate", ok, fail); });
    }
    Answer<std::map<std::string, PlayerDataEntry>> PlayerData() {
        return Await<std::map<std::string, PlayerDataEntry>>([&](auto ok, auto fail) { _client->GetPlayerData(ok, fail); });
    }
    std::optional<BackendError> Update(const std::map<std::string, std::string>& data) {
        return Done([&](auto ok, auto fail) { _client->UpdatePlayerData(data, ok, fail); });
    }
    // A save as the game makes it: a clock check, then the update.
    std::optional<BackendError> Save(const std::string& entry, const std::string& value) {
        if (auto error = CheckDate().error) return error;
        return Update({{entry, value}});
    }

protected:
    // Members are destroyed in reverse order, so the directory outlasts the server and the client
    // that keep files in it.
    testing::TemporaryDirectory _directory;
    std::unique_ptr<testing::LocalServer> _server;
    std::unique_ptr<BackendClient> _client;
};

TEST_P(BackendClientContractTest, TheDeviceCredentialLogsInUntilALogOutThatNamesItAndDeletionEndsEverything) {
    auto registered = Register("device@example.com", "secret123");
    ASSERT_TRUE(registered.value);
    const std::string credential = registered.value->deviceCredential;
    EXPECT_EQ(credential.size(), 64u);
    auto login = Login("device@example.com", "secret123");
    // The second login gets a credential of its own, and the first one stays valid: the device
    // login below still uses it. The guest login in between moves the session to another account,
    // so the player id compared afterwards must come from the credential and not from a leftover
    // session.
    ASSERT_TRUE(login.value);
    EXPECT_EQ(login.value->deviceCredential.size(), 64u);
    EXPECT_NE(login.value->deviceCredential, credential);
    EXPECT_TRUE(Guest("0123456789abcdef0123456789abcdef").value->deviceCredential.empty()) << "a guest has none";

    auto byDevice = Await<LoginResult>(
        [&](auto ok, auto fail) { _client->LoginWithDeviceCredential(credential, ok, fail); });
    ASSERT_TRUE(byDevice.value) << byDevice.error->message;
    EXPECT_EQ(byDevice.value->playerId, registered.value->playerId);
    EXPECT_TRUE(byDevice.value->deviceCredential.empty()) << "the device keeps its own";

    auto exported = Await<nlohmann::json>([&](auto ok, auto fail) { _client->ExportAccount(ok, fail); });
    ASSERT_TRUE(exported.value);
    EXPECT_EQ((*exported.value)["account"]["email"], "device@example.com");

    // Takes no handlers. The client has to count as logged out at once, before the backend has
    // dealt with the revocation.
    _client->LogoutAndRevokeDevice(credential);
    EXPECT_FALSE(_client->IsLoggedIn());
    auto refused = Await<LoginResult>([&](auto ok, auto fail) {
        // The revoke goes out without being waited for; the next login comes after it.
        ASSERT_TRUE(_client->WaitUntilIdle(std::chrono::seconds(10)));
        _client->LoginWithDeviceCredential(credential, ok, fail);
    });
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code, "InvalidDeviceCredential");

    ASSERT_TRUE(Login("device@example.com", "secret123").value);
    // A refused deletion must leave both the account and the session in place; the deletion with
    // the right password then works in that same session.
    auto wrong = Done([&](auto ok, auto fail) { _client->DeleteAccount("not-the-password", ok, fail); });
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->code, "WrongPassword");
    EXPECT_TRUE(_client->IsLoggedIn());
    EXPECT_FALSE(Done([&](auto ok, auto fail) { _client->DeleteAccount("secret123", ok, fail); }));
    EXPECT_FALSE(_client->IsLoggedIn());
    // Compares with an address that was never registered, so a deleted account has to look the
    // same to a login as one that never existed.
    EXPECT_EQ(Login("device@example.com", "secret123").error->code, Login("nobody@example.com", "secret123").error->code)
        << "the account is gone";
    EXPECT_TRUE(Register("device@example.com").value) << "the e-mail can register anew";
}

// Both backends are compared with literals and not with each other, so a difference shows up as a
// failure of the one that deviates. The data calls use the session from the registration, which
// the later logins replace.
TEST_P(BackendClientContractTest, EveryCallAnswersAlike) {
    auto registered = Register("pilot@example.com");
    ASSERT_TRUE(registered.value) << registered.error->message;
    EXPECT_TRUE(registered.value->newlyCreated);
    // regex_match has to cover the whole string, so the id is exactly 16 lowercase hexadecimal
    // digits.
    EXPECT_TRUE(std::regex_match(registered.value->playerId, std::regex("[0-9a-f]{16}"))) << registered.value->playerId;

    auto title = Await<std::map<std::string, std::string>>([&](auto ok, auto fail) { _client->GetTitleData(ok, fail); });
    ASSERT_TRUE(title.value);
    EXPECT_EQ(*title.value, (std::map<std::string, std::string>{{"Version", "24"}}));
    auto checked = CheckDate();
    ASSERT_TRUE(checked.value);
    EXPECT_EQ(*checked.value, "2026-12-24T03:48:28.123Z");

    auto empty = PlayerData();
    ASSERT_TRUE(empty.value);
    EXPECT_TRUE(empty.value->empty());
    // Cyrillic letters, an escaped quote and SQL punctuation must come back byte for byte, whether
    // the record went through HTTP or straight to the embedded backend.
    const std::string record = R"({"money":1500.5,"name":"Лётчик","quote":"\"'; --"})";
    // The empty string is a value like any other: the size of 2 checked below shows that it
    // neither drops nor skips its entry.
    EXPECT_FALSE(Update({{"Data", record}, {"YesterdayData", ""}}));
    auto entries = PlayerData();
    ASSERT_TRUE(entries.value);
    ASSERT_EQ(entries.value->size(), 2u);
    EXPECT_EQ(entries.value->at("Data").value, record);
    EXPECT_EQ(entries.value->at("YesterdayData").value, "");
    EXPECT_TRUE(std::regex_match(entries.value->at("Data").lastUpdated, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));

    // Registered in lower case and now given with capitals: the address has to lead to the same
    // player.
    auto login = Login("PILOT@example.com", "secret123");
    ASSERT_TRUE(login.value);
    EXPECT_FALSE(login.value->newlyCreated);
    EXPECT_EQ(login.value->playerId, registered.value->playerId);
    auto guest = Guest("device-contract");
    ASSERT_TRUE(guest.value);
    EXPECT_TRUE(guest.value->newlyCreated);
    // The account exists since the call before, so create can be false here and the same player id
    // must come back.
    auto guestAgain = Guest("device-contract", false);
    ASSERT_TRUE(guestAgain.value);
    EXPECT_FALSE(guestAgain.value->newlyCreated);
    EXPECT_EQ(guestAgain.value->playerId, guest.value->playerId);
}

// One row of the refusal table. The call gets the fixture and its client as arguments and returns
// the error it provoked, or nothing if the backend accepted it; the label only serves failure
// messages.
struct RefusalCase {
    const char* what;
    std::function<std::optional<BackendError>(BackendClientContractTest&, BackendClient&)> call;
    const char* code;
    const char* message;  // nullptr: compared by code only
};

TEST_P(BackendClientContractTest, RefusalsCarryTheSameCodesAndTexts) {
    // Opens the session for the first row and creates the account that the wrong-password,
    // taken-address and recovery rows depend on.
    ASSERT_TRUE(Register("taken@example.com").value);
    using Self = BackendClientContractTest;
    auto loginError = [](Self& self, const std::string& email, const std::string& password) {
        return self.Login(email, password).error;
    };
    // Several rows sit just past a limit: "12345" has 5 characters where the text asks for at
    // least 6, and 300 * 1024 + 1 gives 307201 bytes, one more than 300 KB. The rows share one
    // client and run in this order.
    const std::vector<RefusalCase> cases = {
        {"wrong password", [&](Self& s, BackendClient&) { return loginError(s, "taken@example.com", "wrong-one"); },
         "InvalidEmailOrPassword", "Неверный адрес электронной почты или пароль"},
        {"unknown e-mail", [&](Self& s, BackendClient&) { return loginError(s, "nobody@example.com", "secret123"); },
         "InvalidEmailOrPassword", "Неверный адрес электронной почты или пароль"},
        {"e-mail taken", [](Self& s, BackendClient&) { return s.Register("Taken@example.com").error; },
         "EmailAlreadyRegistered", "Этот адрес электронной почты уже зарегистрирован"},
        {"bad e-mail", [](Self& s, BackendClient&) { return s.Register("pilot'; DROP TABLE accounts").error; },
         "InvalidEmail", "Некорректный адрес электронной почты"},
        {"short password", [](Self& s, BackendClient&) { return s.Register("new@example.com", "12345").error; },
         "InvalidPassword", "Пароль должен содержать от 6 до 100 символов"},
        {"password of spaces", [](Self& s, BackendClient&) { return s.Register("new@example.com", "      ").error; },
         "InvalidPassword", "Пароль не может состоять из одних пробелов или содержать управляющие символы"},
        {"unknown device", [](Self& s, BackendClient&) { return s.Guest("no-such-device", false).error; },
         "AccountNotFound", "Аккаунт не найден"},
        {"wrong title id", [](Self& s, BackendClient& c) {
             // The address belongs to an existing account, so the refusal has to come from the
             // title id.
             return s.Done([&](auto ok, auto fail) { c.SendAccountRecoveryEmail("taken@example.com", "ZZZZZ", ok, fail); });
         }, "InvalidTitleId", "Неверный идентификатор игры"},
        {"unknown function", [](Self& s, BackendClient& c) {
             return s.Await<nlohmann::json>([&](auto ok, auto fail) { c.ExecuteFunction("GrantCoins", ok, fail); }).error;
         }, "UnknownFunction", "Unknown function: GrantCoins"},
        {"eleven entries", [](Self& s, BackendClient&) {
             std::map<std::string, std::string> data;
             // Produces Entry0 to Entry10, eleven different keys, so the map merges none of them.
             for (int i = 0; i < 11; ++i) data["Entry" + std::to_string(i)] = "x";
             return s.Update(data);
         }, "TooManyEntries", "Too many entries in one update"},
        {"a value over 300 KB", [](Self& s, BackendClient&) { return s.Update({{"Data", std::string(300 * 1024 + 1, 'x')}}); },
         "DataTooLarge", nullptr},
        {"a name of 65 letters", [](Self& s, BackendClient&) { return s.Update({{std::string(65, 'n'), "x"}}); },
         "InvalidRequest", nullptr},
        {"a value that is not UTF-8", [](Self& s, BackendClient&) { return s.Update({{"Data", "\xff\xfe"}}); },
         "InvalidRequest", nullptr},
    };
    for (const RefusalCase& c : cases) {
        // Refusals of logins leave the client logged out; log in again for the session calls.
        if (!_client->IsLoggedIn()) {
            ASSERT_TRUE(Login("taken@example.com", "secret123").value) << c.what;
        }
        std::optional<BackendError> error = c.call(*this, *_client);
        // Stops the test if the call was accepted, before the empty optional would be read.
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code, c.code) << c.what << ": " << error->message;
        if (c.message) {
            EXPECT_EQ(error->message, c.message) << c.what;
        }
    }
}

// The same four calls are refused before the first login and again after the logout, with one
// successful update between them to show that the session made the difference.
TEST_P(BackendClientContractTest, SessionCallsSayNotLoggedInWithoutASession) {
    // An ASSERT inside this lambda leaves only the lambda, so a failure in the first round does
    // not keep the rest of the test from running.
    auto expectNotLoggedIn = [&](const char* when) {
        const std::vector<std::optional<BackendError>> errors = {
            Await<std::map<std::string, std::string>>([&](auto ok, auto fail) { _client->GetTitleData(ok, fail); }).error,
            CheckDate().error, PlayerData().error, Update({{"Data", "x"}})};
        for (const auto& error : errors) {
            ASSERT_TRUE(error) << when;
            EXPECT_EQ(error->code, "NotLoggedIn") << when;
            EXPECT_EQ(error->message, "Not logged in") << when;
        }
    };
    expectNotLoggedIn("before any login");
    ASSERT_TRUE(Guest("device-session").value);
    EXPECT_FALSE(Update({{"Data", "x"}}));
    _client->Logout();
    expectNotLoggedIn("after logout");
    ASSERT_TRUE(Guest("device-session").value);
    // The same device id leads back to the same account, so the value saved before the logout is
    // still there.
    EXPECT_EQ(PlayerData().value->at("Data").value, "x");
}

// Each guest login replaces the session without a logout in between, so reads and writes have to
// follow the latest login. B must start empty although A has just written an entry of the same
// name.
TEST_P(BackendClientContractTest, PlayersSeeOnlyTheirOwnData) {
    ASSERT_TRUE(Guest("device-A").value);
    EXPECT_FALSE(Update({{"Data", "A's progress"}}));
    ASSERT_TRUE(Guest("device-B").value);
    auto fresh = PlayerData();
    ASSERT_TRUE(fresh.value);
    EXPECT_TRUE(fresh.value->empty());
    EXPECT_FALSE(Update({{"Data", "B's progress"}}));
    ASSERT_TRUE(Guest("device-A").value);
    EXPECT_EQ(PlayerData().value->at("Data").value, "A's progress");
}

TEST_P(BackendClientContractTest, NormalPlayMeetsNoLimitAndAFloodOfUpdatesIsToldSo) {
    ASSERT_TRUE(Register("busy@example.com").value);
    // The login sequence: title data, a clock check, two reads, four backups and the menu's save.
    auto title = Await<std::map<std::string, std::string>>([&](auto ok, auto fail) { _client->GetTitleData(ok, fail); });
    ASSERT_TRUE(title.value);
    ASSERT_TRUE(CheckDate().value);
    ASSERT_TRUE(PlayerData().value);
    ASSERT_TRUE(PlayerData().value);
    // Five saves, each a clock check followed by an update, make ten calls without a pause.
    for (const char* entry : {"YesterdayData", "BeforeYesterdayData", "10DaysAgoData", "30DaysAgoData", "Data"}) {
        EXPECT_FALSE(Save(entry, "{}")) << entry;
    }
    // A panel closing: five saves in one frame.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Save("Data", "{\"panel\":" + std::to_string(i) + "}")) << i;

    // A flood of updates (distinct entries, so none replaces another): refused past the burst of 30.
    int accepted = 0;
    std::vector<BackendError> refusals;
    for (int i = 0; i < 40; ++i) {
        // Cycles through Flood0 to Flood9, so 40 rounds use each name four times. Update waits for
        // its answer, so one call is finished before the next starts.
        std::optional<BackendError> error = Update({{"Flood" + std::to_string(i % 10), std::to_string(i)}});
        if (error) refusals.push_back(*error);
        else ++accepted;
    }
    // The bound leaves room for the saves made just before: if all ten still count against the
    // burst of 30, 20 updates remain.
    EXPECT_GE(accepted, 20);
    ASSERT_FALSE(refusals.empty());
    for (const BackendError& refusal : refusals) {
        EXPECT_EQ(refusal.code, "DataUpdateRateExceeded");
        EXPECT_EQ(refusal.message, "DataUpdateRateExceeded");
    }
    // A refused update must not cost the player the session.
    EXPECT_TRUE(_client->IsLoggedIn());
}

TEST_P(BackendClientContractTest, AFloodOfCallsIsThrottledWithTheGamesText) {
    ASSERT_TRUE(Guest("device-flood").value);
    std::optional<BackendError> throttled;
    // Stops at the first error. If 200 calls pass without one, throttled stays empty and the next
    // check fails.
    for (int i = 0; i < 200 && !throttled; ++i) throttled = CheckDate().error;
    ASSERT_TRUE(throttled);
    EXPECT_EQ(throttled->code, "APIRequestRateExceeded");
    EXPECT_EQ(throttled->message, "The client has exceeded the maximum API request rate and is being throttled");
    EXPECT_TRUE(_client->IsLoggedIn());
}

// Both requests succeed, so the answer does not reveal whether an address has an account. The
// difference shows only in the outbox.
TEST_P(BackendClientContractTest, RecoveryMailWaitsInTheOutboxOnlyForAnAccount) {
    ASSERT_TRUE(Register("forgot@example.com").value);
    for (const char* email : {"forgot@example.com", "nobody@example.com"}) {
        EXPECT_FALSE(Done([&](auto ok, auto fail) { _client->SendAccountRecoveryEmail(email, _client->TitleId(), ok, fail); }))
            << email;
    }
    // Ending the backend finishes the mails it writes off the request.
    const std::string database = DatabasePath();
    // The path was read first because DatabasePath needs the live server in HTTP mode.
    _client.reset();
    _server.reset();
    std::string error;
    auto outbox = server::SqliteStorage::Open(database, error)->ListOutbox();
    ASSERT_TRUE(outbox.ok()) << error;
    // One message for two requests: the registered address got its mail and the unknown one got
    // none.
    ASSERT_EQ(outbox.value->size(), 1u);
    EXPECT_EQ(outbox.value->at(0).recipient, "forgot@example.com");
    EXPECT_TRUE(std::regex_search(outbox.value->at(0).body, std::regex("/recover\\?token=[0-9a-f]{64}")));
}

// The last argument names the two instances for test output and filters. Names must be unique, so
// a further ClientKind would need its own branch here instead of falling through to "Http".
INSTANTIATE_TEST_SUITE_P(BothClients, BackendClientContractTest,
                         ::testing::Values(ClientKind::Embedded, ClientKind::Http),
                         [](const ::testing::TestParamInfo<ClientKind>& info) {
                             return info.param == ClientKind::Embedded ? std::string("Embedded") : std::string("Http");
                         });

}  // namespace
}  // namespace propwash::platform
