/*
 * Starts the HTTP server on a loopback port, sends it requests and reads the counters back from
 * /metrics. Each answer is parsed into an Exposition, which checks the text format while it is
 * being built, so a test that reads one value also checks the whole page. Start builds storage,
 * service, api and client in that order. The api works on the service, so it has to be dropped
 * before Start is called again and replaces that service.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "server/core/BackendService.h"
#include "server/http/HttpApi.h"
#include "server/storage/SqliteStorage.h"
#include "tests/server/ManualClock.h"
#include "tests/server/ServiceTestBed.h"
#include "tests/server/UnavailableStorage.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using propwash::testing::TemporaryDirectory;

// A Prometheus text exposition read strictly: every sample of a declared family, names and labels
// well formed, label values escaped, values numbers, histogram buckets cumulative and ending in +Inf.
// Samples by their full series text ("name{a=\"b\"}").
class Exposition {
public:
    // The parsing sits in a void method because the ASSERT macros return without a value, which a
    // constructor does not allow. After a failed ASSERT the object keeps the samples read up to
    // that point.
    explicit Exposition(const std::string& text) { Read(text); }

private:
    void Read(const std::string& text) {
        static const std::regex help(R"(# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) .*)");
        static const std::regex type(R"(# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped))");
        // Accepts a name, optional labels, one space and a value, with no timestamp after it.
        // Inside a label value a backslash may only precede a backslash, a quote or an n. The
        // value is the last group, which is how it is fetched below.
        static const std::regex sample(
            R"re(([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="([^"\\\n]|\\[\\"n])*"(,[a-zA-Z_][a-zA-Z0-9_]*="([^"\\\n]|\\[\\"n])*")*)?\})? ([-+0-9.eE]+|\+Inf|NaN))re");
        ASSERT_FALSE(text.empty());
        // The closing newline guarantees that the search in the loop finds an end for each line.
        ASSERT_EQ(text.back(), '\n');
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            std::smatch match;
            if (std::regex_match(line, match, help)) continue;
            if (std::regex_match(line, match, type)) {
                // The emplace reports false when the name is already there, which exposes a second
                // TYPE line for one family.
                EXPECT_TRUE(_types.emplace(match[1], match[2]).second) << "declared twice: " << line;
                continue;
            }
            ASSERT_TRUE(std::regex_match(line, match, sample)) << "not a sample: " << line;
            // Cuts at the last space because label values may contain spaces while the number
            // cannot: a{b="x y"} 3 gives a{b="x y"}.
            const std::string series = line.substr(0, line.rfind(' '));
            // Looked up while reading, so a TYPE line that comes after its samples counts as
            // missing.
            EXPECT_FALSE(FamilyOf(match[1]).empty()) << "no TYPE before " << line;
            EXPECT_TRUE(_samples.emplace(series, std::stod(match[match.size() - 1])).second) << "repeated: " << series;
        }
        CheckHistograms();
    }

public:
    // A series that is absent reads as 0, so a counter that has not been exposed yet can still be
    // compared or subtracted. Has tells absent from zero.
    double Value(const std::string& series) const {
        auto found = _samples.find(series);
        return found == _samples.end() ? 0 : found->second;
    }
    bool Has(const std::string& series) const { return _samples.count(series) > 0; }
    // Every value the label takes among the series of `name`.
    std::set<std::string> LabelValues(const std::string& name, const std::string& label) const {
        std::set<std::string> values;
        const std::regex pattern(label + "=\"([^\"]*)\"");
        for (const auto& [series, value] : _samples) {
            // The brace is part of the prefix, so a longer metric name that merely begins with
            // this one is not taken in. Series without labels are skipped.
            if (series.rfind(name + "{", 0) != 0) continue;
            std::smatch match;
            if (std::regex_search(series, match, pattern)) values.insert(match[1]);
        }
        return values;
    }

private:
    // The family a sample belongs to: itself, or the histogram it is a _bucket, _sum or _count of.
    std::string FamilyOf(const std::string& name) const {
        // An exact match wins, so a counter whose own name ends in _count is its own family.
        // Otherwise d_bucket belongs to d only if d was declared a histogram, and an empty result
        // means undeclared.
        if (_types.count(name)) return name;
        for (const char* suffix : {"_bucket", "_sum", "_count"}) {
            const std::string ending(suffix);
            if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
                const std::string base = name.substr(0, name.size() - ending.size());
                auto found = _types.find(base);
                if (found != _types.end() && found->second == "histogram") return base;
            }
        }
        return "";
    }

    void CheckHistograms() const {
        std::map<std::string, std::vector<std::pair<double, double>>> buckets;  // series without le -> (le, count)
        // Expects le as the last label. For d_bucket{route="/x",le="0.5"} the key becomes
        // d{route="/x"} with bound 0.5, and for d_bucket{le="0.5"} it becomes d{}.
        static const std::regex le(R"re(^(.*)_bucket\{(.*?),?le="([^"]+)"\}$)re");
        for (const auto& [series, value] : _samples) {
            std::smatch match;
            if (!std::regex_match(series, match, le)) continue;
            const double bound = match[3] == "+Inf" ? INFINITY : std::stod(match[3]);
            buckets[std::string(match[1]) + "{" + std::string(match[2]) + "}"].emplace_back(bound, value);
        }
        for (auto& [series, counts] : buckets) {
            // The samples come in text order, where "10" precedes "5", so they are sorted by
            // numeric bound before neighbours are compared. Infinity then lands at the end.
            std::sort(counts.begin(), counts.end());
            ASSERT_TRUE(std::isinf(counts.back().first)) << series << " has no +Inf bucket";
            for (std::size_t i = 1; i < counts.size(); ++i) EXPECT_LE(counts[i - 1].second, counts[i].second) << series;
            const std::string name = series.substr(0, series.find('{'));
            std::string labels = series.substr(series.find('{'));
            // A histogram without labels writes its count as d_count, with no braces, so the empty
            // pair made for the key is removed.
            if (labels == "{}") labels.clear();
            // The +Inf bucket holds every observation, so it has to equal the count series. If
            // that series is absent, Value gives 0 and a non-empty histogram fails here.
            EXPECT_EQ(Value(name + "_count" + labels), counts.back().second) << series;
        }
    }

    std::map<std::string, std::string> _types;
    std::map<std::string, double> _samples;
};

constexpr const char* kToken = "metrics-token-0123456789abcdef";

class MetricsTest : public ::testing::Test {
protected:
    // Without an argument it opens a SQLite database in the test's directory; a test passes its
    // own storage to provoke failures.
    void Start(std::unique_ptr<Storage> storage = nullptr) {
        std::string error;
        if (!storage) storage = SqliteStorage::Open(_directory.File("metrics.db"), error);
        ASSERT_NE(storage, nullptr) << error;
        ServiceConfig config = testing::ServiceTestBed::FastConfig(_clock);
        config.realClock = [] { return std::chrono::system_clock::now(); };
        _service = std::make_unique<BackendService>(std::move(storage), config);
        HttpApiOptions options;
        options.host = "127.0.0.1";
        // With port 0 the system picks a free port, so the client can be made only after Bind,
        // from the port the api reports.
        options.port = 0;
        options.threads = 4;
        options.ioThreads = 2;
        // The tests' own connections are a proxy on loopback that names each request's client.
        options.trustedProxies = {"127.0.0.1"};
        options.metricsToken = kToken;
        _api = std::make_unique<HttpApi>(options);
        ASSERT_TRUE(_api->Bind(error)) << error;
        ASSERT_TRUE(_api->Start(*_service));
        _client = std::make_unique<httplib::Client>("127.0.0.1", _api->Port());
    }

    // Drops the api while the service it was started with still exists.
    void TearDown() override { _api.reset(); }

    httplib::Result GetMetrics(httplib::Headers headers = {}, const std::string& target = "/metrics") {
        return _client->Get(target, headers);
    }
    Exposition Metrics() {
        httplib::Result answer = GetMetrics();
        EXPECT_TRUE(answer);
        // With no answer, a minimal valid page stands in, so the failure reported is the missing
        // answer and not a parse error, and later lookups read 0.
        if (!answer) return Exposition("# TYPE none counter\n");
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
        return Exposition(answer->body);
    }
    int Post(const std::string& path, const std::string& body, httplib::Headers headers = {}) {
        httplib::Result answer = _client->Post(path, headers, body, "application/json");
        // 0 is no HTTP status, so a request that got no answer fails any comparison with an
        // expected one.
        return answer ? answer->status : 0;
    }
    // Logs in as a guest and returns the session token, or an empty string on a failed request or
    // when the body has no token of 64 hex digits. The device name goes into the JSON as it is, so
    // it must not need escaping.
    std::string GuestToken(const std::string& device) {
        httplib::Result answer = _client->Post(
            "/v1/login/custom-id", R"({"customId":")" + device + R"(","createAccount":true})", "application/json");
        if (!answer || answer->status != 200) return "";
        std::smatch match;
        std::regex_search(answer->body, match, std::regex(R"re("sessionToken":"([0-9a-f]{64})")re"));
        return match[1];
    }

    TemporaryDirectory _directory;
    testing::ManualClock _clock{testing::ServiceTestBed::Start()};
    std::unique_ptr<BackendService> _service;
    std::unique_ptr<HttpApi> _api;
    std::unique_ptr<httplib::Client> _client;
};

TEST_F(MetricsTest, CountersMoveWithRequestsAndUnknownPathsShareOneLabel) {
    Start();
    const Exposition before = Metrics();
    const std::string token = GuestToken("metrics-device");
    ASSERT_FALSE(token.empty());
    const httplib::Headers session{{"Authorization", "Bearer " + token}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Post("/v1/player-data/update", R"({"data":{"Data":"save )" + std::to_string(i) + R"("}})", session),
                  200);
    EXPECT_EQ(Post("/v1/player-data/update", R"({"data":{"Data":"no session"}})"), 401);
    ASSERT_TRUE(_client->Get("/health"));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Post("/scan/" + std::to_string(i) + "/wp-login.php", "{}"), 404);

    const Exposition after = Metrics();
    const std::string update = "route=\"/v1/player-data/update\"";
    // Series are found by their exact text, so the labels have to be in the order the server
    // writes them, route before status.
    EXPECT_EQ(after.Value("propwash_http_requests_total{" + update + ",status=\"200\"}"), 3);
    EXPECT_EQ(after.Value("propwash_http_requests_total{" + update + ",status=\"401\"}"), 1);
    EXPECT_EQ(after.Value("propwash_http_requests_total{route=\"/health\",status=\"200\"}"), 1);
    EXPECT_EQ(after.Value("propwash_http_requests_total{route=\"other\",status=\"404\"}"), 40);
    // The duration covers refused requests too: three accepted updates and one 401 make 4.
    EXPECT_EQ(after.Value("propwash_http_request_duration_seconds_count{" + update + "}"), 4);
    EXPECT_GT(after.Value("propwash_http_request_duration_seconds_sum{" + update + "}"), 0);
    EXPECT_EQ(after.Value("propwash_saves_total") - before.Value("propwash_saves_total"), 3);
    // The metrics request before counts itself once the answer is out.
    EXPECT_EQ(after.Value("propwash_http_requests_total{route=\"/metrics\",status=\"200\"}"), 1);
    // The guest account, its session and three saves were written, each in some commit.
    EXPECT_GE(after.Value("propwash_group_commit_batch_size_sum"), 5);
    EXPECT_GE(after.Value("propwash_group_commit_batch_size_count"), 1);

    std::set<std::string> routes = after.LabelValues("propwash_http_requests_total", "route");
    // The 40 scanned paths were all different; if each became a label value, the number of series
    // would grow with whatever clients ask for.
    for (const std::string& route : routes) EXPECT_EQ(route.find("/scan"), std::string::npos) << route;
    EXPECT_EQ(after.LabelValues("propwash_http_request_duration_seconds_bucket", "route").count("other"), 1u);
}

TEST_F(MetricsTest, RateLimitRefusalsAndStorageFailuresAreCounted) {
    Start();
    // No forwarding header is sent, so all the logins count against one address: 30 pass, and the
    // 31st is the single refusal expected below.
    for (int i = 0; i < 31; ++i) GuestToken("flood-" + std::to_string(i));  // 30 accounts an hour per address
    EXPECT_EQ(Metrics().Value("propwash_rate_limit_refusals_total{code=\"TooManyAttempts\"}"), 1);
    _api.reset();

    Start(std::make_unique<testing::UnavailableStorage>());
    EXPECT_EQ(Post("/v1/login/custom-id", R"({"customId":"x","createAccount":true})"), 503);
    const Exposition metrics = Metrics();
    EXPECT_EQ(metrics.Value("propwash_storage_errors_total"), 1);
    // The refusal was counted by the first service; the new one starts from zero.
    EXPECT_EQ(metrics.Value("propwash_rate_limit_refusals_total{code=\"TooManyAttempts\"}"), 0);
}

TEST_F(MetricsTest, OnlyLoopbackOrTheTokenMayReadThem) {
    LogCapture log;
    Start();
    const std::string outside = "203.0.113.9";
    struct Case {
        httplib::Headers headers;
        std::string target;
        int status;
    };
    // The forwarded address decides unless the token is given. The scheme may be in either case,
    // but the token must match in full, so a longer one, a prefix, one without a scheme and one in
    // the query are all refused.
    const Case cases[] = {
        {{}, "/metrics", 200},
        {{{"X-Forwarded-For", "127.0.0.1"}}, "/metrics", 200},  // a local agent relayed by the proxy
        {{{"X-Forwarded-For", outside}}, "/metrics", 403},
        {{{"X-Forwarded-For", outside}, {"Authorization", std::string("Bearer ") + kToken}}, "/metrics", 200},
        {{{"X-Forwarded-For", outside}, {"Authorization", std::string("bearer ") + kToken}}, "/metrics", 200},
        {{{"X-Forwarded-For", outside}, {"Authorization", std::string("Bearer ") + kToken + "x"}}, "/metrics", 403},
        {{{"X-Forwarded-For", outside}, {"Authorization", "Bearer metrics-token"}}, "/metrics", 403},
        {{{"X-Forwarded-For", outside}, {"Authorization", kToken}}, "/metrics", 403},
        {{{"X-Forwarded-For", outside}}, std::string("/metrics?token=") + kToken, 403},
    };
    for (const Case& c : cases) {
        httplib::Result answer = GetMetrics(c.headers, c.target);
        ASSERT_TRUE(answer) << c.target;
        EXPECT_EQ(answer->status, c.status) << c.target << " " << (c.headers.empty() ? "" : c.headers.begin()->second);
        if (c.status == 403) EXPECT_EQ(answer->body.find("propwash_"), std::string::npos);
    }
    _api.reset();
    // Shows that the refusals were logged at all, without which the search below would prove
    // nothing.
    EXPECT_TRUE(log.AnyContains("403"));
    // Searches for the tail of the token, so a line that dropped its beginning would still be
    // caught.
    for (const std::string& line : log.Lines()) EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
}

}  // namespace
}  // namespace propwash::server
