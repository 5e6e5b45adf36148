/*
 * Tests two defences of the HTTP front end: limiting the log lines that failed requests cause, and
 * checking the Host header. The log tests install a capturing sink first and then count lines,
 * once on a manual clock for the exact end of a second and once in real time for the log's
 * background thread. The header tests run a real HttpApi over SQLite and send raw bytes, since an
 * ordinary HTTP client would add a Host header by itself.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "server/core/BackendService.h"
#include "server/http/FailedRequestLog.h"
#include "server/http/HttpApi.h"
#include "server/storage/SqliteStorage.h"
#include "shared/Log.h"
#include "tests/server/RawConnection.h"
#include "tests/server/ServiceTestBed.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using namespace std::chrono_literals;
using propwash::testing::TemporaryDirectory;
using testing::RawConnection;
using testing::ServiceTestBed;

// The log lines written while it lives.
class CapturedLog {
public:
    // The sink holds a pointer to this object, so the destructor must reset it before the lines go
    // away. The mutex is needed because FailedRequestLog also writes from its own thread.
    CapturedLog() {
        Log::SetSink([this](Log::Level, std::string_view line) {
            std::lock_guard lock(_mutex);
            _lines.emplace_back(line);
        });
    }
    ~CapturedLog() { Log::SetSink({}); }
    std::vector<std::string> Lines() {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    std::size_t CountContaining(const std::string& text) {
        std::size_t count = 0;
        // Lines() hands back a copy, so the search runs without holding the mutex and does not
        // block a thread that is logging.
        for (const std::string& line : Lines()) count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

// Both tests note 16 failures in a second: 10 are logged one by one, and the remaining 6 are
// counted in this summary.
const char* const kSummary = "6 more failed requests from 10.0.0.1 in one second were not logged";

TEST(FailedRequestLogTest, TheSummaryOfASecondIsWrittenWhenItEndsWithoutAnotherRequest) {
    CapturedLog log;
    // The log's background thread may read the clock while the test advances it, so both sides
    // take this lock.
    std::mutex clockMutex;
    FailedRequestLog::Clock::time_point now{std::chrono::hours(1)};
    auto clock = [&] {
        std::lock_guard lock(clockMutex);
        return now;
    };
    auto advance = [&](FailedRequestLog::Clock::duration step) {
        std::lock_guard lock(clockMutex);
        now += step;
    };
    {
        FailedRequestLog failed(clock);
        for (int i = 0; i < 16; ++i) failed.Note("10.0.0.1", "GET /x -> 404 from 10.0.0.1");
        EXPECT_EQ(log.CountContaining("GET /x -> 404"), FailedRequestLog::kLinesPerSecond);
        // The second runs from the first failure: at 999 ms it is still open and nothing may be
        // written, and 1 ms later it has ended.
        advance(999ms);
        failed.WriteEndedSummaries();
        EXPECT_EQ(log.CountContaining(kSummary), 0u);
        advance(1ms);
        failed.WriteEndedSummaries();  // the log's own thread may have written it first
        EXPECT_EQ(log.CountContaining(kSummary), 1u);
        // Gives the background thread time to run, so that a second copy of the summary from
        // either side would show up in the count.
        std::this_thread::sleep_for(100ms);
        failed.WriteEndedSummaries();
        EXPECT_EQ(log.CountContaining(kSummary), 1u);
    }
    EXPECT_EQ(log.CountContaining(kSummary), 1u);  // nothing left to write at the end
}

TEST(FailedRequestLogTest, ItsOwnThreadWritesTheSummaryAndShutdownWritesTheOneOfASecondStillRunning) {
    CapturedLog log;
    {
        FailedRequestLog failed;
        for (int i = 0; i < 16; ++i) failed.Note("10.0.0.1", "GET /x -> 404 from 10.0.0.1");
        // Polls for up to 3 s (60 times 50 ms), which leaves a slow machine room beyond the one
        // second the summary needs.
        for (int i = 0; i < 60 && log.CountContaining(kSummary) == 0; ++i) std::this_thread::sleep_for(50ms);
        EXPECT_EQ(log.CountContaining(kSummary), 1u);  // about a second after the first line, unasked
        for (int i = 0; i < 16; ++i) failed.Note("10.0.0.1", "GET /y -> 404 from 10.0.0.1");
    }
    // The second batch's own second was still running when the block ended, so its summary can
    // only have come from the destructor.
    EXPECT_EQ(log.CountContaining(kSummary), 2u);
}

class HostHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        auto storage = SqliteStorage::Open(_directory.File("host.db"), error);
        ASSERT_NE(storage, nullptr) << error;
        _service = std::make_unique<BackendService>(std::move(storage), ServiceTestBed::FastConfig(_clock));
        HttpApiOptions options;
        options.host = "127.0.0.1";
        // Port 0 lets the system choose a free port, so parallel test runs do not collide; Port()
        // tells the requests where to connect.
        options.port = 0;
        options.threads = 2;
        _api = std::make_unique<HttpApi>(options);
        ASSERT_TRUE(_api->Bind(error)) << error;
        ASSERT_TRUE(_api->Start(*_service));
    }

    int StatusOf(const std::string& request) {
        RawConnection connection(_api->Port());
        EXPECT_TRUE(connection.Send(request));
        return testing::StatusOf(connection.ReadAnswer(5s));
    }

    // Members are destroyed in reverse order, so the API goes before the service it was started
    // with, and the service before the clock its configuration was built from.
    TemporaryDirectory _directory;
    testing::ManualClock _clock{ServiceTestBed::Start()};
    std::unique_ptr<BackendService> _service;
    std::unique_ptr<HttpApi> _api;
};

TEST_F(HostHeaderTest, AnHttp11RequestNeedsOneHostAndAnHttp10HealthCheckNone) {
    // HTTP/1.1 requires exactly one Host header, so none and two are both refused, whatever the
    // method or path. HTTP/1.0 predates that rule, which lets a minimal health probe leave it out.
    const std::vector<std::pair<std::string, int>> cases = {
        {"GET /health HTTP/1.1\r\n\r\n", 400},
        {"GET /health HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"POST /v1/title-data HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"GET /health HTTP/1.1\r\nHost: game.example\r\n\r\n", 200},
        {"GET /health HTTP/1.0\r\n\r\n", 200},
        {"GET /health HTTP/1.0\r\nHost: game.example\r\n\r\n", 200},
    };
    for (const auto& [request, status] : cases) EXPECT_EQ(StatusOf(request), status) << request;
}

}  // namespace
}  // namespace propwash::server
