// Player-data update round trips over loopback HTTP against an in-process propwash-server core on a
// real SQLite file (WAL, synchronous=FULL). Each benchmark thread is one game client with its own
// keep-alive connection and its own guest account, saving a 10 KB record as the game does.
// The database goes to $PROPWASH_BENCH_DIR (default: the system temporary directory).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/support/SaveBodies.h"
#include "server/core/BackendService.h"
#include "server/http/HttpApi.h"
#include "server/storage/SqliteStorage.h"

namespace {

using namespace propwash::server;

// One server for the whole run, started on first use and stopped at exit.
class BenchServer {
public:
    static BenchServer& Instance() {
        static BenchServer server;
        return server;
    }

    int Port() const { return _api ? _api->Port() : -1; }

    ~BenchServer() {
        _api.reset();
        _service.reset();
        std::error_code ignored;
        if (!_directory.empty()) std::filesystem::remove_all(_directory, ignored);
    }

private:
    BenchServer() {
        const char* base = std::getenv("PROPWASH_BENCH_DIR");
        std::string pattern =
            (std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) / "propwash-bench-XXXXXX")
                .string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        _directory = pattern;
        std::string error;
        std::unique_ptr<SqliteStorage> storage = SqliteStorage::Open((_directory / "bench.db").string(), error);
        if (!storage) return;
        ServiceConfig config;
        config.passwordHashCost = PasswordHashCost::Minimum();
        // The benchmark measures throughput, so the per-player limits would only get in the way.
        config.limits = ServiceLimits::WithoutRateLimits();
        _service = std::make_unique<BackendService>(std::move(storage), config);
        HttpApiOptions options;
        options.port = 0;
        options.threads = 16;
        options.logFailedRequests = false;
        _api = std::make_unique<HttpApi>(options);
        if (!_api->Bind(error) || !_api->Start(*_service)) _api.reset();
    }

    std::filesystem::path _directory;
    std::unique_ptr<BackendService> _service;
    std::unique_ptr<HttpApi> _api;
};

std::unique_ptr<httplib::Client> ConnectedClient(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_tcp_nodelay(true);
    client->set_keep_alive(true);
    return client;
}

std::string GuestToken(httplib::Client& client, int threadIndex) {
    const std::string body = nlohmann::json{{"customId", "bench-device-" + std::to_string(threadIndex)},
                                            {"createAccount", true}}
                                 .dump();
    httplib::Result answer = client.Post("/v1/login/custom-id", body, "application/json");
    if (!answer || answer->status != 200) return {};
    return nlohmann::json::parse(answer->body)["data"]["sessionToken"].get<std::string>();
}

void RoundTrips(benchmark::State& state, const std::string& path, const std::string& body) {
    const int port = BenchServer::Instance().Port();
    if (port < 0) {
        state.SkipWithError("server did not start");
        return;
    }
    auto client = ConnectedClient(port);
    const std::string token = GuestToken(*client, state.thread_index());
    if (token.empty()) {
        state.SkipWithError("guest login failed");
        return;
    }
    const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
    for (auto _ : state) {
        httplib::Result answer = client->Post(path.c_str(), headers, body, "application/json");
        if (!answer || answer->status != 200) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PlayerDataUpdate10KB(benchmark::State& state) {
    RoundTrips(state, "/v1/player-data/update", propwash::bench::TenKilobyteUpdateBody());
}
BENCHMARK(BM_PlayerDataUpdate10KB)->Threads(1)->Threads(8)->UseRealTime()->MinTime(2.0);

// For comparison: a call that only reads (session lookup and the clock).
void BM_CheckDate(benchmark::State& state) {
    RoundTrips(state, "/v1/functions/execute", R"({"functionName":"CheckDate"})");
}
BENCHMARK(BM_CheckDate)->Threads(1)->Threads(8)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
