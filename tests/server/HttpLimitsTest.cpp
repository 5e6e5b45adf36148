/*
 * These tests push an HTTP server to its limits on body size, header size, time, memory,
 * connections and logging, and check that it refuses early and keeps answering others. Most send
 * raw bytes and leave the request unfinished, so an answer can only come from a check made while
 * reading. SetUp starts a server with short deadlines, and a test that needs other limits calls
 * Start again with its own options. A request to /health at the end of several tests shows that
 * the server survived. The last test runs the server as a separate process, since it checks the
 * exit code after a signal.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "server/core/BackendService.h"
#include "server/core/LogText.h"
#include "server/http/HttpApi.h"
#include "server/storage/SqliteStorage.h"
#include "shared/Log.h"
#include "tests/server/ManualClock.h"
#include "tests/server/RawConnection.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/ServiceTestBed.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using nlohmann::json;
using propwash::testing::TemporaryDirectory;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::RawConnection;
using testing::StatusOf;

// The HTTP API over a fresh database, with short deadlines so the tests see them pass.
class HttpLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        HttpApiOptions options;
        options.payloadMaxBytes = 64 * 1024;
        options.headerDeadline = milliseconds(400);
        options.bodyDeadline = milliseconds(400);
        options.keepAliveTimeoutSeconds = 1;
        options.maxConnectionsPerAddress = 100;
        Start(options);
    }

    // Replaces the server that SetUp started, on the same database file. The options are used as
    // given except for host, port and thread counts, so a test that passes fresh options loses
    // SetUp's short deadlines.
    void Start(HttpApiOptions options) {
        // The API goes before the service it was started on, and the service before its database
        // file is opened again.
        _api.reset();
        _service.reset();
        std::string error;
        auto storage = SqliteStorage::Open(_directory.File("limits.db"), error);
        ASSERT_NE(storage, nullptr) << error;
        ServiceConfig config = testing::ServiceTestBed::FastConfig(_clock);
        config.realClock = [] { return std::chrono::system_clock::now(); };
        _service = std::make_unique<BackendService>(std::move(storage), config);
        options.host = "127.0.0.1";
        options.port = 0;
        options.threads = 4;
        options.ioThreads = 2;
        _api = std::make_unique<HttpApi>(options);
        ASSERT_TRUE(_api->Bind(error)) << error;
        ASSERT_TRUE(_api->Start(*_service));
    }

    void TearDown() override {
        _api.reset();
        Log::SetSink({});
    }

    // Uses a connection of its own with two-second timeouts, so a server that is stuck yields 0
    // instead of hanging the test.
    int Health() {
        httplib::Client client("127.0.0.1", _api->Port());
        client.set_connection_timeout(2, 0);
        client.set_read_timeout(2, 0);
        httplib::Result health = client.Get("/health");
        return health ? health->status : 0;
    }

    // Creates the account on the first call and logs in to it on later ones. A failed login is
    // recorded without ending the test, and the token is then empty.
    std::string GuestToken() {
        httplib::Client client("127.0.0.1", _api->Port());
        httplib::Result guest = client.Post("/v1/login/custom-id", R"({"customId":"limits","createAccount":true})",
                                            "application/json");
        EXPECT_TRUE(guest && guest->status == 200);
        return guest ? json::parse(guest->body)["data"].value("sessionToken", "") : "";
    }

    TemporaryDirectory _directory;
    testing::ManualClock _clock{testing::ServiceTestBed::Start()};
    std::unique_ptr<BackendService> _service;
    std::unique_ptr<HttpApi> _api;
};

// Frames data as one HTTP chunk: the size in hex, then the data, each ended by CRLF. 8192 bytes
// start with "2000". Empty data would give "0", which ends the body, so it must not be passed
// where the body should stay open.
std::string Chunk(const std::string& data) {
    char size[32];
    std::snprintf(size, sizeof(size), "%zx\r\n", data.size());
    return size + data + "\r\n";
}

TEST_F(HttpLimitsTest, AChunkedBodyBeyondTheLimitIsRefusedWhileBeingRead) {
    const std::string token = GuestToken();
    struct Case {
        const char* what;
        std::string path;
        std::string authorization;
        std::size_t chunks;  // of 8 KiB each, beyond the route's limit
    };
    // Twelve chunks make 96 KiB, beyond the 64 KiB payload limit. Four make only 32 KiB, which
    // that limit would let through, so the login case passes only if its route has a smaller one.
    const std::vector<Case> cases = {
        {"an update beyond the payload limit", "/v1/player-data/update", "Authorization: Bearer " + token + "\r\n", 12},
        {"a login beyond the small-body limit", "/v1/login/email", "", 4},
    };
    for (const Case& c : cases) {
        RawConnection connection(_api->Port());
        ASSERT_TRUE(connection.Connected());
        ASSERT_TRUE(connection.Send("POST " + c.path + " HTTP/1.1\r\nHost: x\r\n" + c.authorization +
                                    "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"));
        const std::string chunk = Chunk(std::string(8 * 1024, 'a'));
        // The result of Send is ignored because the server may refuse and close before the last
        // chunk is out.
        for (std::size_t i = 0; i < c.chunks; ++i) connection.Send(chunk);
        // The body never ends (no last chunk), so only a limit counted while reading can answer.
        const std::string answer = connection.ReadAnswer(seconds(5));
        EXPECT_EQ(StatusOf(answer), 413) << c.what << ": " << answer.substr(0, 200);
        EXPECT_NE(answer.find("DataTooLarge"), std::string::npos) << c.what;
    }
    EXPECT_EQ(Health(), 200);
}

TEST_F(HttpLimitsTest, TooManyOrTooLargeHeadersAreRefusedWhileBeingRead) {
    // The 200 headers come to little more than 3 KB, about a tenth of the single large one below,
    // so this case tests their number and not their size.
    std::string many = "GET /health HTTP/1.1\r\nHost: x\r\n";
    for (int i = 0; i < 200; ++i) many += "X-Filler-" + std::to_string(i) + ": 1\r\n";
    const std::string large = "GET /health HTTP/1.1\r\nHost: x\r\nX-Large: " + std::string(32 * 1024, 'a') + "\r\n";
    std::string endless = "GET /health HTTP/1.1\r\nHost: x\r\n";
    // 1.2 million bytes without the blank line that ends the headers, so a server that waited for
    // the end would not answer.
    for (int i = 0; i < 200000; ++i) endless += "X: 1\r\n";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"200 small headers", many + "\r\n"},
        {"one header of 32 KiB", large + "\r\n"},
        {"headers that never end", endless},
    };
    for (const auto& [what, request] : cases) {
        RawConnection connection(_api->Port());
        connection.Send(request);
        const std::string answer = connection.ReadAnswer(seconds(5));
        EXPECT_EQ(StatusOf(answer), 431) << what << ": " << answer.substr(0, 200);
    }
    EXPECT_EQ(Health(), 200);
}

TEST_F(HttpLimitsTest, SlowHeadersAndIdleConnectionsAreClosedAtTheirDeadlinesWhileHealthAnswers) {
    // Each sends one byte of its headers every 50 ms: a deadline that restarted on every byte
    // would never end these.
    constexpr int kSlow = 32;
    // With the idle ones below this makes 64 connections from one address, and Health adds
    // another. All fit under the cap of 100 set in SetUp, so only the deadlines can close them.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlow; ++i) slow.push_back(std::make_unique<RawConnection>(_api->Port()));
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < kSlow; ++i) idle.push_back(std::make_unique<RawConnection>(_api->Port()));

    // 243 bytes at one per 50 ms would take about 12 seconds, far beyond the 400 ms header
    // deadline.
    const std::string header = "GET /health HTTP/1.1\r\nHost: x\r\nX-Slow: " + std::string(200, 'a') + "\r\n\r\n";
    std::vector<bool> open(kSlow, true);
    int stillOpen = kSlow;
    for (std::size_t byte = 0; byte < header.size() && stillOpen > 0; ++byte) {
        for (int i = 0; i < kSlow; ++i) {
            // A failing Send is how the loop notices that the server has closed. The first write
            // after a close can still succeed, so the count may lag a few rounds behind.
            if (open[i] && !slow[i]->Send(header.substr(byte, 1))) {
                open[i] = false;
                --stillOpen;
            }
        }
        // About 100 ms in, before the deadline, all 64 connections are still open. An answer now
        // shows that they don't tie up the four worker threads.
        if (byte == 2) {
            EXPECT_EQ(Health(), 200);
        }
        std::this_thread::sleep_for(milliseconds(50));
    }
    // Every one was cut off before its headers were complete, and got no answer.
    EXPECT_EQ(stillOpen, 0);
    for (int i = 0; i < kSlow; ++i) {
        // Empty means that the cut-off connection got no error status either.
        EXPECT_EQ(slow[i]->ReadUntilClosed(seconds(3)), "") << "slow connection " << i;
        EXPECT_TRUE(slow[i]->ClosedByServer()) << "slow connection " << i;
    }
    for (int i = 0; i < kSlow; ++i) {
        idle[i]->ReadUntilClosed(seconds(3));  // the keep-alive timeout is 1 s here
        EXPECT_TRUE(idle[i]->ClosedByServer()) << "idle connection " << i;
    }
    EXPECT_EQ(Health(), 200);
}

TEST_F(HttpLimitsTest, ABodyWithoutALiveSessionIsRefusedBeforeItIsRead) {
    // The headers announce 60 KiB of many keys, but none of it is sent: the answer comes anyway.
    RawConnection connection(_api->Port());
    // The token has no session behind it. Only the first 25 bytes of the announced 61440 are sent,
    // and that size is within the 64 KiB limit, so the 401 has to come from the headers alone.
    ASSERT_TRUE(connection.Send("POST /v1/player-data/update HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                                std::string(64, 'a') + "\r\nContent-Type: application/json\r\nContent-Length: 61440\r\n\r\n"
                                "{\"data\":{\"k1\":\"\",\"k2\":\"\","));
    const std::string answer = connection.ReadAnswer(seconds(5));
    EXPECT_EQ(StatusOf(answer), 401) << answer.substr(0, 200);
    EXPECT_NE(answer.find("NotLoggedIn"), std::string::npos);
}

TEST_F(HttpLimitsTest, AManyKeyBodyWithALiveSessionIsRefusedAtTheDecodersLimit) {
    // Within the size limit, but thousands of tiny entries: refused once the 257th value starts,
    // never built into a map of them.
    std::string body = "{\"data\":{";
    // Stops just past 60000 bytes, below the 65536 allowed, with more than five thousand entries.
    // The size check therefore passes and the count decides.
    for (int i = 0; body.size() < 60000; ++i) body += "\"k" + std::to_string(i) + "\":\"\",";
    // Turns the trailing comma into the brace that closes the inner object. With the outer brace
    // added next the JSON is valid, so the 400 can't be a syntax error.
    body.back() = '}';
    body += "}";
    httplib::Client client("127.0.0.1", _api->Port());
    httplib::Headers headers{{"Authorization", "Bearer " + GuestToken()}};
    httplib::Result answer = client.Post("/v1/player-data/update", headers, body, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400) << answer->body;
    EXPECT_EQ(json::parse(answer->body)["error"]["message"], "Invalid request: the body holds more than 256 values");
    EXPECT_EQ(Health(), 200);
}

TEST_F(HttpLimitsTest, ABodyBeyondTheSharedMemoryBudgetIsRefusedBeforeItIsRead) {
    // Fresh options leave the deadlines at their defaults instead of SetUp's 400 ms, since two
    // bodies are held back here on purpose.
    HttpApiOptions options;
    options.payloadMaxBytes = 64 * 1024;
    options.bodyMemoryBytes = 100 * 1024;
    Start(options);
    const std::string token = GuestToken();
    // 46100 bytes with the JSON around the filler. Two of them take 92200 of the 102400 bytes in
    // the budget, and a third would bring it to 138300. Only 100 bytes of each are sent at first,
    // so the budget must be charged by the announced length, not by what has arrived.
    const std::string body = R"({"data":{"Data":")" + std::string(45 * 1024, 'a') + R"("}})";
    const std::string head = "POST /v1/player-data/update HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token +
                             "\r\nContent-Type: application/json\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n";
    // Two bodies still arriving hold their shares of the budget...
    RawConnection first(_api->Port());
    RawConnection second(_api->Port());
    ASSERT_TRUE(first.Send(head + body.substr(0, 100)));
    ASSERT_TRUE(second.Send(head + body.substr(0, 100)));
    std::this_thread::sleep_for(milliseconds(300));  // both through their session check

    // ...so a third finds no room and is answered before any of it is sent.
    RawConnection third(_api->Port());
    ASSERT_TRUE(third.Send(head));
    const std::string refused = third.ReadAnswer(seconds(5));
    EXPECT_EQ(StatusOf(refused), 503) << refused.substr(0, 200);
    EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos);
    EXPECT_NE(refused.find("ServiceUnavailable"), std::string::npos);

    // An answered body gives its share back.
    ASSERT_TRUE(first.Send(body.substr(100)));
    EXPECT_EQ(StatusOf(first.ReadAnswer(seconds(5))), 200);
    // Sent only after the first answer was read, as the share is free by then. The second body
    // still holds its own, so this one fits just as the first did.
    RawConnection fourth(_api->Port());
    ASSERT_TRUE(fourth.Send(head + body));
    EXPECT_EQ(StatusOf(fourth.ReadAnswer(seconds(5))), 200);
    // The refusal of the third request must not have cost the second its share: its body can still
    // be completed.
    ASSERT_TRUE(second.Send(body.substr(100)));
    EXPECT_EQ(StatusOf(second.ReadAnswer(seconds(5))), 200);
}

TEST_F(HttpLimitsTest, ConnectionsBeyondThePerAddressCapAreClosedAtOnce) {
    HttpApiOptions options;
    options.maxConnectionsPerAddress = 4;
    Start(options);
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) held.push_back(std::make_unique<RawConnection>(_api->Port()));
    // Each answer shows that the server has taken in that connection, so all four places are used
    // before the fifth connects. HTTP/1.1 keeps them open afterwards.
    for (auto& connection : held) {
        ASSERT_TRUE(connection->Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
        EXPECT_EQ(StatusOf(connection->ReadAnswer(seconds(5))), 200);
    }
    RawConnection beyond(_api->Port());
    beyond.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
    // Closed without any HTTP answer, unlike the memory budget, which answers 503.
    EXPECT_EQ(beyond.ReadUntilClosed(seconds(5)), "");
    EXPECT_TRUE(beyond.ClosedByServer());
    held.pop_back();  // one closed: room for the next
    std::string answer;
    // The server learns of the closed connection in its own time, so this tries up to 50 times, 20
    // ms apart. Each failed attempt closes its own connection at the end of the round and doesn't
    // take up the place it is waiting for.
    for (int attempt = 0; attempt < 50 && StatusOf(answer) != 200; ++attempt) {
        std::this_thread::sleep_for(milliseconds(20));
        RawConnection retry(_api->Port());
        retry.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        answer = retry.ReadAnswer(seconds(2));
    }
    EXPECT_EQ(StatusOf(answer), 200);
}

TEST_F(HttpLimitsTest, LoggedPathsCannotForgeLinesAndAFloodIsSummarised) {
    // The sink can be called from several server threads at once, so it locks. The loop at the end
    // reads without the lock, which is fine only because the API is gone by then.
    std::mutex mutex;
    std::vector<std::string> lines;
    Log::SetSink([&](Log::Level, std::string_view line) {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    });
    httplib::Client client("127.0.0.1", _api->Port());
    for (int i = 0; i < 30; ++i) {
        // %0a decodes to a newline and %1b to an escape character. Logged raw, they would start a
        // line that looks like a real "[info]" entry and send a control sequence to the terminal.
        httplib::Result missing = client.Post("/v1/no-such%0a[info]-forged%1b[2J", "{}", "application/json");
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->status, 404);
    }
    // Moves past the one-second window. The next failed request then brings the summary of those
    // left out: 30 sent less 10 logged makes the 20 looked for below.
    std::this_thread::sleep_for(milliseconds(1100));
    ASSERT_TRUE(client.Post("/v1/no-such", "{}", "application/json"));
    // Stopped before the sink is removed, so that the last request line and the summary still
    // reach lines.
    _api.reset();
    Log::SetSink({});
    std::size_t requestLines = 0;
    bool summarised = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        if (line.find("/v1/no-such") != std::string::npos) ++requestLines;
        if (line.find("20 more failed requests") != std::string::npos) summarised = true;
    }
    EXPECT_EQ(requestLines, 11u);  // ten in the first second, one in the next
    EXPECT_TRUE(summarised);
    // The backslash is escaped too. Otherwise a path containing the four characters \x0a would
    // look the same in the log as one with a real newline.
    EXPECT_EQ(LogText::Printable("a\nb\x1b\\"), "a\\x0ab\\x1b\\x5c");
}

TEST(HttpShutdownTest, SigtermWithSlowConnectionsOpenExitsAtOnceWithZero) {
    TemporaryDirectory directory;
    testing::ServerProcess server({"serve", "--listen", "127.0.0.1:0", "--db", directory.File("stop.db"),
                                   "--argon2-ops", "1", "--argon2-mem-kib", "8"});
    std::optional<std::string> firstLine = server.ReadLine(seconds(10));
    ASSERT_TRUE(firstLine.has_value());
    const int port = std::stoi(firstLine->substr(firstLine->rfind(':') + 1));
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 10; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port));
        // Breaks off inside a header name, so the server is still waiting for the rest when the
        // signal arrives.
        ASSERT_TRUE(slow.back()->Send("GET /health HTTP/1.1\r\nHo"));
    }
    // Covers the other kind of open connection, answered and kept alive. The answer also shows
    // that the server was serving before the signal.
    RawConnection idle(port);
    ASSERT_TRUE(idle.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(StatusOf(idle.ReadAnswer(seconds(5))), 200);

    server.Signal(SIGTERM);
    // Within the five-second grace for requests under way (none is); the header deadline is 10 s.
    EXPECT_EQ(server.Wait(seconds(6)), 0);
    for (auto& connection : slow) {
        connection->ReadUntilClosed(seconds(1));
        EXPECT_TRUE(connection->ClosedByServer());
    }
}

}  // namespace
}  // namespace propwash::server
