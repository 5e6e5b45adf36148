/*
 * Counts answered HTTP requests and renders the totals as Prometheus text. Each finished answer
 * passes through Record, which finds the path's route entry and bumps its status counter, its
 * latency histogram and the server-wide totals that apply. Render later walks the same entries and
 * writes them out family by family. The route list is filled in the constructor and not changed
 * here afterwards, so lookups take no lock, and the counters are relaxed atomics because no other
 * data depends on their order.
 */
#include "server/http/HttpMetrics.h"

#include <charconv>

namespace propwash::server {
namespace {

// Record compares this with the whole path, so it must equal the route's text exactly; the query
// string is already split off by then.
constexpr std::string_view kSavePath = "/v1/player-data/update";

// to_chars ignores the locale, so the decimal separator stays a point, and it gives the shortest
// text that reads back as the same double: 0.25 becomes "0.25".
std::string Number(double value) {
    char text[32];
    const auto [end, failure] = std::to_chars(text, text + sizeof(text), value);
    return failure == std::errc() ? std::string(text, end) : "NaN";
}

// Label values as the exposition format wants them: backslash, quote and line feed escaped.
std::string LabelValue(std::string_view value) {
    std::string escaped;
    for (char c : value) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// The help text goes out unescaped, so it must hold no line feed or backslash. Call this once per
// family, before its samples.
void Family(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

void Sample(std::string& out, std::string_view name, std::string_view labels, std::string_view value) {
    out.append(name);
    // Without labels the braces go too: "propwash_io_threads 4".
    if (!labels.empty()) out.append("{").append(labels).append("}");
    out.append(" ").append(value).append("\n");
}

// `labels`: those of the series besides `le`, already formatted ("route=\"/health\"") or empty.
void HistogramSamples(std::string& out, std::string_view name, const std::string& labels,
                      const Histogram::Reading& reading) {
    const std::string prefix = labels.empty() ? "" : labels + ",";
    // The counts are already cumulative, so they are printed as they stand. With bounds 0.1 and
    // 0.5 and observations 0.05, 0.3 and 2, the buckets read 1 and 2, and +Inf below reads 3.
    for (std::size_t i = 0; i < reading.upperBounds.size(); ++i) {
        Sample(out, std::string(name) + "_bucket", prefix + "le=\"" + Number(reading.upperBounds[i]) + "\"",
               std::to_string(reading.cumulativeCounts[i]));
    }
    // The +Inf bucket must equal _count; both come from the same reading, so they agree even while
    // new observations arrive.
    Sample(out, std::string(name) + "_bucket", prefix + "le=\"+Inf\"", std::to_string(reading.count));
    Sample(out, std::string(name) + "_sum", labels, Number(reading.sum));
    Sample(out, std::string(name) + "_count", labels, std::to_string(reading.count));
}

}  // namespace

HttpMetrics::Route::Route(std::string label) : label(std::move(label)), latency(Histogram::LatencyBounds()) {}

HttpMetrics::HttpMetrics(const std::vector<std::string>& routePaths) {
    for (const std::string& path : routePaths) _routes.push_back(std::make_unique<Route>(path));
    // Must stay last: RouteOf falls back to the final entry.
    _routes.push_back(std::make_unique<Route>(kOtherRoute));
}

// Unknown paths share one entry, so requests for made-up paths cannot add series or memory.
HttpMetrics::Route& HttpMetrics::RouteOf(std::string_view path) {
    for (const auto& route : _routes) {
        if (route->label == path) return *route;
    }
    return *_routes.back();
}

void HttpMetrics::Record(std::string_view path, int status, std::string_view errorCode, double seconds) {
    Route& route = RouteOf(path);
    // The status is the array index, hence the range check. A status outside it is left out of the
    // per-status counts but still enters the latency histogram.
    if (status >= 0 && status < kStatusSlots)
        route.answers[static_cast<std::size_t>(status)].fetch_add(1, std::memory_order_relaxed);
    route.latency.Observe(seconds);
    if (path == kSavePath && status == 200) _saves.fetch_add(1, std::memory_order_relaxed);
    if (errorCode == "ServiceUnavailable") _storageErrors.fetch_add(1, std::memory_order_relaxed);
    // Code i belongs to counter i, and Render pairs them by the same index.
    for (std::size_t i = 0; i < kRateLimitCodes.size(); ++i) {
        if (errorCode == kRateLimitCodes[i]) _rateLimitRefusals[i].fetch_add(1, std::memory_order_relaxed);
    }
}

void HttpMetrics::SetThreads(unsigned ioThreads, unsigned workerThreads) {
    _ioThreads.store(ioThreads, std::memory_order_relaxed);
    _workerThreads.store(workerThreads, std::memory_order_relaxed);
}

// Not a snapshot: values are loaded one by one while Record may be running, so families can differ
// by the requests in progress.
std::string HttpMetrics::Render(const Histogram& commitBatchSizes) const {
    std::string out;
    Family(out, "propwash_http_requests_total", "counter",
           "HTTP requests answered, by route (\"other\" for paths no route has) and status.");
    for (const auto& route : _routes) {
        for (int status = 0; status < kStatusSlots; ++status) {
            const std::uint64_t count =
                route->answers[static_cast<std::size_t>(status)].load(std::memory_order_relaxed);
            // Unused statuses are skipped to keep the output short, so a series first appears with
            // its first answer.
            if (count == 0) continue;
            Sample(out, "propwash_http_requests_total",
                   "route=\"" + LabelValue(route->label) + "\",status=\"" + std::to_string(status) + "\"",
                   std::to_string(count));
        }
    }
    Family(out, "propwash_http_request_duration_seconds", "histogram",
           "Time from a request's first byte to its answer, by route.");
    for (const auto& route : _routes) {
        HistogramSamples(out, "propwash_http_request_duration_seconds", "route=\"" + LabelValue(route->label) + "\"",
                         route->latency.Read());
    }
    Family(out, "propwash_saves_total", "counter", "Player-data updates stored.");
    Sample(out, "propwash_saves_total", "", std::to_string(_saves.load(std::memory_order_relaxed)));
    Family(out, "propwash_rate_limit_refusals_total", "counter", "Requests refused by a rate limit, by error code.");
    for (std::size_t i = 0; i < kRateLimitCodes.size(); ++i) {
        Sample(out, "propwash_rate_limit_refusals_total", std::string("code=\"") + kRateLimitCodes[i] + "\"",
               std::to_string(_rateLimitRefusals[i].load(std::memory_order_relaxed)));
    }
    Family(out, "propwash_storage_errors_total", "counter", "Requests that failed because storage did not answer.");
    Sample(out, "propwash_storage_errors_total", "", std::to_string(_storageErrors.load(std::memory_order_relaxed)));
    Family(out, "propwash_io_threads", "gauge", "Threads reading and writing sockets.");
    Sample(out, "propwash_io_threads", "", std::to_string(_ioThreads.load(std::memory_order_relaxed)));
    Family(out, "propwash_worker_threads", "gauge", "Threads running the service's calls.");
    Sample(out, "propwash_worker_threads", "", std::to_string(_workerThreads.load(std::memory_order_relaxed)));
    Family(out, "propwash_group_commit_batch_size", "histogram", "Writes committed together in one transaction.");
    HistogramSamples(out, "propwash_group_commit_batch_size", "", commitBatchSizes.Read());
    return out;
}

}  // namespace propwash::server
