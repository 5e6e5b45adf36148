// Reading a player-data update of a 10 KB save ({"data":{"Data":"<the record as JSON text>"}}) into
// its entries, as the server does for every save: its own reader (server/http/JsonBody through
// RequestDecoder) against simdjson's DOM and On-Demand parsers and a full nlohmann::json tree. Each
// ends with the same std::map of entry names to texts. Then the many-key attack body, with the
// memory each reader takes for it.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <map>
#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <string>

#include "bench/support/SaveBodies.h"
#include "server/http/RequestDecoder.h"

namespace {

using Entries = std::map<std::string, std::string>;

// The entries through simdjson's DOM parser (it validates the whole document, UTF-8 included).
bool DomEntries(simdjson::dom::parser& parser, const std::string& body, Entries& entries) {
    simdjson::dom::element root;
    if (parser.parse(body).get(root) != simdjson::SUCCESS) return false;
    simdjson::dom::object data;
    if (root["data"].get_object().get(data) != simdjson::SUCCESS) return false;
    if (data.size() > 256) return false;  // the own reader's value limit, checked once the tape is built
    for (auto [name, value] : data) {
        std::string_view text;
        if (value.get_string().get(text) != simdjson::SUCCESS) return false;
        entries.insert_or_assign(std::string(name), std::string(text));
    }
    return true;
}

// The entries through simdjson's On-Demand parser (it checks only what it visits), from a padded copy.
// Its kernel is picked when this file is compiled: for the project's generic x86-64 target that is
// simdjson's fallback one (the DOM parser picks its kernel at run time, inside the library).
bool OnDemandEntries(simdjson::ondemand::parser& parser, const std::string& body, Entries& entries) {
    simdjson::padded_string padded(body);
    simdjson::ondemand::document document;
    if (parser.iterate(padded).get(document) != simdjson::SUCCESS) return false;
    simdjson::ondemand::object data;
    if (document["data"].get_object().get(data) != simdjson::SUCCESS) return false;
    for (auto field : data) {
        std::string_view name;
        std::string_view text;
        if (field.unescaped_key().get(name) != simdjson::SUCCESS) return false;
        if (field.value().get_string().get(text) != simdjson::SUCCESS) return false;
        entries.insert_or_assign(std::string(name), std::string(text));
    }
    return true;  // simdjson 3.0.1 has no at_end(): trailing data goes unnoticed here
}

void CountBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * propwash::bench::TenKilobyteUpdateBody().size()));
    state.counters["body_bytes"] = static_cast<double>(propwash::bench::TenKilobyteUpdateBody().size());
}

void BM_OwnReader(benchmark::State& state) {
    for (auto _ : state) {
        auto update = propwash::server::RequestDecoder::DecodePlayerDataUpdate(propwash::bench::TenKilobyteUpdateBody());
        if (!update.ok()) state.SkipWithError("refused");
        benchmark::DoNotOptimize(update.value->entries.size());
    }
    CountBytes(state);
}
BENCHMARK(BM_OwnReader);

void BM_SimdjsonDom(benchmark::State& state) {
    simdjson::dom::parser parser;
    for (auto _ : state) {
        Entries entries;
        if (!DomEntries(parser, propwash::bench::TenKilobyteUpdateBody(), entries)) state.SkipWithError("refused");
        benchmark::DoNotOptimize(entries.size());
    }
    CountBytes(state);
}
BENCHMARK(BM_SimdjsonDom);

void BM_SimdjsonOnDemand(benchmark::State& state) {
    simdjson::ondemand::parser parser;
    for (auto _ : state) {
        Entries entries;
        if (!OnDemandEntries(parser, propwash::bench::TenKilobyteUpdateBody(), entries)) state.SkipWithError("refused");
        benchmark::DoNotOptimize(entries.size());
    }
    CountBytes(state);
}
BENCHMARK(BM_SimdjsonOnDemand);

void BM_NlohmannTree(benchmark::State& state) {
    for (auto _ : state) {
        nlohmann::json tree = nlohmann::json::parse(propwash::bench::TenKilobyteUpdateBody());
        Entries entries = tree["data"].get<Entries>();
        benchmark::DoNotOptimize(entries.size());
    }
    CountBytes(state);
}
BENCHMARK(BM_NlohmannTree);

// The attack body: 4 MiB of 358,784 empty entries. The own reader stops at its 257th value; simdjson
// indexes the whole body and builds its tape before the entries can be counted. Peak memory growth is
// counted from before each one's first run (the own reader runs first, so simdjson's cannot hide it).
const std::string& ManyKeyBody() {
    static const std::string body = [] {
        std::string text = "{\"data\":{";
        for (int i = 0; i < 358784; ++i) text += "\"" + std::to_string(i) + "\":\"\",";
        text.back() = '}';
        return text + "}";
    }();
    return body;
}

double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_OwnReaderManyKeys4MiB(benchmark::State& state) {
    static const double before = (ManyKeyBody(), PeakRssMegabytes());
    for (auto _ : state) {
        auto update = propwash::server::RequestDecoder::DecodePlayerDataUpdate(ManyKeyBody());
        benchmark::DoNotOptimize(update.ok());
    }
    state.counters["peak_rss_growth_mb"] = PeakRssMegabytes() - before;
}
BENCHMARK(BM_OwnReaderManyKeys4MiB);

void BM_SimdjsonDomManyKeys4MiB(benchmark::State& state) {
    static const double before = (ManyKeyBody(), PeakRssMegabytes());
    simdjson::dom::parser parser;
    for (auto _ : state) {
        Entries entries;
        benchmark::DoNotOptimize(DomEntries(parser, ManyKeyBody(), entries));
    }
    state.counters["peak_rss_growth_mb"] = PeakRssMegabytes() - before;
}
BENCHMARK(BM_SimdjsonDomManyKeys4MiB);

}  // namespace

BENCHMARK_MAIN();
