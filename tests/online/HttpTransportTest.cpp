/*
 * Checks how the HTTP client reports trouble on the wire: a closed port, a server that stays
 * silent, an answer cut short, a garbled body and certificates it must not accept. Small local
 * servers play these parts, with raw sockets where the fault lies below HTTP and cpp-httplib where
 * a complete answer is needed. Each test points a client at one of them and sends a recovery mail
 * request, which needs no login, then compares the error text. Several also ask IsReachable, which
 * tells a broken transport from a server that answered with an error.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

#include <httplib.h>

#include "online/HttpBackendClient.h"
#include "tests/online/BackendTestSupport.h"
#include "tests/online/SelfSignedCertificate.h"

namespace propwash::platform {
namespace {

using namespace std::chrono_literals;
using testing::DrainUntil;

// A listening socket on 127.0.0.1 that never accepts: the kernel completes the handshake, nobody answers.
class SilentListener {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one. getsockname reads
    // back which it was, and ntohs turns it into host byte order for use in a URL.
    SilentListener() {
        _socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(_socket, 16);
        socklen_t length = sizeof address;
        getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
    }
    ~SilentListener() { Close(); }
    // Resetting the descriptor to -1 makes a second call do nothing, so the destructor can follow
    // a test that has closed the socket itself.
    void Close() {
        if (_socket >= 0) close(_socket);
        _socket = -1;
    }
    int Port() const { return _port; }

private:
    int _socket = -1;
    int _port = 0;
};

// Accepts connections on 127.0.0.1, reads each request's head, then hangs up: at once, or after the
// first bytes of an answer whose body never comes.
class HangingUpServer {
public:
    // The thread starts in the body, when the listener, the answer and the counter are already
    // constructed, because Serve uses all three. An empty answer means hanging up without sending
    // a byte.
    explicit HangingUpServer(std::string partialAnswer) : _partialAnswer(std::move(partialAnswer)) {
        _thread = std::thread([this] { Serve(); });
    }
    // Shutting the socket down wakes the thread blocked in accept, which closing the descriptor
    // alone would not do on Linux. accept then fails, Serve returns and the join can finish; a
    // thread still joinable at its destruction would terminate the program.
    ~HangingUpServer() {
        shutdown(_listener.Socket(), SHUT_RDWR);
        _listener.Close();
        _thread.join();
    }
    int Port() const { return _listener.Port(); }
    int Connections() const { return _connections.load(); }

private:
    // Opens its socket as SilentListener does, but also hands out the descriptor, which Serve
    // needs for accept and the outer destructor for shutdown. It has no destructor of its own, so
    // the owner has to call Close.
    class Listener {
    public:
        Listener() {
            _socket = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
            listen(_socket, 16);
            socklen_t length = sizeof address;
            getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
            _port = ntohs(address.sin_port);
        }
        int Socket() const { return _socket; }
        int Port() const { return _port; }
        void Close() {
            if (_socket >= 0) close(_socket);
            _socket = -1;
        }

    private:
        int _socket = -1;
        int _port = 0;
    };

    // Runs on the server's thread and handles one connection at a time. A failing accept is the
    // signal to end.
    void Serve() {
        while (true) {
            const int connection = accept(_listener.Socket(), nullptr, nullptr);
            if (connection < 0) return;
            ++_connections;
            std::string head;
            char chunk[1024];
            // An empty line ends the request head. Its four bytes may be split over two reads, so
            // the search covers everything gathered so far and not just the latest chunk.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
                // Zero means that the client closed its side and a negative value is an error;
                // both end the reading.
                if (got <= 0) break;
                head.append(chunk, static_cast<std::size_t>(got));
            }
            // With MSG_NOSIGNAL, writing to a connection the client has already closed returns an
            // error. Otherwise SIGPIPE would end the whole test program.
            if (!_partialAnswer.empty()) send(connection, _partialAnswer.data(), _partialAnswer.size(), MSG_NOSIGNAL);
            close(connection);
        }
    }

    Listener _listener;
    std::string _partialAnswer;
    // Atomic because the serving thread counts while the test's thread reads.
    std::atomic<int> _connections{0};
    std::thread _thread;
};

// Runs a cpp-httplib server (plain or TLS) on 127.0.0.1 with an OS-chosen port.
class CannedServer {
public:
    // Binding before the thread starts makes the port known by the time the constructor returns.
    // The wait that follows keeps a test from using the server, or stopping it, before it is
    // running.
    explicit CannedServer(std::unique_ptr<httplib::Server> server) : _server(std::move(server)) {
        _server->set_tcp_nodelay(true);
        _port = _server->bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server->listen_after_bind(); });
        while (!_server->is_running()) std::this_thread::sleep_for(1ms);
    }
    // Stopping makes listen_after_bind return, so the thread can be joined before the server
    // object it uses is freed.
    ~CannedServer() {
        _server->stop();
        _thread.join();
    }
    // Tests add their handlers through this after the server has started, so a handler has to be
    // in place before a client sends its first request.
    httplib::Server& Server() { return *_server; }
    int Port() const { return _port; }

private:
    std::unique_ptr<httplib::Server> _server;
    int _port = 0;
    std::thread _thread;
};

class HttpTransportTest : public ::testing::Test {
protected:
    void SetUp() override { MainThreadQueue::Instance().Clear(); }
    void TearDown() override { MainThreadQueue::Instance().Clear(); }

    // A URL that does not parse is recorded as a failure and gives a null pointer. The id passed
    // to the client is the one SendRecovery sends.
    static std::unique_ptr<HttpBackendClient> ClientFor(const std::string& url, HttpBackendSettings settings = {}) {
        std::string error;
        auto endpoint = ServerEndpoint::Parse(url, &error);
        EXPECT_TRUE(endpoint) << error;
        if (!endpoint) return nullptr;
        return std::make_unique<HttpBackendClient>(*endpoint, settings, "7A1F3");
    }

    // The outcome of one call that needs no session.
    static std::optional<BackendError> SendRecovery(BackendClient& client) {
        // Kept apart from the failure because a success leaves that one empty: the wait needs its
        // own signal, and an empty return means that the call succeeded.
        bool done = false;
        std::optional<BackendError> failure;
        client.SendAccountRecoveryEmail("pilot@example.com", "7A1F3", [&] { done = true; },
                                        [&](const BackendError& e) {
                                            failure = e;
                                            done = true;
                                        });
        EXPECT_TRUE(DrainUntil([&] { return done; }));
        return failure;
    }
};

TEST_F(HttpTransportTest, AClosedPortFailsToReceiveDataAndMakesTheBackendUnreachable) {
    // Serves only to find a port: once the socket is closed again, nobody listens there and a
    // connection is refused.
    SilentListener listener;
    const int port = listener.Port();
    listener.Close();
    auto client = ClientFor("http://127.0.0.1:" + std::to_string(port));
    // No call has been made yet, and until one fails the backend counts as reachable.
    EXPECT_TRUE(client->IsReachable());
    const auto failure = SendRecovery(*client);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Failed to receive data");
    EXPECT_FALSE(client->IsReachable());
}

TEST_F(HttpTransportTest, AServerThatNeverAnswersIsARequestTimeout) {
    SilentListener listener;
    HttpBackendSettings settings;
    // The kernel completes the handshake, so connecting succeeds and it is the wait for the answer
    // that runs out. A short limit keeps the test quick.
    settings.readTimeout = 200ms;
    auto client = ClientFor("http://127.0.0.1:" + std::to_string(listener.Port()), settings);
    const auto failure = SendRecovery(*client);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Request timeout");
}

// The read timeout of 60 seconds is far longer than the 5 seconds allowed for the client to become
// idle. A worker still stuck in its read would fail that check, so the 300 ms deadline must really
// have ended the wait on the socket.
TEST_F(HttpTransportTest, ACallPastItsDeadlineHasItsConnectionShutAndFailsAsARequestTimeout) {
    SilentListener listener;
    HttpBackendSettings settings;
    settings.readTimeout = 60000ms;  // only the call's deadline can end the wait
    settings.callDeadline = 300ms;
    auto client = ClientFor("http://127.0.0.1:" + std::to_string(listener.Port()), settings);
    const auto failure = SendRecovery(*client);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Request timeout");
    // The worker that waited is free again: its connection was shut, not left to the read timeout.
    EXPECT_TRUE(client->WaitUntilIdle(5000ms));
    EXPECT_FALSE(client->IsReachable());
}

TEST_F(HttpTransportTest, AConnectionCutBeforeOrDuringTheAnswerFailsToReceiveData) {
    // The first variant closes without a byte. The second promises 100 bytes of body and delivers
    // 4, so the status 200 alone must not pass for success.
    for (const std::string& partial : {std::string(), std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"da")}) {
        HangingUpServer server(partial);
        HttpBackendSettings settings;
        settings.readTimeout = 5000ms;  // a cut must be told at once, not after a timeout
        auto client = ClientFor("http://127.0.0.1:" + std::to_string(server.Port()), settings);
        const auto started = std::chrono::steady_clock::now();
        const auto failure = SendRecovery(*client);
        ASSERT_TRUE(failure) << "partial answer: " << partial.size() << " bytes";
        EXPECT_EQ(failure->message, "Failed to receive data");
        // Two seconds is well under the read timeout of five, so the client must have noticed the
        // cut itself.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2000ms);
        // Shows that the server was reached and the failure is not a refused connection. The exact
        // number is left open, so a repeated attempt would not fail the test.
        EXPECT_GE(server.Connections(), 1);
        EXPECT_FALSE(client->IsReachable());
    }
}

// Covers two kinds of error status. A JSON error object has to reach the caller with its own code
// and text, while an HTML page holds nothing the client can pass on and becomes its general
// receive error.
TEST_F(HttpTransportTest, ServerErrorsPassTheirMessageThroughAndGarbledAnswersFailToReceiveData) {
    CannedServer server(std::make_unique<httplib::Server>());
    server.Server().Post("/v1/login/email", [](const httplib::Request&, httplib::Response& response) {
        response.status = 401;
        response.set_content(
            R"({"error":{"code":"InvalidEmailOrPassword","message":"Неверный адрес электронной почты или пароль"}})",
            "application/json");
    });
    server.Server().Post("/v1/recovery/send", [](const httplib::Request&, httplib::Response& response) {
        response.status = 502;
        response.set_content("<html>Bad Gateway</html>", "text/html");
    });
    auto client = ClientFor("http://localhost:" + std::to_string(server.Port()));

    std::optional<BackendError> loginError;
    // The success handler does nothing, so an accepted login would leave loginError empty and the
    // wait below would fail by timing out.
    client->LoginWithEmail("pilot@example.com", "wrong-password", [](const LoginResult&) {},
                           [&](const BackendError& e) { loginError = e; });
    ASSERT_TRUE(DrainUntil([&] { return loginError.has_value(); }));
    EXPECT_EQ(loginError->message, "Неверный адрес электронной почты или пароль");
    EXPECT_EQ(loginError->code, "InvalidEmailOrPassword");
    EXPECT_FALSE(client->IsLoggedIn());

    const auto garbled = SendRecovery(*client);
    ASSERT_TRUE(garbled);
    EXPECT_EQ(garbled->message, "Failed to receive data");
    EXPECT_TRUE(client->IsReachable()) << "the server answered, so its transport works";
}

TEST_F(HttpTransportTest, HttpsTalksOnlyToAServerWhoseCertificateIsTrustedForItsName) {
    testing::TemporaryDirectory directory;
    const auto certPath = directory.Path() / "cert.pem";
    const auto keyPath = directory.Path() / "key.pem";
    const auto otherCertPath = directory.Path() / "other-cert.pem";
    const auto otherKeyPath = directory.Path() / "other-key.pem";
    // The clients connect to localhost, which this certificate names. The other one names only
    // backend.example.com and so cannot match.
    ASSERT_TRUE(testing::WriteSelfSignedCertificate("DNS:localhost,IP:127.0.0.1", certPath, keyPath));
    ASSERT_TRUE(testing::WriteSelfSignedCertificate("DNS:backend.example.com", otherCertPath, otherKeyPath));

    // Atomic because the handlers run on the servers' threads. It is declared before the servers,
    // so it is still alive while they shut down.
    std::atomic<int> requestsServed{0};
    auto serveRecovery = [&](const httplib::Request&, httplib::Response& response) {
        ++requestsServed;
        response.set_content(R"({"data":{}})", "application/json");
    };
    CannedServer server(std::make_unique<httplib::SSLServer>(certPath.c_str(), keyPath.c_str()));
    server.Server().Post("/v1/recovery/send", serveRecovery);
    CannedServer misnamed(std::make_unique<httplib::SSLServer>(otherCertPath.c_str(), otherKeyPath.c_str()));
    misnamed.Server().Post("/v1/recovery/send", serveRecovery);
    const std::string url = "https://localhost:" + std::to_string(server.Port());

    // Not in the trust store: refused before any request is sent.
    auto untrusting = ClientFor(url);
    const auto untrusted = SendRecovery(*untrusting);
    ASSERT_TRUE(untrusted);
    EXPECT_EQ(untrusted->message, "Failed to receive data");

    // Trusted, but issued for another name: refused too.
    HttpBackendSettings trustOther;
    // Trusting the second server's own certificate takes the question of trust away, so only the
    // name is left as the reason for the refusal.
    trustOther.caCertificatePath = otherCertPath.string();
    auto wrongName = ClientFor("https://localhost:" + std::to_string(misnamed.Port()), trustOther);
    const auto misnamedFailure = SendRecovery(*wrongName);
    ASSERT_TRUE(misnamedFailure);
    EXPECT_EQ(misnamedFailure->message, "Failed to receive data");
    // Both attempts failed without a handler being run, so neither got past the TLS handshake to
    // deliver its request.
    EXPECT_EQ(requestsServed.load(), 0);

    // Same server and URL as in the first attempt, now with the certificate trusted. The count
    // going from 0 to 1 shows that the request arrived, and arrived once.
    HttpBackendSettings trusting;
    trusting.caCertificatePath = certPath.string();
    auto trusted = ClientFor(url, trusting);
    EXPECT_FALSE(SendRecovery(*trusted).has_value());
    EXPECT_EQ(requestsServed.load(), 1);
}

}  // namespace
}  // namespace propwash::platform
