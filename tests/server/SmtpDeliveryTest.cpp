/*
 * Checks mail delivery end to end: a real server process queues a password recovery mail, delivers
 * it to a local SMTP sink, and the tests look at the sink's files, the server's log and the outbox
 * listed by a second process. A test starts the sink first, since the server's arguments carry its
 * port, then the server, then registers an account and asks for recovery. The cases cover a
 * working relay, one that is down for a while, an untrusted certificate, a relay without TLS, and
 * no SMTP settings at all. Delivery runs in the background, so results are polled for with a time
 * limit.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "tests/server/ServerProcess.h"
#include "tests/server/SmtpSink.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using nlohmann::json;
using propwash::testing::TemporaryDirectory;
using testing::ServerProcess;
using testing::SmtpSink;

constexpr const char* kEmail = "pilot@mail.ru";
constexpr const char* kOldPassword = "старый-пароль1";
constexpr const char* kNewPassword = "новый-пароль2";

// propwash-server with its own SMTP delivery to a local sink, over a SQLite file, driven over HTTP
// as the game and a player's browser would.
class SmtpDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        _mailFolder = _directory.File("mail");
        std::filesystem::create_directory(_mailFolder);
        _passwordFile = _directory.File("smtp-password");
        std::ofstream(_passwordFile) << "sink-password-1\n";
        chmod(_passwordFile.c_str(), 0600);
        // Only the path is chosen here. ServerProcess opens the file for appending, so a server
        // started later in the same test adds to the same log.
        _log = _directory.File("server.log");
    }

    void StartSink(bool implicitTls, bool noTls = false) {
        SmtpSink::Options options;
        options.implicitTls = implicitTls;
        options.noTls = noTls;
        _sink = std::make_unique<SmtpSink>(_mailFolder, options);
        ASSERT_TRUE(_sink->Running()) << "python3 and openssl are needed for the SMTP sink";
    }

    // Needs a started sink, as the port and the certificate come from it. The one-second retry
    // keeps the tests that wait for a second attempt short.
    std::vector<std::string> ServeArguments(bool implicitTls, bool trustSink) {
        std::vector<std::string> arguments = {
            "serve",
            "--listen",
            "127.0.0.1:0",
            "--db",
            _directory.File("mail.db"),
            "--argon2-ops",
            "1",
            "--argon2-mem-kib",
            "8",
            "--smtp-url",
            std::string(implicitTls ? "smtps" : "smtp") + "://127.0.0.1:" + std::to_string(_sink->Port()),
            "--smtp-from",
            "Propwash <noreply@propwash.test>",
            "--smtp-reply-to",
            "support@propwash.test",
            "--smtp-user",
            "propwash",
            "--smtp-password-file",
            _passwordFile,
            "--smtp-retry-seconds",
            "1"};
        // The sink's own certificate is passed as the CA file; leaving it out is how a test gets a
        // server that has no reason to accept the sink.
        if (trustSink) {
            arguments.push_back("--smtp-ca-file");
            arguments.push_back(_sink->CertificateFile());
        }
        return arguments;
    }

    void StartServer(const std::vector<std::string>& arguments) {
        _client.reset();
        // The new process is started before the assignment destroys the old one, so a test that
        // restarts the server must stop the first and wait for it, or both would have the database
        // open at once.
        _server = std::make_unique<ServerProcess>(arguments, _log);
        // Listening on port 0 lets the system pick a free port; the first line of output tells
        // which address it became.
        std::optional<std::string> url = _server->ReadLine(std::chrono::seconds(20));
        ASSERT_TRUE(url.has_value());
        _baseUrl = *url;
        _client = std::make_unique<httplib::Client>(_baseUrl);
        _client->set_read_timeout(10, 0);
    }

    json Post(const std::string& path, const json& body, int expectedStatus = 200) {
        httplib::Result result = _client->Post(path.c_str(), body.dump(), "application/json");
        EXPECT_TRUE(result) << path;
        // A failed request yields a null value, and a body that isn't JSON a discarded one, so a
        // bad answer shows up as a failed expectation instead of a parse exception.
        if (!result) return json();
        EXPECT_EQ(result->status, expectedStatus) << path << ": " << result->body;
        return json::parse(result->body, nullptr, false);
    }

    void AskForRecovery() { Post("/v1/recovery/send", {{"email", kEmail}, {"titleId", "7A1F3"}}); }

    std::vector<json> Outbox() {
        // The listing comes from a separate process on the same database file while the server is
        // running, one JSON object per line.
        ServerProcess::Finished listed =
            ServerProcess::RunToEnd({"outbox", "--db", _directory.File("mail.db"), "list"});
        std::vector<json> lines;
        std::istringstream text(listed.output);
        for (std::string line; std::getline(text, line);) lines.push_back(json::parse(line, nullptr, false));
        return lines;
    }

    // The outbox once its first mail satisfies `done`, or as it is after 20 s.
    std::vector<json> OutboxOnce(const std::function<bool(const json&)>& done) {
        std::vector<json> outbox;
        // 200 rounds with 100 ms of sleep make the 20 s; the listing process started in each round
        // comes on top.
        for (int i = 0; i < 200; ++i) {
            outbox = Outbox();
            if (!outbox.empty() && done(outbox.front())) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return outbox;
    }

    std::string RecoveryLink(const std::string& mail) {
        std::smatch match;
        // `mail` is a path without extension: the sink's .txt, .eml and .html files for one
        // message share it.
        const std::string text = SmtpSink::Read(mail + ".txt");
        // The link starts with the address of the server that queued the mail.
        const std::regex link("http://127\\.0\\.0\\.1:[0-9]+/recover\\?token=[0-9a-f]{64}");
        return std::regex_search(text, match, link) ? match[0].str() : std::string();
    }

    void ExpectTheLogHoldsNoSecret(const std::vector<std::string>& secrets) {
        const std::string log = SmtpSink::Read(_log);
        // An empty log would pass every search below without proving anything.
        EXPECT_FALSE(log.empty());
        for (const std::string& secret : secrets) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }

    // Declared first and so destroyed last, after the client, the server and the sink that use
    // files inside it.
    TemporaryDirectory _directory;
    std::string _mailFolder;
    std::string _passwordFile;
    std::string _log;
    std::unique_ptr<SmtpSink> _sink;
    std::unique_ptr<ServerProcess> _server;
    std::string _baseUrl;
    std::unique_ptr<httplib::Client> _client;
};

TEST_F(SmtpDeliveryTest, ARecoveryMailArrivesItsLinkSetsTheNewPasswordAndTheOldDeviceIsLoggedOut) {
    StartSink(false);
    StartServer(ServeArguments(false, true));
    const json registered = Post("/v1/register", {{"email", kEmail}, {"password", kOldPassword}});
    const std::string credential = registered["data"].value("deviceCredential", "");
    // Checked before use, because the login at the end must be refused for a real credential and
    // not for an empty one.
    ASSERT_EQ(credential.size(), 64u);

    AskForRecovery();
    std::optional<std::string> mail = _sink->WaitForMail(1, std::chrono::seconds(20));
    ASSERT_TRUE(mail.has_value()) << SmtpSink::Read(_log);
    const std::string raw = SmtpSink::Read(*mail + ".eml");
    EXPECT_NE(raw.find("From: Propwash <noreply@propwash.test>\r\n"), std::string::npos);
    EXPECT_NE(raw.find("Reply-To: support@propwash.test\r\n"), std::string::npos);
    EXPECT_NE(raw.find("To: pilot@mail.ru\r\n"), std::string::npos);
    const std::string link = RecoveryLink(*mail);
    // rfind with position 0 is a prefix test: the link must carry the address and port this very
    // server printed at its start.
    ASSERT_EQ(link.rfind(_baseUrl + "/recover?token=", 0), 0u) << SmtpSink::Read(*mail + ".txt");
    const std::string html = SmtpSink::Read(*mail + ".html");
    EXPECT_NE(html.find("href=\"" + link + "\""), std::string::npos) << html;
    EXPECT_NE(html.find("#142442"), std::string::npos);  // the menu's sky

    // The link opens the page; the form sets the new password.
    const std::string target = link.substr(_baseUrl.size());
    httplib::Result page = _client->Get(target.c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("name=\"password\""), std::string::npos);
    // Takes what follows the first '=': "/recover?token=ab12" gives "ab12".
    const std::string token = target.substr(target.find('=') + 1);
    httplib::Result done = _client->Post(
        "/recover", httplib::Params{{"token", token}, {"password", kNewPassword}, {"confirm", kNewPassword}});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 200) << done->body;

    // The new password works, while the old password and the credential issued at registration are
    // both refused with 401.
    Post("/v1/login/email", {{"email", kEmail}, {"password", kNewPassword}});
    Post("/v1/login/email", {{"email", kEmail}, {"password", kOldPassword}}, 401);
    EXPECT_EQ(Post("/v1/login/device", {{"deviceCredential", credential}}, 401)["error"]["code"],
              "InvalidDeviceCredential");

    const std::vector<json> outbox = Outbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0]["state"], "sent");
    EXPECT_EQ(outbox[0]["attempts"], 1);
    EXPECT_EQ(outbox[0]["body"], "");  // the link is not kept once sent
    // The log is searched only after the server has ended, so lines written during shutdown are
    // covered too. Exit code 0 also shows that SIGTERM was handled, as Wait gives -1 for a process
    // killed by a signal.
    _server->Signal(SIGTERM);
    EXPECT_EQ(_server->Wait(std::chrono::seconds(10)), 0);
    ExpectTheLogHoldsNoSecret({token, credential, kOldPassword, kNewPassword, "sink-password-1"});
}

TEST_F(SmtpDeliveryTest, WhileTheSinkIsDownTheMailWaitsAndItGoesOutWhenTheSinkIsBack) {
    StartSink(false);
    StartServer(ServeArguments(false, true));
    Post("/v1/register", {{"email", kEmail}, {"password", kOldPassword}});
    // Stopped before the mail is queued, so the first attempt is bound to fail. Waiting for two
    // attempts then proves that the server came back to the mail by itself.
    _sink->Stop();
    AskForRecovery();
    const std::vector<json> waiting = OutboxOnce([](const json& mail) { return mail.value("attempts", 0) >= 2; });
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0]["state"], "retrying");
    EXPECT_TRUE(waiting[0].contains("nextAttemptAt"));
    EXPECT_FALSE(waiting[0].value("lastError", "").empty());
    EXPECT_NE(waiting[0]["body"], "");
    EXPECT_FALSE(_sink->WaitForMail(1, std::chrono::milliseconds(0)));

    // The server's --smtp-url was fixed at its start, so the sink has to return on the same port
    // for the mail to get through.
    ASSERT_TRUE(_sink->Start());
    std::optional<std::string> mail = _sink->WaitForMail(1, std::chrono::seconds(30));
    ASSERT_TRUE(mail.has_value()) << SmtpSink::Read(_log);
    const std::string link = RecoveryLink(*mail);
    ASSERT_FALSE(link.empty());
    // Polled, because the sink can hold the mail a moment before the server has recorded it as
    // sent.
    EXPECT_EQ(OutboxOnce([](const json& sent) { return sent.value("state", "") == "sent"; })[0]["state"], "sent");
    ExpectTheLogHoldsNoSecret({link.substr(link.find('=') + 1), kOldPassword});
}

TEST_F(SmtpDeliveryTest, ASinkWithASelfSignedCertificateIsRefusedUnlessItIsTrusted) {
    StartSink(true);
    StartServer(ServeArguments(true, false));
    Post("/v1/register", {{"email", kEmail}, {"password", kOldPassword}});
    AskForRecovery();
    // A recorded error means an attempt was made, so the missing mail below is a refusal and not a
    // delivery that had yet to begin.
    const std::vector<json> refused = OutboxOnce([](const json& mail) { return mail.contains("lastError"); });
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["state"], "retrying");
    EXPECT_NE(refused[0].value("lastError", "").find("certificate"), std::string::npos) << refused[0].dump();
    EXPECT_FALSE(_sink->WaitForMail(1, std::chrono::milliseconds(500)));

    _server->Signal(SIGTERM);
    ASSERT_EQ(_server->Wait(std::chrono::seconds(10)), 0);
    // Same database, now with the certificate trusted: the mail queued under the first server must
    // go out from the second. Its link may name the first server's port, so only its presence is
    // checked.
    StartServer(ServeArguments(true, true));
    std::optional<std::string> mail = _sink->WaitForMail(1, std::chrono::seconds(30));
    ASSERT_TRUE(mail.has_value()) << SmtpSink::Read(_log);
    EXPECT_FALSE(RecoveryLink(*mail).empty());
}

TEST_F(SmtpDeliveryTest, ARelayWithoutStartTlsGetsNeitherTheLoginNorTheMail) {
    StartSink(false, true);
    StartServer(ServeArguments(false, true));
    Post("/v1/register", {{"email", kEmail}, {"password", kOldPassword}});
    AskForRecovery();
    const std::vector<json> refused = OutboxOnce([](const json& mail) { return mail.contains("lastError"); });
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["state"], "retrying");
    EXPECT_FALSE(_sink->WaitForMail(1, std::chrono::milliseconds(500)));
    // The mail's absence alone would not show whether the password was sent unencrypted; this file
    // stands for such a login.
    EXPECT_FALSE(std::filesystem::exists(_mailFolder + "/login-in-the-clear"));
}

TEST_F(SmtpDeliveryTest, WithoutSmtpTheOutboxIsLeftToTheRelayAsItWas) {
    // Arguments are spelled out because ServeArguments reads the port from `_sink`, which is null
    // in this test.
    StartServer({"serve", "--listen", "127.0.0.1:0", "--db", _directory.File("mail.db"), "--argon2-ops", "1",
                 "--argon2-mem-kib", "8"});
    Post("/v1/register", {{"email", kEmail}, {"password", kOldPassword}});
    AskForRecovery();
    const std::vector<json> outbox = OutboxOnce([](const json&) { return true; });
    ASSERT_EQ(outbox.size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // a delivery round would have run by now
    const std::vector<json> later = Outbox();
    ASSERT_EQ(later.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : later[0].items()) keys.push_back(key);
    // The JSON object iterates its keys in alphabetical order, so the list can be compared as it
    // is. No "state", "attempts" or "lastError" may appear when the server does not deliver mail
    // itself.
    EXPECT_EQ(keys, (std::vector<std::string>{"body", "createdAt", "id", "subject", "to"}));
}

}  // namespace
}  // namespace propwash::server
