/*
 * Runs the real server executable as a child process and judges it from outside: by its first
 * output line, its HTTP answers, its command output and its exit codes. Servers listen on port 0
 * and print the address they got, so a test must read that line before it can connect. Serving
 * tests end with SIGTERM and expect exit code 0, while administrative commands run to their end
 * against the same database. Exit code 1 stands for an operation that failed and 2 for an
 * incomplete command line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <httplib.h>
#include <sched.h>
#include <signal.h>

#include <nlohmann/json.hpp>
#include <cstdio>
#include <regex>

#include "tests/server/PostgresTestCluster.h"
#include "tests/server/ServerProcess.h"
#include "tests/server/TestDatabase.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using testing::ServerProcess;
using propwash::testing::TemporaryDirectory;

// Follows one server from start to stop: it reads the printed address, checks health, logs a guest
// in, compares the server's clock with the local one and asks for a clean shutdown. Password
// hashing is set to minimal cost to keep the run short.
TEST(ServerBinaryTest, ServesOnTheAddressItPrintsAndStopsCleanlyOnSigterm) {
    TemporaryDirectory directory;
    ServerProcess server({"serve", "--listen", "127.0.0.1:0", "--db", directory.File("binary.db"), "--argon2-ops",
                          "1", "--argon2-mem-kib", "8", "--clock-offset", "-3600"});
    std::optional<std::string> firstLine = server.ReadLine(std::chrono::seconds(10));
    ASSERT_TRUE(firstLine.has_value());
    std::smatch match;
    // The whole line must match, so extra text around the address fails the test. The captured
    // group is the port the system chose.
    ASSERT_TRUE(std::regex_match(*firstLine, match, std::regex(R"(http://127\.0\.0\.1:(\d+))"))) << *firstLine;
    const int port = std::stoi(match[1]);
    ASSERT_GT(port, 0);

    httplib::Client client("127.0.0.1", port);
    client.set_tcp_nodelay(true);
    httplib::Result health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    httplib::Result guest = client.Post("/v1/login/custom-id", R"({"customId":"device-1","createAccount":true})",
                                        "application/json");
    ASSERT_TRUE(guest);
    ASSERT_EQ(guest->status, 200);

    // --clock-offset moves the clock "CheckDate" answers, here an hour back.
    const std::string token = nlohmann::json::parse(guest->body)["data"]["sessionToken"];
    httplib::Result checked = client.Post("/v1/functions/execute", {{"Authorization", "Bearer " + token}},
                                          R"({"functionName":"CheckDate"})", "application/json");
    ASSERT_TRUE(checked);
    ASSERT_EQ(checked->status, 200);
    const std::string answered = nlohmann::json::parse(checked->body)["data"]["result"];
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    // The scan stops after the whole seconds, so a fraction or zone suffix in the answer does not
    // matter. Six converted fields prove that the date and time were both there.
    ASSERT_EQ(std::sscanf(answered.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &sec), 6) << answered;
    using namespace std::chrono;
    const sys_seconds serverTime = sys_days{year{y} / mo / d} + hours(h) + minutes(mi) + seconds(sec);
    const auto behind = system_clock::now() - serverTime;
    // The offset is -3600 s, so the server should be 60 minutes behind. A minute either way
    // absorbs the dropped fraction and the time the requests took.
    EXPECT_GT(behind, std::chrono::minutes(59));
    EXPECT_LT(behind, std::chrono::minutes(61));

    server.Signal(SIGTERM);
    // A process killed by the signal would not exit with 0, so this shows that the server handled
    // SIGTERM and finished by itself.
    EXPECT_EQ(server.Wait(std::chrono::seconds(10)), 0);
}

// The port of a server started with --listen 127.0.0.1:0, from the first line it prints.
int PrintedPort(ServerProcess& server) {
    std::optional<std::string> firstLine = server.ReadLine(std::chrono::seconds(10));
    std::smatch match;
    // Returns 0 for a missing or unexpected line, which is never a port the server could have been
    // given; callers assert that the result is above 0 before connecting.
    if (!firstLine || !std::regex_match(*firstLine, match, std::regex(R"(http://127\.0\.0\.1:(\d+))"))) return 0;
    return std::stoi(match[1]);
}

// The first `count` CPUs this test may run on; fewer when it has fewer.
std::vector<int> FirstUsableCpus(int count) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    std::vector<int> cpus;
    // Process id 0 means the caller itself. If the call fails, the empty list makes the test skip
    // instead of fail.
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return cpus;
    // CPU numbers need not start at 0 or be adjacent: with CPUs 2, 5 and 7 allowed and a count of
    // 2, the result is {2, 5}.
    for (int cpu = 0; cpu < CPU_SETSIZE && static_cast<int>(cpus.size()) < count; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    }
    return cpus;
}

// The value of an unlabelled sample in a Prometheus exposition; -1 when absent.
long MetricValue(const std::string& exposition, const std::string& name) {
    std::smatch match;
    // The name must start a line and be followed by a space, so comment lines and samples with
    // labels in braces do not match. "propwash_io_threads 2" gives 2.
    if (!std::regex_search(exposition, match, std::regex("(^|\n)" + name + " (\\d+)\n"))) return -1;
    return std::stol(match[2]);
}

// Starts the server confined to two CPUs and reads its thread counts from /metrics. The I/O
// threads should follow the CPUs granted to the process, not those of the machine, while the
// worker pool stays at 64 unless it is set.
TEST(ServerBinaryTest, IoThreadsFollowTheCoresTheProcessIsGivenAndTheWorkerPoolKeepsItsSize) {
    const std::vector<int> twoCpus = FirstUsableCpus(2);
    // With a single CPU the expected value of 2 could not be reached, so there is nothing to
    // compare.
    if (twoCpus.size() < 2) GTEST_SKIP() << "this test runs on one CPU";
    struct Case {
        std::vector<std::string> extra;
        long ioThreads;
        long workers;
    };
    // Each option must change its own pool and leave the other at its default: --io-threads 3
    // keeps 64 workers, and --threads 5 keeps 2 I/O threads.
    const std::vector<Case> cases = {
        {{}, 2, 64},
        {{"--io-threads", "3"}, 3, 64},
        {{"--threads", "5"}, 2, 5},
    };
    for (const Case& c : cases) {
        TemporaryDirectory directory;
        std::vector<std::string> arguments = {"serve", "--listen", "127.0.0.1:0", "--db", directory.File("cores.db")};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        ServerProcess server(arguments, twoCpus);
        const int port = PrintedPort(server);
        ASSERT_GT(port, 0);
        httplib::Client client("127.0.0.1", port);
        httplib::Result metrics = client.Get("/metrics");
        ASSERT_TRUE(metrics);
        ASSERT_EQ(metrics->status, 200);
        EXPECT_EQ(MetricValue(metrics->body, "propwash_io_threads"), c.ioThreads) << arguments.back();
        EXPECT_EQ(MetricValue(metrics->body, "propwash_worker_threads"), c.workers) << arguments.back();
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(std::chrono::seconds(10)), 0);
    }
}

// Shows that two nodes share their state through the database: a session opened on A works on B,
// title data set by a separate process is seen by B, saves through both nodes form one history,
// and a logout on A ends the session on B.
TEST(ServerBinaryTest, TwoServersOverOnePostgresDatabaseAreOneBackend) {
    std::string reason;
    if (!testing::PostgresTestCluster::Available(reason)) GTEST_SKIP() << reason;
    testing::TestDatabase database(testing::StorageKind::Postgres);
    const std::string uri = database.Location();
    const std::vector<std::string> serve = {"serve", "--listen", "127.0.0.1:0", "--db", uri,
                                            "--argon2-ops", "1", "--argon2-mem-kib", "8"};
    ServerProcess nodeA(serve);
    ServerProcess nodeB(serve);
    const int portA = PrintedPort(nodeA);
    const int portB = PrintedPort(nodeB);
    ASSERT_GT(portA, 0);
    ASSERT_GT(portB, 0);
    httplib::Client clientA("127.0.0.1", portA);
    httplib::Client clientB("127.0.0.1", portB);

    httplib::Result guest = clientA.Post("/v1/login/custom-id", R"({"customId":"device-1","createAccount":true})",
                                         "application/json");
    ASSERT_TRUE(guest);
    ASSERT_EQ(guest->status, 200);
    const std::string token = nlohmann::json::parse(guest->body)["data"]["sessionToken"];
    const httplib::Headers bearer = {{"Authorization", "Bearer " + token}};
    // The value is written by a third process while both nodes are already running, so B has to
    // pick it up from the database, not from what it read at its start.
    ASSERT_EQ(ServerProcess::RunToEnd({"title-data", "--db", uri, "set", "Motd", "hello"}).exitCode, 0);
    httplib::Result titleData = clientB.Post("/v1/title-data", bearer, "{}", "application/json");
    ASSERT_TRUE(titleData);
    ASSERT_EQ(titleData->status, 200);
    EXPECT_EQ(nlohmann::json::parse(titleData->body)["data"]["data"]["Motd"], "hello");

    // Two saves, one through each node: the first is kept in the history the operator lists.
    for (httplib::Client* client : {&clientA, &clientB}) {
        httplib::Result saved =
            client->Post("/v1/player-data/update", bearer, R"({"data":{"Data":"{\"coins\":5}"}})", "application/json");
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->status, 200);
    }
    const std::string playerId = nlohmann::json::parse(guest->body)["data"]["playerId"];
    ServerProcess::Finished history = ServerProcess::RunToEnd({"history", "--db", uri, "list", playerId});
    EXPECT_EQ(history.exitCode, 0);
    // The whole output has to match, so there is exactly one entry: an id, a UTC time and the
    // size. The saved text {"coins":5} is 11 characters long.
    EXPECT_TRUE(std::regex_match(history.output, std::regex(R"(\d+\t\d{4}-\d\d-\d\dT[0-9:.]+Z\t11\n)")))
        << history.output;

    httplib::Result logout = clientA.Post("/v1/logout", bearer, "{}", "application/json");
    ASSERT_TRUE(logout);
    ASSERT_EQ(logout->status, 200);
    httplib::Result afterLogout = clientB.Post("/v1/title-data", bearer, "{}", "application/json");
    ASSERT_TRUE(afterLogout);
    // The token is still well formed, so the 401 means that B noticed the logout made through A.
    EXPECT_EQ(afterLogout->status, 401);

    nodeA.Signal(SIGTERM);
    nodeB.Signal(SIGTERM);
    EXPECT_EQ(nodeA.Wait(std::chrono::seconds(10)), 0);
    EXPECT_EQ(nodeB.Wait(std::chrono::seconds(10)), 0);
    // A password on the command line is refused before anything connects.
    std::string withPassword = uri;
    // Replaces the 9 characters of "propwash@" with a user and password. The URI must contain that
    // user part, or replace would throw on npos.
    withPassword.replace(withPassword.find("propwash@"), 9, "propwash:hunter22@");
    EXPECT_EQ(ServerProcess::RunToEnd({"title-data", "--db", withPassword, "list"}).exitCode, 1);
}

// Runs the administrative commands one after another on a single SQLite file, so the order
// matters: the missing-file checks come before the first set, which creates the database that the
// later steps read.
TEST(ServerBinaryTest, AdminCommandsSetAndListTitleDataAndTheOutbox) {
    TemporaryDirectory directory;
    const std::string db = directory.File("admin.db");
    // Reading commands never create a database, so a mistyped path cannot pass for a fresh one.
    for (const char* command : {"title-data", "outbox"}) {
        ServerProcess::Finished missing = ServerProcess::RunToEnd({command, "--db", db, "list"});
        EXPECT_EQ(missing.exitCode, 1) << command;
        EXPECT_EQ(missing.output, "") << command;
    }
    EXPECT_FALSE(std::filesystem::exists(db));

    EXPECT_EQ(ServerProcess::RunToEnd({"title-data", "--db", db, "set", "Motd", "Привет"}).exitCode, 0);
    // A new database already holds Version 24, which is why it is listed although nothing has set
    // it. The entries come sorted by key.
    EXPECT_EQ(ServerProcess::RunToEnd({"title-data", "--db", db, "list"}).output, "Motd\tПривет\nVersion\t24\n");
    EXPECT_EQ(ServerProcess::RunToEnd({"title-data", "--db", db, "set", "Version", "228666"}).exitCode, 0);
    EXPECT_EQ(ServerProcess::RunToEnd({"title-data", "--db", db, "set", "Motd", "Привет"}).exitCode, 0);
    // Setting an existing key replaces its value, and setting the same value again is no error:
    // there are still two lines.
    EXPECT_EQ(ServerProcess::RunToEnd({"title-data", "--db", db, "list"}).output, "Motd\tПривет\nVersion\t228666\n");

    ServerProcess::Finished outbox = ServerProcess::RunToEnd({"outbox", "--db", db, "list"});
    EXPECT_EQ(outbox.exitCode, 0);
    EXPECT_EQ(outbox.output, "");
    EXPECT_EQ(ServerProcess::RunToEnd({"outbox", "--db", db, "delete", "1"}).exitCode, 1) << "no such message";

    // An unknown player has an empty history, while leaving the player id out is a usage error
    // with code 2.
    EXPECT_EQ(ServerProcess::RunToEnd({"history", "--db", db, "list", "0123456789abcdef"}).output, "");
    EXPECT_EQ(ServerProcess::RunToEnd({"history", "--db", db, "list"}).exitCode, 2);
    EXPECT_EQ(ServerProcess::RunToEnd({"title-data", "--db", db}).exitCode, 2);
    // SQLite creates a missing file but not missing directories, and a reading command would
    // create neither, so this ends with code 1.
    EXPECT_EQ(ServerProcess::RunToEnd({"title-data", "--db", directory.File("missing/dir/x.db"), "list"}).exitCode, 1);
}

// Help must win over the missing arguments: "title-data --help" names no action or database and
// still exits with 0, printing the usage to the captured output.
TEST(ServerBinaryTest, EveryCommandAnswersHelpWithTheUsage) {
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--help"}, {"serve", "--help"}, {"title-data", "--help"}, {"outbox", "--help"}}) {
        ServerProcess::Finished help = ServerProcess::RunToEnd(arguments);
        EXPECT_EQ(help.exitCode, 0) << arguments.front();
        EXPECT_NE(help.output.find("propwash-server serve"), std::string::npos) << help.output;
    }
}

// Follows a recovery mail from the HTTP request to the operator's command: register, ask for
// recovery, stop the server, then list and delete the message.
TEST(ServerBinaryTest, RecoveryMailAppearsInTheOutboxListWithItsLink) {
    TemporaryDirectory directory;
    const std::string db = directory.File("mail.db");
    ServerProcess server({"serve", "--listen", "127.0.0.1:0", "--db", db, "--public-url", "https://game.example",
                          "--argon2-ops", "1", "--argon2-mem-kib", "8"});
    std::optional<std::string> firstLine = server.ReadLine(std::chrono::seconds(10));
    ASSERT_TRUE(firstLine.has_value());
    // The printed line is a complete base URL, which the client accepts as it stands, so no port
    // has to be extracted.
    httplib::Client client(*firstLine);
    ASSERT_EQ(client.Post("/v1/register", R"({"email":"mail@mail.ru","password":"пароль123"})", "application/json")->status,
              200);
    ASSERT_EQ(client.Post("/v1/recovery/send", R"({"email":"mail@mail.ru","titleId":"7A1F3"})", "application/json")->status,
              200);
    // With the server gone, the message that is listed next can only come from the database file.
    server.Signal(SIGTERM);
    ASSERT_EQ(server.Wait(std::chrono::seconds(10)), 0);

    ServerProcess::Finished outbox = ServerProcess::RunToEnd({"outbox", "--db", db, "list"});
    ASSERT_EQ(outbox.exitCode, 0);
    // The output is parsed as a single JSON value, so a second message after it would make the
    // parse throw.
    nlohmann::json message = nlohmann::json::parse(outbox.output);
    EXPECT_EQ(message["to"], "mail@mail.ru");
    // The link must start with the --public-url value, not the listening address, and carry a
    // token of 64 lowercase hex digits, which is 32 bytes.
    EXPECT_TRUE(std::regex_search(message["body"].get<std::string>(),
                                  std::regex(R"(https://game\.example/recover\?token=[0-9a-f]{64})")));
    // The id comes from the listing itself, as an operator would copy it; the empty list
    // afterwards proves that this message was removed.
    EXPECT_EQ(ServerProcess::RunToEnd({"outbox", "--db", db, "delete", std::to_string(message["id"].get<int>())}).exitCode, 0);
    EXPECT_EQ(ServerProcess::RunToEnd({"outbox", "--db", db, "list"}).output, "");
}

}  // namespace
}  // namespace propwash::server
