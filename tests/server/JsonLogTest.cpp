/*
 * Checks that log output stays one parseable JSON object per line, first by formatting chosen
 * messages directly and then by running a real HTTP server. In the second test a sink turns each
 * logged message into a line in a shared vector. Requests with a password, a session token and
 * forged control bytes are sent, and the collected lines are then searched for traces of them.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/core/BackendService.h"
#include "server/core/JsonLogLine.h"
#include "server/http/HttpApi.h"
#include "server/storage/SqliteStorage.h"
#include "tests/server/ManualClock.h"
#include "tests/server/RawConnection.h"
#include "tests/server/ServiceTestBed.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using nlohmann::json;

TEST(JsonLogTest, EveryLineIsOneJsonObjectWhateverTheMessageHolds) {
    const auto time = testing::ServiceTestBed::Start();
    struct Case {
        std::string message;
        Log::Level level;
        const char* levelName;
    };
    // Each message holds bytes that could split a line or end a JSON string early. Parsing has to
    // give the same message back, so escaping may not lose or alter anything.
    const Case cases[] = {
        {"stopped", Log::Level::Info, "info"},
        {"forged\n{\"level\":\"error\",\"message\":\"fake\"}", Log::Level::Warning, "warning"},
        {"escape \x1b[2J and \x7f and \t", Log::Level::Error, "error"},
        {"quote \" backslash \\ and Русский", Log::Level::Info, "info"},
    };
    for (const Case& c : cases) {
        const std::string line = JsonLogLine::Format(time, c.level, c.message);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        const json parsed = json::parse(line);
        EXPECT_EQ(parsed.at("message"), c.message);
        EXPECT_EQ(parsed.at("level"), c.levelName);
        EXPECT_EQ(parsed.at("time"), "2026-12-23T03:48:28.000Z");
    }
    // Bytes that are not UTF-8 are replaced, never a line that does not parse.
    EXPECT_NO_THROW(json::parse(JsonLogLine::Format(time, Log::Level::Info, "bad \xff\xfe bytes")));
}

TEST(JsonLogTest, ServedRequestsLogNoSecretAndForgedBytesStayInOneLine) {
    std::mutex mutex;
    std::vector<std::string> lines;
    Log::SetSink([&](Log::Level level, std::string_view message) {
        // The server runs several threads, so appending to the vector takes the lock.
        std::lock_guard lock(mutex);
        lines.push_back(JsonLogLine::Format(std::chrono::system_clock::now(), level, message));
    });
    propwash::testing::TemporaryDirectory directory;
    std::string error;
    testing::ManualClock clock(testing::ServiceTestBed::Start());
    ServiceConfig config = testing::ServiceTestBed::FastConfig(clock);
    config.realClock = [] { return std::chrono::system_clock::now(); };
    {
        // Declared before the api that is started with it, so it is destroyed after the api. The
        // block ends both before the directory holding the database goes away.
        BackendService service(SqliteStorage::Open(directory.File("log.db"), error), config);
        HttpApiOptions options;
        options.port = 0;
        options.threads = 2;
        options.ioThreads = 1;
        HttpApi api(options);
        ASSERT_TRUE(api.Bind(error)) << error;
        ASSERT_TRUE(api.Start(service));
        httplib::Client client("127.0.0.1", api.Port());
        httplib::Result login =
            client.Post("/v1/register", R"({"email":"pilot@mail.ru","password":"секрет-пароль"})", "application/json");
        ASSERT_TRUE(login);
        const std::string token = json::parse(login->body)["data"]["sessionToken"];
        client.Post("/v1/player-data/update", {{"Authorization", "Bearer " + token}}, "{\"data\":{\"Data\":1}}",
                    "application/json");
        client.Post("/v1/register", R"({"email":"pilot@mail.ru","password":"секрет-пароль"})", "application/json");
        testing::RawConnection forged(api.Port());
        // Written out by hand so that the request target holds the raw bytes 0x01 and 0x1b.
        forged.Send("POST /v1/no-such\x01\x1b HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
        forged.ReadUntilClosed(std::chrono::seconds(3));
        // Percent-decoded, this path ends in a newline followed by {"level":"error"}, which would
        // look like a second log entry if it were written out raw.
        client.Post("/v1/no-such%0a%7B%22level%22:%22error%22%7D", "{}", "application/json");
        api.Stop();
        for (const std::string& line : lines) EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
    Log::SetSink({});
    // Without some collected lines the checks in the loop would pass without testing anything.
    ASSERT_GE(lines.size(), 3u);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        const json parsed = json::parse(line);
        EXPECT_TRUE(parsed.is_object()) << line;
        // The three fields are time, level and message, so request details can appear only inside
        // those.
        EXPECT_EQ(parsed.size(), 3u) << line;
        EXPECT_EQ(line.find("секрет"), std::string::npos) << line;
        EXPECT_EQ(line.find("pilot@mail.ru"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace propwash::server
