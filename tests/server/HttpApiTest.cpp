/*
 * Drives the HTTP API over real loopback connections: the fixture puts a BackendService on a fresh
 * SQLite database behind an HttpApi, and a cpp-httplib client sends requests and compares status,
 * headers and JSON. SetUp starts a default server, and a test needing other options, storage or
 * clocks calls StartWith again, which replaces server, service and client together. The server
 * works on a reference to the service, so it has to be gone before the service is replaced or
 * destroyed. Requests go through Post and PostRaw, or straight through _client where a test needs
 * its own headers or a page instead of JSON. The log sink is shared by the whole process, so
 * TearDown puts it back.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <future>
#include <thread>
#include <nlohmann/json.hpp>
#include <regex>

#include "server/core/BackendService.h"
#include "shared/Log.h"
#include "server/http/HttpApi.h"
#include "server/storage/SqliteStorage.h"
#include "tests/server/FullDiskStorage.h"
#include "tests/server/ManualClock.h"
#include "tests/server/ServiceTestBed.h"
#include "tests/server/UnavailableStorage.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using nlohmann::json;
using testing::ManualClock;
using testing::ServiceTestBed;
using propwash::testing::TemporaryDirectory;

// A service over a fresh database behind the HTTP API on 127.0.0.1 and an OS-chosen port.
class HttpApiTest : public ::testing::Test {
protected:
    // Tests that call StartWith themselves replace this server. Both use http.db in the same
    // directory unless a storage is passed, so accounts made before a restart would still be
    // there.
    void SetUp() override { StartWith(Config()); }

    // The test bed's configuration with only realClock changed, which here follows the machine.
    // CheckDate still answers the test bed's fixed start time, which is why its result can be
    // compared as an exact string.
    ServiceConfig Config() {
        ServiceConfig config = ServiceTestBed::FastConfig(_clock);
        config.realClock = [] { return std::chrono::system_clock::now(); };
        return config;
    }

    // Host, port, threads and failure logging are overwritten here, so a test's options only
    // matter for the other fields, such as corsOrigin, payloadMaxBytes or the TLS files. Passing a
    // storage keeps http.db from being opened.
    void StartWith(ServiceConfig config, std::unique_ptr<Storage> storage = nullptr, HttpApiOptions options = {}) {
        // The old server goes first: it was started on *_service, which is replaced a few lines
        // below, and a request still running would be left with a destroyed service.
        _api.reset();
        std::string error;
        if (!storage) storage = SqliteStorage::Open(_directory.File("http.db"), error);
        ASSERT_NE(storage, nullptr) << error;
        _service = std::make_unique<BackendService>(std::move(storage), std::move(config));
        options.host = "127.0.0.1";
        // Port 0 lets the system choose a free port, so tests can run side by side. The real
        // number is known only after Bind, hence the client is made last, from Port().
        options.port = 0;
        options.threads = 4;
        options.logFailedRequests = true;
        _api = std::make_unique<HttpApi>(options);
        ASSERT_TRUE(_api->Bind(error)) << error;
        ASSERT_TRUE(_api->Start(*_service));
        _client = std::make_unique<httplib::Client>("127.0.0.1", _api->Port());
        _client->set_tcp_nodelay(true);
        // Ten seconds, so a request that hangs ends as a failed result instead of blocking the
        // test run.
        _client->set_read_timeout(10, 0);
    }

    // The server is stopped before the sink is taken away, so its last log lines still go where
    // the test wanted them.
    void TearDown() override {
        _api.reset();
        Log::SetSink({});
    }

    // Status 0 means that no HTTP answer came at all. A body that is not JSON becomes a discarded
    // value, because the parser is told not to throw.
    struct Reply {
        int status = 0;
        json body;
        httplib::Headers headers;
    };

    Reply Post(const std::string& path, const json& body, const std::string& token = "") {
        return PostRaw(path, body.dump(), token);
    }

    // Sends the body byte for byte, so tests can pass text that is not JSON. An empty token sends
    // no Authorization header at all, which is a different case from an empty bearer token.
    Reply PostRaw(const std::string& path, const std::string& body, const std::string& token = "") {
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        httplib::Result result = _client->Post(path.c_str(), headers, body, "application/json");
        if (!result) return Reply{};
        return Reply{result->status, json::parse(result->body, nullptr, false), result->headers};
    }

    // Returns the session token of the new account. The default password has nine characters but
    // more bytes in UTF-8, so each use also sends non-ASCII text through the API.
    std::string Register(const std::string& email, const std::string& password = "пароль123") {
        Reply reply = Post("/v1/register", {{"email", email}, {"password", password}});
        EXPECT_EQ(reply.status, 200) << reply.body.dump();
        return reply.body["data"].value("sessionToken", "");
    }

    // Only for answers known to be errors: the body is const here, and operator[] on a const json
    // does not add a missing key.
    static json ErrorOf(const Reply& reply) { return reply.body["error"]; }

    TemporaryDirectory _directory;
    ManualClock _clock{ServiceTestBed::Start()};
    // Declared before _api on purpose: members are destroyed in reverse order, so the service
    // outlives the server that refers to it.
    std::unique_ptr<BackendService> _service;
    std::unique_ptr<HttpApi> _api;
    std::unique_ptr<httplib::Client> _client;
};

TEST_F(HttpApiTest, AGameSessionFromRegistrationToLogout) {
    // Registered in mixed case and logged in below in lower case; both must lead to the same
    // playerId.
    Reply registered = Post("/v1/register", {{"email", "Pilot@Mail.ru"}, {"password", "пароль123"}});
    ASSERT_EQ(registered.status, 200);
    const json session = registered.body["data"];
    EXPECT_TRUE(session["newlyCreated"].get<bool>());
    EXPECT_EQ(session["sessionToken"].get<std::string>().size(), 64u);
    EXPECT_FALSE(session["playerId"].get<std::string>().empty());
    EXPECT_GT(session["expiresAt"].get<std::int64_t>(), 0);
    const std::string token = session["sessionToken"];

    Reply title = Post("/v1/title-data", json::object(), token);
    ASSERT_EQ(title.status, 200);
    EXPECT_EQ(title.body["data"]["data"], json({{"Version", "24"}}));

    Reply checked = Post("/v1/functions/execute", {{"functionName", "CheckDate"}}, token);
    ASSERT_EQ(checked.status, 200);
    EXPECT_EQ(checked.body["data"]["functionName"], "CheckDate");
    EXPECT_EQ(checked.body["data"]["result"], "2026-12-23T03:48:28.000Z");

    // The record is JSON to the game but plain text to the server: it travels as a string inside
    // the request and must come back unchanged, Cyrillic included.
    const std::string record = R"({"money":10.5,"name":"Лётчик"})";
    ASSERT_EQ(Post("/v1/player-data/update", {{"data", {{"Data", record}}}}, token).status, 200);
    Reply data = Post("/v1/player-data/get", json::object(), token);
    ASSERT_EQ(data.status, 200);
    EXPECT_EQ(data.body["data"]["entries"]["Data"]["value"], record);
    // Only the form is checked, UTC with three digits of milliseconds, not the moment itself.
    EXPECT_TRUE(std::regex_match(data.body["data"]["entries"]["Data"]["lastUpdated"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));

    Reply guest = Post("/v1/login/custom-id", {{"customId", "device-1"}, {"createAccount", true}});
    ASSERT_EQ(guest.status, 200);
    EXPECT_TRUE(guest.body["data"]["newlyCreated"].get<bool>());
    // The second login must not end the first session: the token from registration is still the
    // one used for the logout below.
    Reply login = Post("/v1/login/email", {{"email", "pilot@mail.ru"}, {"password", "пароль123"}});
    ASSERT_EQ(login.status, 200);
    EXPECT_EQ(login.body["data"]["playerId"], session["playerId"]);

    ASSERT_EQ(Post("/v1/logout", json::object(), token).status, 200);
    // The same request that gave 200 near the start now gives 401, so the logout ended the session
    // on the server and not just in the client.
    Reply after = Post("/v1/title-data", json::object(), token);
    EXPECT_EQ(after.status, 401);
    EXPECT_EQ(ErrorOf(after), json({{"code", "NotLoggedIn"}, {"message", "Not logged in"}}));
}

TEST_F(HttpApiTest, OnlyTheConfiguredPageOriginMayCallFromABrowser) {
    HttpApiOptions options;
    options.corsOrigin = "http://127.0.0.1:8000";
    StartWith(Config(), nullptr, options);
    auto post = [this](const std::string& origin) {
        return _client->Post("/v1/title-data", {{"Origin", origin}}, "{}", "application/json");
    };
    // A browser asks this way before a cross-origin POST that carries an Authorization header or a
    // JSON body, and sends the real request only if the answer permits both.
    auto preflight = [this](const std::string& origin) {
        return _client->Options("/v1/login/custom-id", {{"Origin", origin},
                                                        {"Access-Control-Request-Method", "POST"},
                                                        {"Access-Control-Request-Headers", "authorization,content-type"}});
    };

    httplib::Result allowed = preflight("http://127.0.0.1:8000");
    ASSERT_TRUE(allowed);
    EXPECT_EQ(allowed->status, 204);
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8000");
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Methods"), "POST");
    EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Headers"), "Authorization, Content-Type");
    EXPECT_EQ(allowed->get_header_value("Access-Control-Max-Age"), "7200");
    httplib::Result call = post("http://127.0.0.1:8000");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->status, 401);  // no token: the call itself is answered as without a browser
    EXPECT_EQ(call->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8000");

    // An origin is scheme, host and port together, so port 8001 on the same host is already
    // another one. Browsers send the text "null" for pages without an origin of their own, such as
    // local files.
    for (const char* other : {"http://127.0.0.1:8001", "https://evil.example", "null"}) {
        httplib::Result refused = preflight(other);
        ASSERT_TRUE(refused);
        EXPECT_NE(refused->status, 204) << other;
        EXPECT_FALSE(refused->has_header("Access-Control-Allow-Origin")) << other;
        // It is the browser that enforces the rule: the request does get an answer, but without
        // the allow header the page may not read it.
        httplib::Result foreign = post(other);
        ASSERT_TRUE(foreign);
        EXPECT_FALSE(foreign->has_header("Access-Control-Allow-Origin")) << other;
    }
}

// Uses the very origin the previous test allows, against the default options of SetUp, so the
// missing header can only come from the setting.
TEST_F(HttpApiTest, WithoutACorsOriginNoPageElsewhereMayCall) {
    httplib::Result call = _client->Post("/v1/title-data", {{"Origin", "http://127.0.0.1:8000"}}, "{}", "application/json");
    ASSERT_TRUE(call);
    EXPECT_FALSE(call->has_header("Access-Control-Allow-Origin"));
}

TEST_F(HttpApiTest, ErrorsKeepTheirCodeTextAndStatus) {
    // This account has to exist before the table runs: the wrong password and the second
    // registration both depend on the address being taken.
    const std::string token = Register("taken@mail.ru");
    struct Case {
        const char* path;
        std::string body;
        std::string token;
        int status;
        const char* code;
        const char* message;  // nullptr: not compared
    };
    // Statuses and codes are what clients branch on; the texts are compared only where the table
    // gives one. The value of 300 * 1024 + 1 = 307201 characters is far smaller than the 4 MiB
    // body refused in a later test, so its 413 is about the entry and not the request. The update
    // with keys a to k has eleven entries.
    const std::vector<Case> cases = {
        {"/v1/login/email", R"({"email":"taken@mail.ru","password":"неверный"})", "", 401, "InvalidEmailOrPassword",
         "Неверный адрес электронной почты или пароль"},
        {"/v1/register", R"({"email":"taken@mail.ru","password":"пароль123"})", "", 409, "EmailAlreadyRegistered",
         "Этот адрес электронной почты уже зарегистрирован"},
        {"/v1/register", R"({"email":"taken","password":"пароль123"})", "", 400, "InvalidEmail",
         "Некорректный адрес электронной почты"},
        {"/v1/register", R"({"email":"new@mail.ru","password":"123"})", "", 400, "InvalidPassword",
         "Пароль должен содержать от 6 до 100 символов"},
        {"/v1/login/custom-id", R"({"customId":"unknown","createAccount":false})", "", 404, "AccountNotFound", nullptr},
        {"/v1/recovery/send", R"({"email":"taken@mail.ru","titleId":"WRONG"})", "", 400, "InvalidTitleId", nullptr},
        {"/v1/login/email", R"({"email":"taken@mail.ru"})", "", 400, "InvalidRequest", nullptr},
        {"/v1/login/email", R"({"email": 5, "password": "x"})", "", 400, "InvalidRequest", nullptr},
        {"/v1/login/email", "not json", "", 400, "InvalidRequest", nullptr},
        {"/v1/login/custom-id", R"({"customId":"d","createAccount":"yes"})", "", 400, "InvalidRequest", nullptr},
        {"/v1/title-data", "{}", "", 401, "NotLoggedIn", "Not logged in"},
        {"/v1/functions/execute", R"({"functionName":"GrantCoins"})", token, 400, "UnknownFunction", nullptr},
        {"/v1/player-data/update", R"({"data":{"Data":5}})", token, 400, "InvalidRequest", nullptr},
        {"/v1/player-data/update", R"({"data":"Data"})", token, 400, "InvalidRequest", nullptr},
        {"/v1/player-data/update", R"({"data":{"a":"1","b":"1","c":"1","d":"1","e":"1","f":"1","g":"1","h":"1","i":"1","j":"1","k":"1"}})",
         token, 400, "TooManyEntries", nullptr},
        {"/v1/player-data/update", json{{"data", {{"Data", std::string(300 * 1024 + 1, 'x')}}}}.dump(), token, 413,
         "DataTooLarge", nullptr},
        {"/v1/no-such-route", "{}", "", 404, "NotFound", nullptr},
    };
    // PostRaw and not Post, since one of the bodies is not JSON. The failure text is cut to 80
    // characters to keep the 300 KiB body out of the log.
    for (const Case& c : cases) {
        Reply reply = PostRaw(c.path, c.body, c.token);
        EXPECT_EQ(reply.status, c.status) << c.path << " " << c.body.substr(0, 80);
        // An error object without a code reads as empty text and shows up as a plain mismatch
        // instead of an exception.
        EXPECT_EQ(ErrorOf(reply).value("code", ""), c.code) << c.path << " " << c.body.substr(0, 80);
        if (c.message) {
            EXPECT_EQ(ErrorOf(reply).value("message", ""), c.message) << c.path;
        }
    }
    // A header that is not a bearer token is no session at all.
    httplib::Result basic = _client->Post("/v1/title-data", {{"Authorization", "Basic " + token}}, "{}", "application/json");
    // The token itself is valid here and only the word before it differs, so a 401 proves that the
    // scheme is checked too.
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->status, 401);
}

TEST_F(HttpApiTest, ThrottlingAnswers429WithTheGamesTextAndARetryHint) {
    const std::string token = Register("flood@mail.ru");
    Reply refused;
    // Stops at the first refusal, so the exact limit may change without breaking the test as long
    // as it is reached within 200 calls. If it is not, the assertion below reports the last
    // status.
    for (int i = 0; i < 200 && refused.status != 429; ++i) {
        refused = Post("/v1/functions/execute", {{"functionName", "CheckDate"}}, token);
    }
    ASSERT_EQ(refused.status, 429);
    EXPECT_EQ(ErrorOf(refused)["message"],
              "The client has exceeded the maximum API request rate and is being throttled");
    auto retry = refused.headers.find("Retry-After");
    ASSERT_NE(retry, refused.headers.end());
    // Zero would tell the client to try again at once. Reading it with stoi also demands a number
    // of seconds: the date form that HTTP allows starts with a weekday and would throw.
    EXPECT_GE(std::stoi(retry->second), 1);
}

TEST_F(HttpApiTest, HostileInputGetsAClear4xxStoresNothingAndTheServerGoesOn) {
    const std::string token = Register("owner@mail.ru");
    // The known value the end of the test looks for: if one of the refused updates below took
    // effect, this entry would change or gain a neighbour.
    ASSERT_EQ(Post("/v1/player-data/update", {{"data", {{"Data", "original"}}}}, token).status, 200);
    // It has the length of a real token, so it is refused for being unknown and not for its size.
    const std::string unknownToken(64, 'a');
    // Unlike the table of the previous error test, this one carries the method and the complete
    // Authorization header, so a case can send a malformed header exactly as written.
    struct Case {
        const char* what;
        const char* method;
        const char* path;
        std::string body;
        std::string authorization;  // the whole header; empty: none
        int status;
        const char* code;
    };
    // The NUL case needs its length of 26: 21 bytes of valid object, the NUL and four more. Built
    // without the length, the string would end at the NUL and the request would be a valid update.
    // The large body is 4 * 1024 * 1024 + 1 bytes, one over 4 MiB, and the long entry name has 65
    // characters.
    const std::vector<Case> cases = {
        {"cut JSON", "POST", "/v1/player-data/update", R"({"data":{"Data":"x")", "Bearer " + token, 400, "InvalidRequest"},
        {"an array", "POST", "/v1/player-data/update", "[]", "Bearer " + token, 400, "InvalidRequest"},
        {"a number for a text", "POST", "/v1/functions/execute", R"({"functionName":5})", "Bearer " + token, 400,
         "InvalidRequest"},
        {"an object for a text", "POST", "/v1/login/custom-id", R"({"customId":{"id":1},"createAccount":true})", "",
         400, "InvalidRequest"},
        {"bytes that are not UTF-8", "POST", "/v1/player-data/update", "{\"data\":{\"Data\":\"\xff\xfe\"}}",
         "Bearer " + token, 400, "InvalidRequest"},
        {"a NUL after the object", "POST", "/v1/player-data/update", std::string("{\"data\":{\"Data\":\"x\"}}\0junk", 26),
         "Bearer " + token, 400, "InvalidRequest"},
        {"a body over 4 MiB", "POST", "/v1/player-data/update", std::string(4 * 1024 * 1024 + 1, ' '),
         "Bearer " + token, 413, "DataTooLarge"},
        {"an unknown route", "POST", "/v1/player-data/delete", "{}", "Bearer " + token, 404, "NotFound"},
        {"a route by the wrong method", "GET", "/v1/player-data/get", "", "Bearer " + token, 404, "NotFound"},
        {"no token", "POST", "/v1/player-data/update", R"({"data":{"Data":"x"}})", "", 401, "NotLoggedIn"},
        {"an unknown token", "POST", "/v1/player-data/update", R"({"data":{"Data":"x"}})", "Bearer " + unknownToken,
         401, "NotLoggedIn"},
        {"a token in capitals", "POST", "/v1/player-data/get", "{}", "Bearer " + std::string(64, 'A'), 401,
         "NotLoggedIn"},
        {"SQL for a token", "POST", "/v1/player-data/get", "{}", "Bearer ' OR '1'='1", 401, "NotLoggedIn"},
        {"half a token", "POST", "/v1/player-data/get", "{}", "Bearer " + token.substr(0, 32), 401,
         "NotLoggedIn"},
        {"SQL in an e-mail", "POST", "/v1/register",
         R"({"email":"x@mail.ru'; DROP TABLE accounts; --","password":"пароль123"})", "", 400, "InvalidEmail"},
        {"quotes in an e-mail", "POST", "/v1/login/email", R"({"email":"\"pilot\"@mail.ru","password":"пароль123"})",
         "", 400, "InvalidEmail"},
        {"SQL in a recovery e-mail", "POST", "/v1/recovery/send",
         R"({"email":"' OR 1=1 --@mail.ru","titleId":"7A1F3"})", "", 400, "InvalidEmail"},
        {"SQL for a device", "POST", "/v1/login/custom-id", R"({"customId":"' OR '1'='1","createAccount":false})", "",
         404, "AccountNotFound"},
        {"an entry name too long", "POST", "/v1/player-data/update",
         json{{"data", {{std::string(65, 'n'), "x"}}}}.dump(), "Bearer " + token, 400, "InvalidRequest"},
        {"an empty entry name", "POST", "/v1/player-data/update", R"({"data":{"":"x"}})", "Bearer " + token, 400,
         "InvalidRequest"},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (!c.authorization.empty()) headers.emplace("Authorization", c.authorization);
        httplib::Result result = std::string(c.method) == "GET"
                                     ? _client->Get(c.path, headers)
                                     : _client->Post(c.path, headers, c.body, "application/json");
        // A dropped connection counts as a failure as well: bad input must get an HTTP answer, and
        // the next case needs a server that still runs.
        ASSERT_TRUE(result) << c.what;
        EXPECT_EQ(result->status, c.status) << c.what;
        const json body = json::parse(result->body, nullptr, false);
        EXPECT_EQ(body["error"].value("code", ""), c.code) << c.what << ": " << result->body.substr(0, 120);
        // The code is for programs, the message for people; neither may be missing.
        EXPECT_FALSE(body["error"].value("message", "").empty()) << c.what;
    }

    // Nothing of it was stored, and the server answers as before.
    std::string error;
    // A second connection to the same file looks at what is on disk, past the API. The address is
    // searched in lower case because, as the first test shows, the case of an address makes no
    // difference.
    auto storage = SqliteStorage::Open(_directory.File("http.db"), error);
    ASSERT_NE(storage, nullptr) << error;
    EXPECT_EQ(storage->FindAccountByEmail("x@mail.ru'; drop table accounts; --").status, StorageStatus::NotFound);
    Reply data = Post("/v1/player-data/get", json::object(), token);
    ASSERT_EQ(data.status, 200);
    // Compares the answer with an object holding nothing but its own Data entry, so an extra key
    // would fail. The entry is copied from the answer because its lastUpdated is not known in
    // advance; the value is checked on the next line.
    EXPECT_EQ(data.body["data"]["entries"], json({{"Data", data.body["data"]["entries"]["Data"]}}));
    EXPECT_EQ(data.body["data"]["entries"]["Data"]["value"], "original");
    httplib::Result health = _client->Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
}

TEST_F(HttpApiTest, QuotesAndSqlInValidNamesAreKeptAsPlainText) {
    // Both are valid: an apostrophe may stand in an address, and entry names are any text.
    const std::string email = "o'brien'--@mail.ru";
    // Has to succeed: quotes and dashes are no reason to refuse an address, and the login further
    // down must find it again by the same text.
    const std::string token = Register(email);
    const std::string entry = "Data'); DELETE FROM player_data; --";
    // The entry name and the value both hold SQL. Had either been run as a statement, the Data
    // entry or the session used by the next request would be gone.
    ASSERT_EQ(Post("/v1/player-data/update", {{"data", {{"Data", "kept"}, {entry, "\"'; DROP TABLE sessions; --"}}}},
                   token)
                  .status,
              200);
    Reply data = Post("/v1/player-data/get", json::object(), token);
    ASSERT_EQ(data.status, 200);
    EXPECT_EQ(data.body["data"]["entries"]["Data"]["value"], "kept");
    EXPECT_EQ(data.body["data"]["entries"][entry]["value"], "\"'; DROP TABLE sessions; --");
    EXPECT_EQ(Post("/v1/login/email", {{"email", email}, {"password", "пароль123"}}).status, 200);
    // Another player sees none of it.
    const std::string other = Register("other@mail.ru");
    // A player without data gets an empty object, not null and not a missing key.
    EXPECT_EQ(Post("/v1/player-data/get", json::object(), other).body["data"]["entries"], json::object());
}

TEST_F(HttpApiTest, ABurstOfNewConnectionsIsAnsweredInFull) {
    // Every game reconnecting at once after a restart: far more handshakes than cpp-httplib's own
    // listen backlog of 5, all in the same instant.
    constexpr int kClients = 200;
    // The threads count themselves in ready and then spin on go, so all are already running when
    // the connections start and the burst is not spread out by thread creation.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&] {
            // One client per thread, because a shared one would send the requests over its single
            // connection. The connection is opened by Get, after the signal, not here.
            httplib::Client client("127.0.0.1", _api->Port());
            client.set_connection_timeout(5, 0);
            client.set_read_timeout(5, 0);
            ++ready;
            while (!go) std::this_thread::yield();
            httplib::Result health = client.Get("/health");
            // Refused connections, timeouts and other statuses all simply stay uncounted, so the
            // total of 200 below covers them together.
            if (health && health->status == 200) ++answered;
        });
    }
    while (ready < kClients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Taken before the signal, so the measured time includes the whole of every handshake.
    const auto started = std::chrono::steady_clock::now();
    go = true;
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(answered.load(), kClients);
    // A dropped handshake costs a one-second retransmission; none should have been needed.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
}

TEST_F(HttpApiTest, BodiesBeyondTheConfiguredMaximumAreRefusedAsJson) {
    HttpApiOptions small;
    // The body holds 100 * 1024 = 102400 characters, over this 64 KiB limit but under the 300 KiB
    // allowed to one entry, so the refusal can only come from the configured maximum. Registration
    // fits easily and works under the same limit.
    small.payloadMaxBytes = 64 * 1024;
    StartWith(Config(), nullptr, small);
    const std::string token = Register("big@mail.ru");
    Reply reply = Post("/v1/player-data/update", {{"data", {{"Data", std::string(100 * 1024, 'x')}}}}, token);
    EXPECT_EQ(reply.status, 413);
    EXPECT_EQ(ErrorOf(reply).value("code", ""), "DataTooLarge");
}

TEST_F(HttpApiTest, HealthFollowsTheStorage) {
    httplib::Result healthy = _client->Get("/health");
    ASSERT_TRUE(healthy);
    EXPECT_EQ(healthy->status, 200);
    EXPECT_EQ(json::parse(healthy->body)["status"], "ok");

    // Replaces the working server from SetUp; the new one has another port, and StartWith points
    // _client at it.
    StartWith(Config(), std::make_unique<testing::UnavailableStorage>());
    httplib::Result down = _client->Get("/health");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
    // The login asks for an account to be created, so with working storage it would succeed. The
    // client must learn that the service is down, not that the account is missing.
    Reply login = Post("/v1/login/custom-id", {{"customId", "device-1"}, {"createAccount", true}});
    EXPECT_EQ(login.status, 503);
    EXPECT_EQ(ErrorOf(login).value("code", ""), "ServiceUnavailable");
}

// Asks both routes of one server: /live only says that the process answers, /health also says
// whether it can do its work. With the storage down they must differ.
TEST_F(HttpApiTest, LiveAnswersWhateverTheStorageSays) {
    StartWith(Config(), std::make_unique<testing::UnavailableStorage>());
    httplib::Result live = _client->Get("/live");
    ASSERT_TRUE(live);
    EXPECT_EQ(live->status, 200);
    EXPECT_EQ(json::parse(live->body)["status"], "ok");
    EXPECT_EQ(live->get_header_value("Cache-Control"), "no-store");
    httplib::Result health = _client->Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
}

TEST_F(HttpApiTest, HealthIsUnavailableWhileWritesFailUntilTheFirstWriteThatLands) {
    std::string error;
    auto disk = std::make_unique<testing::FullDiskStorage>(SqliteStorage::Open(_directory.File("full.db"), error));
    // Ownership moves into the service below, so this reference is how the test switches the disk
    // between full and working. It stays valid as long as that service exists.
    testing::FullDiskStorage& fullDisk = *disk;
    ServiceConfig config = Config();
    config.writeProbeInterval = std::chrono::hours(1);  // only the first /health probes: a save has to clear it
    StartWith(std::move(config), std::move(disk));
    const std::string token = Register("full@mail.ru");
    const auto health = [&] {
        httplib::Result result = _client->Get("/health");
        return result ? result->status : 0;
    };
    const auto save = [&] { return Post("/v1/player-data/update", {{"data", {{"Data", "x"}}}}, token).status; };
    // This call uses up the one probe of the hour, so from here on the state of /health changes
    // only through the saves.
    ASSERT_EQ(health(), 200);

    fullDisk.SetFull(true);
    // The failed save is what turns /health to 503. The sequence is 200, failed save, 503, disk
    // freed, still 503, good save, 200.
    EXPECT_EQ(save(), 503);
    EXPECT_EQ(health(), 503) << "reads still answer, but no write does";
    EXPECT_EQ(Post("/v1/title-data", json::object(), token).status, 200);

    fullDisk.SetFull(false);
    EXPECT_EQ(health(), 503) << "nothing has been written since the failure";
    EXPECT_EQ(save(), 200);
    EXPECT_EQ(health(), 200);
}

TEST_F(HttpApiTest, RecoveryPageSetsANewPasswordFromTheMailedLink) {
    std::mutex logMutex;
    std::vector<std::string> logLines;
    // Lines arrive from the server's threads, hence the mutex. The sink is set before the
    // registration so that its lines are searched for the password as well.
    Log::SetSink([&](Log::Level, std::string_view line) {
        std::lock_guard lock(logMutex);
        logLines.emplace_back(line);
    });
    Register("forgot@mail.ru", "старый-пароль");
    ASSERT_EQ(Post("/v1/recovery/send", {{"email", "forgot@mail.ru"}, {"titleId", "7A1F3"}}).status, 200);
    // An address without an account gets the same 200, so the answer does not tell who is
    // registered. The outbox below shows the difference: two requests, one mail.
    ASSERT_EQ(Post("/v1/recovery/send", {{"email", "nobody@mail.ru"}, {"titleId", "7A1F3"}}).status, 200);

    // A 200 need not mean that the mail is already stored, so the queue is emptied before the
    // outbox is read.
    _service->FinishQueuedWork();
    std::string error;
    auto outbox = SqliteStorage::Open(_directory.File("http.db"), error)->ListOutbox();
    ASSERT_TRUE(outbox.ok());
    ASSERT_EQ(outbox.value->size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(outbox.value->at(0).body, match, std::regex("/recover\\?token=([0-9a-f]{64})")));
    // Copied out, because the match only points into the text of the mail.
    const std::string token = match[1];

    httplib::Result form = _client->Get(("/recover?token=" + token).c_str());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->status, 200);
    EXPECT_NE(form->body.find("name=\"token\" value=\"" + token + "\""), std::string::npos);
    // The token is part of the page's address. Without this header a browser could pass it on to
    // another site as the referrer, and without no-store the page could stay in a cache.
    EXPECT_EQ(form->get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(form->get_header_value("Cache-Control"), "no-store");

    // Sent as form fields, the way a browser submits the page, and not as JSON like the /v1
    // routes.
    auto submit = [&](const std::string& password, const std::string& confirm) {
        return _client->Post("/recover", httplib::Params{{"token", token}, {"password", password}, {"confirm", confirm}});
    };
    // The two differ in one character, a zero for a letter. The same token works again below, so a
    // refused attempt does not use it up.
    httplib::Result mismatch = submit("новый-пароль", "новый-пар0ль");
    ASSERT_TRUE(mismatch);
    EXPECT_EQ(mismatch->status, 400);
    EXPECT_NE(mismatch->body.find("Пароли не совпадают"), std::string::npos);

    // Six spaces satisfy the minimum length of six, so the refusal must come from the rule about
    // blank passwords.
    httplib::Result blank = submit("      ", "      ");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->status, 400);
    EXPECT_NE(blank->body.find("Пароль не может состоять из одних пробелов или содержать управляющие символы"),
              std::string::npos);

    httplib::Result done = submit("новый-пароль", "новый-пароль");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 200);
    EXPECT_NE(done->body.find("Пароль изменён"), std::string::npos);
    EXPECT_EQ(Post("/v1/login/email", {{"email", "forgot@mail.ru"}, {"password", "новый-пароль"}}).status, 200);

    // The successful change used the token up: not even the form is shown for it again.
    httplib::Result reused = _client->Get(("/recover?token=" + token).c_str());
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->status, 400);
    EXPECT_NE(reused->body.find("Ссылка недействительна"), std::string::npos);

    // A percent-encoded tag in place of the token: the page must not repeat it as markup.
    httplib::Result hostile = _client->Get("/recover?token=%22%3E%3Cscript%3E");
    ASSERT_TRUE(hostile);
    EXPECT_EQ(hostile->body.find("<script>"), std::string::npos);

    _api.reset();  // every request's log line is written
    Log::SetSink({});
    ASSERT_FALSE(logLines.empty());
    // The searched word is part of both the old and the new password, so one search covers the
    // two.
    for (const std::string& line : logLines) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("пароль"), std::string::npos) << line;
    }
}

TEST_F(HttpApiTest, ServesHttpsWithTheGivenCertificate) {
    const std::string key = _directory.File("key.pem");
    const std::string certificate = _directory.File("cert.pem");
    // The certificate signs itself and names the IP address as an alternative name, which the
    // client needs to verify a server it reaches by address. With -nodes the key has no passphrase
    // that somebody would have to type.
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
                                "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " + key +
                                " -out " + certificate + " >/dev/null 2>&1";
    // A machine without a suitable openssl program says nothing about the server, so the test is
    // skipped there and does not fail.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl could not make a test certificate";

    HttpApiOptions tls;
    tls.tlsCertificateFile = certificate;
    tls.tlsPrivateKeyFile = key;
    StartWith(Config(), nullptr, tls);
    EXPECT_EQ(_api->BaseUrl(), "https://127.0.0.1:" + std::to_string(_api->Port()));

    httplib::SSLClient client("127.0.0.1", _api->Port());
    // Being self-signed, the certificate is its own authority. Verification stays on, so a server
    // presenting any other certificate would fail the request.
    client.set_ca_cert_path(certificate.c_str());
    client.enable_server_certificate_verification(true);
    httplib::Result health = client.Get("/health");
    ASSERT_TRUE(health) << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    // Plain HTTP to the TLS port gets no answer.
    EXPECT_FALSE(_client->Get("/health"));

    // A key that cannot be read has to fail in Bind, with a reason, before the server accepts a
    // connection.
    HttpApiOptions missingKey;
    missingKey.tlsCertificateFile = certificate;
    missingKey.tlsPrivateKeyFile = _directory.File("no-such-key.pem");
    HttpApi broken(missingKey);
    std::string error;
    EXPECT_FALSE(broken.Bind(error));
    EXPECT_FALSE(error.empty());
}

TEST_F(HttpApiTest, StoppingLetsTheRequestUnderWayFinish) {
    // Two signals in opposite directions: entered tells the test that the request is inside the
    // service, release lets that request go on. The gate starts unarmed so that the registration
    // passes.
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> gateArmed{false};
    ServiceConfig config = Config();
    config.serviceClock = [&] {
        // The exchange disarms the gate in the same step, so only one clock reading blocks. A
        // second pass would set entered twice, which throws.
        if (gateArmed.exchange(false)) {
            entered.set_value();
            released.wait();
        }
        return ServiceTestBed::Start();
    };
    StartWith(config);
    const std::string token = Register("slow@mail.ru");

    gateArmed = true;
    // Runs on its own thread because the call blocks until the gate opens. It uses _client, so the
    // test leaves that client alone until the result is in.
    auto inFlight = std::async(std::launch::async, [&] {
        return Post("/v1/functions/execute", {{"functionName", "CheckDate"}}, token);
    });
    entered.get_future().wait();
    // Called while the request is held. Release comes only afterwards, so a Stop that waited for
    // running requests would hang here; it has to return and let them finish.
    _api->Stop();
    release.set_value();
    Reply reply = inFlight.get();
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body["data"]["result"], "2026-12-23T03:48:28.000Z");

    _api.reset();  // Serve has returned: the destructor joins at once
    // The same client that just got its answer can no longer reach the port.
    EXPECT_FALSE(_client->Get("/health"));
}

}  // namespace
}  // namespace propwash::server
