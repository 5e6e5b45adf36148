/*
 * These tests run an HTTP server on loopback and check which client address it charges a request
 * to: the socket's peer, an X-Forwarded-For entry or the source named in a PROXY header. The
 * address can't be read directly, so it is inferred from what it affects: the account limit (429),
 * the address in the log lines and the connection cap. Start builds storage, service and API in
 * that order with the trust settings of one test. The requests then go out through httplib, or
 * through raw sockets where the exact bytes matter.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <vector>

#include "server/core/BackendService.h"
#include "server/http/HttpApi.h"
#include "server/storage/SqliteStorage.h"
#include "tests/server/ManualClock.h"
#include "tests/server/RawConnection.h"
#include "tests/server/ServiceTestBed.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using propwash::testing::TemporaryDirectory;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::RawConnection;
using testing::StatusOf;

// The HTTP API on loopback: the tests' own connections are the peer 127.0.0.1, trusted as a proxy
// or not as each test says.
class HttpClientAddressTest : public ::testing::Test {
protected:
    // A second call within one test must follow _api.reset(), because this replaces _service and
    // the running API was started on the old one. A failed ASSERT in here leaves only this helper,
    // not the test that called it.
    void Start(std::vector<std::string> trustedProxies, bool proxyProtocol = false, std::size_t perAddress = 256) {
        std::string error;
        auto storage = SqliteStorage::Open(_directory.File("address.db"), error);
        ASSERT_NE(storage, nullptr) << error;
        ServiceConfig config = testing::ServiceTestBed::FastConfig(_clock);
        config.realClock = [] { return std::chrono::system_clock::now(); };
        _service = std::make_unique<BackendService>(std::move(storage), config);
        HttpApiOptions options;
        options.host = "127.0.0.1";
        // Port 0 lets the system pick a free port, so the tests read the real one from Port()
        // after Bind.
        options.port = 0;
        options.threads = 4;
        options.ioThreads = 2;
        options.headerDeadline = milliseconds(500);
        options.trustedProxies = std::move(trustedProxies);
        options.proxyProtocol = proxyProtocol;
        options.maxConnectionsPerAddress = perAddress;
        _api = std::make_unique<HttpApi>(options);
        ASSERT_TRUE(_api->Bind(error)) << error;
        ASSERT_TRUE(_api->Start(*_service));
    }

    void TearDown() override { _api.reset(); }

    // A new guest account, the request saying it was forwarded for `forwardedFor`.
    int CreateGuest(const std::string& forwardedFor) {
        httplib::Client client("127.0.0.1", _api->Port());
        // The counter gives each call a new customId, device-1, device-2 and so on, so each
        // request asks for another account instead of logging in to an earlier one.
        const std::string body = R"({"customId":"device-)" + std::to_string(++_devices) + R"(","createAccount":true})";
        httplib::Result result =
            client.Post("/v1/login/custom-id", {{"X-Forwarded-For", forwardedFor}}, body, "application/json");
        // 0 is no HTTP status, so a request without an answer fails the comparison with 200 or
        // 429.
        return result ? result->status : 0;
    }

    // Makes `limit` accounts, the most one address may make in an hour, for `forwardedFor`.
    void UseUpAccountCreations(const std::string& forwardedFor) {
        for (int i = 0; i < kAccountsPerAddress; ++i) ASSERT_EQ(CreateGuest(forwardedFor), 200) << i;
    }

    // Has to match the limit the service applies: the tests expect request 30 to pass and request
    // 31 to get 429.
    static constexpr int kAccountsPerAddress = 30;

    // Members are destroyed in reverse order, so the directory and the clock outlive the service
    // that uses them.
    TemporaryDirectory _directory;
    testing::ManualClock _clock{testing::ServiceTestBed::Start()};
    std::unique_ptr<BackendService> _service;
    std::unique_ptr<HttpApi> _api;
    int _devices = 0;
};

TEST_F(HttpClientAddressTest, ForwardedForFromAPeerThatIsNoTrustedProxyIsIgnored) {
    Start({"10.0.0.0/8"});
    for (int i = 0; i < kAccountsPerAddress; ++i) {
        ASSERT_EQ(CreateGuest("198.51.100." + std::to_string(i)), 200) << i;
    }
    EXPECT_EQ(CreateGuest("203.0.113.99"), 429) << "every spoofed address counts as the real peer";
}

TEST_F(HttpClientAddressTest, PlayersBehindOneTrustedBalancerAreCountedApart) {
    Start({"127.0.0.1"});
    UseUpAccountCreations("198.51.100.1");
    EXPECT_EQ(CreateGuest("198.51.100.1"), 429);
    EXPECT_EQ(CreateGuest("203.0.113.1, 198.51.100.1"), 429) << "a forged left-most entry changes nothing";
    EXPECT_EQ(CreateGuest("198.51.100.2"), 200);
    EXPECT_EQ(CreateGuest("2001:db8::2"), 200);
}

std::string Request(const std::string& path) {
    return "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
}

TEST_F(HttpClientAddressTest, AProxyHeaderNamesTheClientForTheWholeConnection) {
    // Created before the server starts and read after it has stopped, so the request lines of both
    // connections are in it.
    LogCapture log;
    Start({"127.0.0.0/8"}, true);
    {
        RawConnection textHeader(_api->Port());
        // A malformed registration keeps the connection open; an unknown route ends it.
        ASSERT_TRUE(textHeader.Send("PROXY TCP4 198.51.100.7 127.0.0.1 50123 80\r\n" + Request("/v1/register")));
        EXPECT_EQ(StatusOf(textHeader.ReadAnswer(seconds(5))), 400);
        ASSERT_TRUE(textHeader.Send(Request("/v1/no-such")));
        EXPECT_EQ(StatusOf(textHeader.ReadAnswer(seconds(5))), 404);

        // The pieces with NUL bytes need explicit lengths, since a string built from a plain
        // literal ends at the first NUL. The last two bytes of the second piece, 0x0024, are the
        // 36 bytes that follow: 4 + 11 + 1 for the source address, 16 for the destination and 4
        // for the ports.
        const std::string binary = std::string("\r\n\r\n\0\r\nQUIT\n", 12) + std::string("\x21\x21\x00\x24", 4) +
                                   std::string("\x20\x01\x0d\xb8", 4) + std::string(11, '\0') + "\x09" +
                                   std::string(16, '\0') + std::string("\x01\x02\x00\x50", 4);
        RawConnection binaryHeader(_api->Port());
        ASSERT_TRUE(binaryHeader.Send(binary + Request("/v1/no-such-either")));
        EXPECT_EQ(StatusOf(binaryHeader.ReadAnswer(seconds(5))), 404);
    }
    _api.reset();
    EXPECT_TRUE(log.AnyContains("/v1/register -> 400 from 198.51.100.7"));
    EXPECT_TRUE(log.AnyContains("/v1/no-such -> 404 from 198.51.100.7"));
    EXPECT_TRUE(log.AnyContains("/v1/no-such-either -> 404 from 2001:db8::9"));
}

TEST_F(HttpClientAddressTest, ProxyHeadersAreRefusedWhereTheyAreNotExpected) {
    struct Case {
        std::vector<std::string> trusted;
        bool proxyProtocol;
        std::string sent;
    };
    const std::string forged = "PROXY TCP4 198.51.100.7 127.0.0.1 50123 80\r\n" + Request("/v1/logout");
    const Case cases[] = {
        {{}, false, forged},                           // nobody trusted
        {{"10.0.0.0/8"}, false, forged},               // the peer is not a trusted proxy
        {{"127.0.0.1"}, false, forged},                // trusted, but the server takes no PROXY headers
        {{"127.0.0.1"}, true, Request("/v1/logout")},  // a trusted proxy that sends none
        {{"127.0.0.1"}, true, "PROXY TCP4 198.51.100.7 127.0.0.1 50123 80\r\n" + forged},  // a second one
        {{"127.0.0.1"}, true, "PROXY TCP4 nonsense\r\n" + Request("/v1/logout")},
    };
    for (const Case& c : cases) {
        Start(c.trusted, c.proxyProtocol);
        RawConnection connection(_api->Port());
        connection.Send(c.sent);
        // An empty result means that not even an error status was sent. ClosedByServer is checked
        // as well, because silence alone could also be a connection left open.
        EXPECT_EQ(connection.ReadUntilClosed(seconds(5)), "") << c.sent;
        EXPECT_TRUE(connection.ClosedByServer()) << c.sent;
        // Stops the API before the next round's Start replaces the service under it.
        _api.reset();
    }
}

TEST_F(HttpClientAddressTest, TheConnectionCapPerAddressCountsTheClientsAProxyNames) {
    Start({"127.0.0.1"}, true, 2);
    // Returns the connection by pointer so that the caller decides how long it stays open and
    // keeps its place under the cap.
    auto connect = [&](const std::string& client) {
        auto connection = std::make_unique<RawConnection>(_api->Port());
        connection->Send("PROXY TCP4 " + client + " 127.0.0.1 50123 80\r\nGET /health HTTP/1.1\r\nHost: x\r\n\r\n");
        return connection;
    };
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(connect("198.51.100.1"));
        // Waiting for the answer makes sure the server has counted this connection before the next
        // one is opened.
        ASSERT_EQ(StatusOf(held.back()->ReadAnswer(seconds(5))), 200) << "the proxy's own address holds no cap";
    }
    std::unique_ptr<RawConnection> third = connect("198.51.100.1");
    EXPECT_EQ(third->ReadUntilClosed(seconds(5)), "");
    EXPECT_TRUE(third->ClosedByServer());
    std::unique_ptr<RawConnection> other = connect("198.51.100.2");
    EXPECT_EQ(StatusOf(other->ReadAnswer(seconds(5))), 200);
}

}  // namespace
}  // namespace propwash::server
