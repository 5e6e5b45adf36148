// Load generator for propwash-server: N simulated players, each on its own keep-alive connection,
// against a real server process. Every player logs in as a guest, then saves a 10 KB record as fast
// as the server answers; the run prints durable saves per second with p50/p99 latency, the guest and
// e-mail login rates, and, on the same disk, the baseline of one SQLite transaction per save in a
// single thread with the same durability (WAL, synchronous=FULL).
//
//   load_server [--players 256] [--seconds 10] [--server-cpus 0,1] [--url http://127.0.0.1:8080]
//
// Without --url it starts build/propwash-server itself (next to this program) with --no-rate-limits
// on a fresh database; --server-cpus pins that process (and the baseline) to those cores, so the
// players can run on other cores like remote machines. `taskset -c 0,1 load_server` pins everything.
// With --url the server must run with --no-rate-limits and enough --threads for every player.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/core/PasswordHasher.h"

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr std::size_t kRecordBytes = 10 * 1024;
constexpr std::size_t kSequenceDigits = 10;

struct LoadOptions {
    int players = 256;
    double saveSeconds = 10;
    double warmupSeconds = 1;
    double loginSeconds = 3;
    double baselineSeconds = 5;
    double emailLoginSeconds = 3;
    int emailLoginClients = 8;
    std::string url;            // empty: start our own server
    std::string serverBinary;   // empty: propwash-server next to this program
    std::string serverCpus;     // "0,1" or "0-1"; empty: wherever the system puts it
    int serverThreads = 0;      // 0: players + 16
    std::string directory;      // where the databases go; empty: a fresh temporary directory
    int idleConnections = 0;    // opened before the saves and held idle throughout
};

const char* kUsage =
    "usage: load_server [--players N] [--seconds S] [--warmup S] [--login-seconds S] [--baseline-seconds S]\n"
    "                   [--email-seconds S] [--email-clients N] [--url URL] [--server-binary PATH]\n"
    "                   [--server-cpus LIST] [--server-threads N] [--dir DIR] [--idle-connections N]\n";

bool ParseOptions(int argc, char** argv, LoadOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (option == "--players") options.players = std::stoi(value);
        else if (option == "--seconds") options.saveSeconds = std::stod(value);
        else if (option == "--warmup") options.warmupSeconds = std::stod(value);
        else if (option == "--login-seconds") options.loginSeconds = std::stod(value);
        else if (option == "--baseline-seconds") options.baselineSeconds = std::stod(value);
        else if (option == "--email-seconds") options.emailLoginSeconds = std::stod(value);
        else if (option == "--email-clients") options.emailLoginClients = std::stoi(value);
        else if (option == "--url") options.url = value;
        else if (option == "--server-binary") options.serverBinary = value;
        else if (option == "--server-cpus") options.serverCpus = value;
        else if (option == "--server-threads") options.serverThreads = std::stoi(value);
        else if (option == "--dir") options.directory = value;
        else if (option == "--idle-connections") options.idleConnections = std::stoi(value);
        else return false;
    }
    return options.players > 0 && options.saveSeconds > 0;
}

// "0,1" or "0-3,8" as a CPU set; false when the text is not such a list.
bool ParseCpuList(const std::string& text, cpu_set_t& cpus) {
    CPU_ZERO(&cpus);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(start, comma - start);
        const std::size_t dash = item.find('-');
        int first = 0;
        int last = 0;
        try {
            first = std::stoi(item.substr(0, dash));
            last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
        } catch (const std::exception&) {
            return false;
        }
        for (int cpu = first; cpu <= last; ++cpu) CPU_SET(cpu, &cpus);
        start = comma + 1;
    }
    return CPU_COUNT(&cpus) > 0;
}

// Pins the calling thread; the server child and the baseline run on the server's cores.
void PinCurrentThread(const std::string& cpuList) {
    cpu_set_t cpus;
    if (!cpuList.empty() && ParseCpuList(cpuList, cpus)) sched_setaffinity(0, sizeof cpus, &cpus);
}

int CoresOf(const std::string& cpuList) {
    cpu_set_t cpus;
    if (!cpuList.empty() && ParseCpuList(cpuList, cpus)) return CPU_COUNT(&cpus);
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    return CPU_COUNT(&cpus);
}

// Room for the idle connections and the players' own.
void RaiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// ---- The server under test ------------------------------------------------------------------

class ServerChild {
public:
    ~ServerChild() { Stop(); }

    // Starts the binary and returns the base URL it prints first; empty when it did not start.
    std::string Start(const std::string& binary, const std::vector<std::string>& arguments, const std::string& cpus) {
        int ends[2];
        if (pipe(ends) != 0) return {};
        std::vector<std::string> words = arguments;
        words.insert(words.begin(), binary);
        _pid = fork();
        if (_pid == 0) {
            PinCurrentThread(cpus);
            dup2(ends[1], STDOUT_FILENO);
            close(ends[0]);
            close(ends[1]);
            std::vector<char*> argv;
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        close(ends[1]);
        std::string line;
        char c = 0;
        while (read(ends[0], &c, 1) == 1 && c != '\n') line += c;
        close(ends[0]);
        return line.rfind("http", 0) == 0 ? line : std::string();
    }

    void Stop() {
        if (_pid <= 0) return;
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }

private:
    pid_t _pid = -1;
};

std::string DefaultServerBinary() {
    std::error_code ignored;
    return (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path() / "propwash-server").string();
}

// ---- Measurements ---------------------------------------------------------------------------

// Latencies of the calls that finished inside the measured window, and the failures.
struct Samples {
    std::vector<std::uint32_t> micros;
    std::size_t errors = 0;
    std::string firstError;

    void Add(const Samples& other) {
        micros.insert(micros.end(), other.micros.begin(), other.micros.end());
        errors += other.errors;
        if (firstError.empty()) firstError = other.firstError;
    }
    double PercentileMs(double fraction) {
        if (micros.empty()) return 0;
        std::size_t index = std::min(micros.size() - 1, static_cast<std::size_t>(fraction * micros.size()));
        std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(index), micros.end());
        return micros[index] / 1000.0;
    }
};

struct PhaseResult {
    std::string name;
    Samples samples;
    double seconds = 0;
    double PerSecond() const { return seconds > 0 ? samples.micros.size() / seconds : 0; }
};

// One simulated client's step: true when the call was answered as the phase expects.
using Step = std::function<bool(std::string& error)>;

// Runs `clients` threads, each repeating its step until the end; only calls that finish after the
// warm-up count. `makeStep` builds a client's step on its own thread (its connection, its session).
PhaseResult RunPhase(const std::string& name, int clients, double warmupSeconds, double seconds,
                     const std::function<Step(int client)>& makeStep) {
    std::vector<Samples> perClient(static_cast<std::size_t>(clients));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    Clock::time_point measureFrom;
    Clock::time_point end;
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&, client] {
            Step step = makeStep(client);
            Samples& samples = perClient[static_cast<std::size_t>(client)];
            samples.micros.reserve(1 << 14);
            ++ready;
            while (!go) std::this_thread::yield();
            while (true) {
                const auto started = Clock::now();
                if (started >= end) break;
                std::string error;
                const bool ok = step(error);
                const auto finished = Clock::now();
                if (finished < measureFrom || finished > end) continue;
                if (ok) {
                    samples.micros.push_back(static_cast<std::uint32_t>(
                        std::chrono::duration_cast<std::chrono::microseconds>(finished - started).count()));
                } else {
                    if (samples.errors++ == 0) samples.firstError = error;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
    }
    while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    measureFrom = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(warmupSeconds));
    end = measureFrom + std::chrono::duration_cast<Clock::duration>(Seconds(seconds));
    go = true;
    for (std::thread& thread : threads) thread.join();
    PhaseResult result{name, {}, seconds};
    for (const Samples& samples : perClient) result.samples.Add(samples);
    return result;
}

// ---- Players over HTTP ----------------------------------------------------------------------

std::unique_ptr<httplib::Client> Connect(const std::string& url) {
    auto client = std::make_unique<httplib::Client>(url);
    client->set_tcp_nodelay(true);
    client->set_keep_alive(true);
    client->set_connection_timeout(10, 0);
    client->set_read_timeout(30, 0);
    client->set_write_timeout(30, 0);
    return client;
}

// Posts a JSON body; the answer's "data" object when it is 200, nullopt (and `error`) otherwise.
std::optional<nlohmann::json> Call(httplib::Client& client, const std::string& path, const std::string& body,
                                   const std::string& token, std::string& error) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    httplib::Result answer = client.Post(path.c_str(), headers, body, "application/json");
    if (!answer) {
        error = path + ": " + httplib::to_string(answer.error());
        return std::nullopt;
    }
    if (answer->status != 200) {
        error = path + ": " + std::to_string(answer->status) + " " + answer->body.substr(0, 200);
        return std::nullopt;
    }
    nlohmann::json parsed = nlohmann::json::parse(answer->body, nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("data")) {
        error = path + ": unreadable answer";
        return std::nullopt;
    }
    return parsed["data"];
}

std::string GuestLoginBody(const std::string& deviceId) {
    return nlohmann::json{{"customId", deviceId}, {"createAccount", true}}.dump();
}

// The update body of a 10 KB record whose first field is a ten-digit save counter, so that every
// save writes a new value while the body is built once.
struct SaveBody {
    std::string text;
    std::size_t counterAt = 0;

    static SaveBody Make() {
        std::string record = "{\"save\":\"" + std::string(kSequenceDigits, '0') + "\"";
        for (int field = 0; record.size() < kRecordBytes - 16; ++field) {
            record += ",\"field" + std::to_string(field) + "\":" + std::to_string(field * 1.25);
        }
        record += ",\"end\":0}";
        record.resize(kRecordBytes - 1, ' ');
        record += "}";
        SaveBody body;
        body.text = nlohmann::json{{"data", {{"Data", record}}}}.dump();
        body.counterAt = body.text.find(std::string(kSequenceDigits, '0'));
        return body;
    }
    void SetCounter(std::uint64_t counter) {
        for (std::size_t i = 0; i < kSequenceDigits; ++i) {
            text[counterAt + kSequenceDigits - 1 - i] = static_cast<char>('0' + counter % 10);
            counter /= 10;
        }
    }
};

PhaseResult GuestLogins(const LoadOptions& options, const std::string& url, std::vector<std::string>& tokens) {
    tokens.assign(static_cast<std::size_t>(options.players), std::string());
    const std::string run = std::to_string(getpid()) + "-" + std::to_string(Clock::now().time_since_epoch().count());
    return RunPhase("guest logins", options.players, 0.5, options.loginSeconds, [&](int player) -> Step {
        auto client = std::shared_ptr<httplib::Client>(Connect(url));
        auto logins = std::make_shared<int>(0);
        return [client, logins, player, run, &tokens](std::string& error) {
            const std::string device = "load-" + run + "-" + std::to_string(player) + "-" + std::to_string((*logins)++);
            std::optional<nlohmann::json> session = Call(*client, "/v1/login/custom-id", GuestLoginBody(device), "", error);
            if (!session) return false;
            std::string& token = tokens[static_cast<std::size_t>(player)];
            if (token.empty()) token = (*session)["sessionToken"].get<std::string>();
            return true;
        };
    });
}

PhaseResult Saves(const LoadOptions& options, const std::string& url, const std::vector<std::string>& tokens) {
    return RunPhase("saves, group commit", options.players, options.warmupSeconds, options.saveSeconds,
                    [&](int player) -> Step {
                        auto client = std::shared_ptr<httplib::Client>(Connect(url));
                        auto body = std::make_shared<SaveBody>(SaveBody::Make());
                        auto counter = std::make_shared<std::uint64_t>(0);
                        const std::string token = tokens[static_cast<std::size_t>(player)];
                        return [client, body, counter, token](std::string& error) {
                            body->SetCounter(++*counter);
                            return Call(*client, "/v1/player-data/update", body->text, token, error).has_value();
                        };
                    });
}

// Connections that are opened and then say nothing, as idle keep-alive connections of games in a
// menu do; closed when this goes away.
class IdleConnections {
public:
    IdleConnections(const std::string& url, int count) {
        const std::size_t colon = url.rfind(':');
        const int port = std::stoi(url.substr(colon + 1));
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
                if (fd >= 0) ::close(fd);
                continue;
            }
            _fds.push_back(fd);
        }
    }
    ~IdleConnections() {
        for (int fd : _fds) ::close(fd);
    }
    std::size_t Open() const { return _fds.size(); }

private:
    std::vector<int> _fds;
};

// GET /health every 10 ms on its own connection while `running`.
class HealthProbe {
public:
    HealthProbe(const std::string& url, double warmupSeconds) : _thread([this, url, warmupSeconds] {
        auto client = Connect(url);
        const auto measureFrom = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(warmupSeconds));
        while (_running) {
            const auto started = Clock::now();
            httplib::Result health = client->Get("/health");
            const auto finished = Clock::now();
            if (finished >= measureFrom) {
                if (health && health->status == 200) {
                    _samples.micros.push_back(static_cast<std::uint32_t>(
                        std::chrono::duration_cast<std::chrono::microseconds>(finished - started).count()));
                } else if (_samples.errors++ == 0) {
                    _samples.firstError = health ? "status " + std::to_string(health->status) : "no answer";
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }) {}
    PhaseResult Finish(const std::string& name, double seconds) {
        _running = false;
        _thread.join();
        return PhaseResult{name, _samples, seconds};
    }

private:
    std::atomic<bool> _running{true};
    Samples _samples;
    std::thread _thread;
};

PhaseResult EmailLogins(const LoadOptions& options, const std::string& url) {
    const std::string run = std::to_string(getpid()) + "-" + std::to_string(Clock::now().time_since_epoch().count());
    const std::string password = "пароль-для-нагрузки";
    return RunPhase("e-mail logins", options.emailLoginClients, 0.5, options.emailLoginSeconds,
                    [&](int client) -> Step {
                        auto connection = std::shared_ptr<httplib::Client>(Connect(url));
                        const std::string email = "load" + std::to_string(client) + "-" + run + "@mail.ru";
                        const std::string credentials = nlohmann::json{{"email", email}, {"password", password}}.dump();
                        std::string error;
                        if (!Call(*connection, "/v1/register", credentials, "", error)) {
                            std::fprintf(stderr, "registration failed: %s\n", error.c_str());
                        }
                        return [connection, credentials](std::string& error) {
                            return Call(*connection, "/v1/login/email", credentials, "", error).has_value();
                        };
                    });
}

// ---- What the server's password hashing allows ------------------------------------------------

// Argon2id checks per second at the server's default cost, one thread per server core: the most
// e-mail logins the machine can do whatever the server around them.
PhaseResult Argon2idBound(const LoadOptions& options) {
    const int cores = CoresOf(options.serverCpus);
    auto hasher = std::make_shared<propwash::server::PasswordHasher>(propwash::server::PasswordHashCost::Owasp(),
                                                                     static_cast<unsigned>(cores));
    const std::string stored = hasher->Hash("пароль-для-нагрузки").value_or("");
    return RunPhase("Argon2id checks, " + std::to_string(cores) + " threads", cores, 0.5, options.emailLoginSeconds,
                    [&](int) -> Step {
                        PinCurrentThread(options.serverCpus);
                        return [hasher, stored](std::string& error) {
                            if (hasher->Verify(stored, "пароль-для-нагрузки")) return true;
                            error = "Argon2id check failed";
                            return false;
                        };
                    });
}

// ---- The baseline: one transaction per save, one thread -------------------------------------

class BaselineDatabase {
public:
    explicit BaselineDatabase(const std::string& path) {
        if (sqlite3_open(path.c_str(), &_db) != SQLITE_OK) return;
        _ready = Exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                      "CREATE TABLE IF NOT EXISTS player_data (player_id TEXT NOT NULL, name TEXT NOT NULL, "
                      "updated_at_ms INTEGER NOT NULL, value_bytes INTEGER NOT NULL, value TEXT NOT NULL, "
                      "UNIQUE (player_id, name));") &&
                 sqlite3_prepare_v2(_db,
                                    "INSERT INTO player_data (player_id, name, updated_at_ms, value_bytes, value) "
                                    "VALUES (?1, 'Data', ?2, ?3, ?4) ON CONFLICT (player_id, name) DO UPDATE SET "
                                    "updated_at_ms = excluded.updated_at_ms, value_bytes = excluded.value_bytes, "
                                    "value = excluded.value",
                                    -1, &_upsert, nullptr) == SQLITE_OK;
    }
    ~BaselineDatabase() {
        sqlite3_finalize(_upsert);
        sqlite3_close(_db);
    }
    bool Ready() const { return _ready; }

    // One save in its own transaction: durable when this returns true.
    bool Save(const std::string& playerId, const std::string& record, std::int64_t nowMs) {
        if (!Exec("BEGIN IMMEDIATE")) return false;
        sqlite3_bind_text(_upsert, 1, playerId.data(), static_cast<int>(playerId.size()), SQLITE_STATIC);
        sqlite3_bind_int64(_upsert, 2, nowMs);
        sqlite3_bind_int64(_upsert, 3, static_cast<sqlite3_int64>(record.size()));
        sqlite3_bind_text(_upsert, 4, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
        const bool stored = sqlite3_step(_upsert) == SQLITE_DONE;
        sqlite3_reset(_upsert);
        if (!stored) {
            Exec("ROLLBACK");
            return false;
        }
        return Exec("COMMIT");
    }

private:
    bool Exec(const char* sql) { return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    sqlite3* _db = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    bool _ready = false;
};

PhaseResult Baseline(const LoadOptions& options, const std::string& path) {
    auto database = std::make_shared<BaselineDatabase>(path);
    if (!database->Ready()) {
        PhaseResult failed{"baseline", {}, options.baselineSeconds};
        failed.samples.errors = 1;
        failed.samples.firstError = "cannot open " + path;
        return failed;
    }
    return RunPhase("saves, 1 thread, 1 txn each", 1, options.warmupSeconds, options.baselineSeconds,
                    [&](int) -> Step {
                        PinCurrentThread(options.serverCpus);
                        auto record = std::make_shared<SaveBody>(SaveBody::Make());
                        auto counter = std::make_shared<std::uint64_t>(0);
                        const int players = options.players;
                        return [database, record, counter, players](std::string& error) {
                            // The same rows as the players': each save goes to the next player's record.
                            const std::uint64_t save = ++*counter;
                            record->SetCounter(save);
                            const std::string player = "player-" + std::to_string(save % players);
                            const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count();
                            if (database->Save(player, record->text, nowMs)) return true;
                            error = "baseline save failed";
                            return false;
                        };
                    });
}

// ---- Report ---------------------------------------------------------------------------------

void PrintRow(PhaseResult& phase) {
    std::printf("%-32s %9zu %10.0f %8.2f %8.2f %7zu\n", phase.name.c_str(), phase.samples.micros.size(),
                phase.PerSecond(), phase.samples.PercentileMs(0.50), phase.samples.PercentileMs(0.99),
                phase.samples.errors);
    if (!phase.samples.firstError.empty()) std::printf("    first error: %s\n", phase.samples.firstError.c_str());
}

std::filesystem::path MakeDirectory(const LoadOptions& options) {
    if (!options.directory.empty()) {
        std::filesystem::create_directories(options.directory);
        return options.directory;
    }
    const char* base = std::getenv("PROPWASH_BENCH_DIR");
    std::string pattern =
        (std::filesystem::path(base ? base : std::filesystem::temp_directory_path().string()) / "propwash-load-XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    LoadOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    RaiseOpenFileLimit();
    const std::filesystem::path directory = MakeDirectory(options);
    if (directory.empty()) {
        std::fprintf(stderr, "load_server: cannot make a directory for the databases\n");
        return 1;
    }

    ServerChild server;
    std::string url = options.url;
    if (url.empty()) {
        const int threads = options.serverThreads > 0 ? options.serverThreads : options.players + 16;
        std::vector<std::string> arguments = {"serve", "--listen", "127.0.0.1:0", "--db",
                                              (directory / "load.db").string(), "--no-rate-limits", "--threads",
                                              std::to_string(threads)};
        // Every connection comes from 127.0.0.1, so the per-address cap must hold them all.
        const std::string cap = std::to_string(options.idleConnections + options.players + 1024);
        arguments.insert(arguments.end(), {"--max-connections", cap, "--max-connections-per-address", cap,
                                           "--keep-alive-seconds", "600"});
        url = server.Start(options.serverBinary.empty() ? DefaultServerBinary() : options.serverBinary, arguments,
                           options.serverCpus);
        if (url.empty()) {
            std::fprintf(stderr, "load_server: the server did not start\n");
            return 1;
        }
    }

    std::printf("propwash-server load: %s, %d players, %zu-byte record, server on %s (%d cores), players on %d cores\n",
                url.c_str(), options.players, kRecordBytes,
                options.serverCpus.empty() ? "any core" : ("CPUs " + options.serverCpus).c_str(),
                CoresOf(options.serverCpus), CoresOf(""));
    std::printf("%-32s %9s %10s %8s %8s %7s\n", "phase", "count", "per s", "p50 ms", "p99 ms", "errors");

    std::vector<std::string> tokens;
    PhaseResult logins = GuestLogins(options, url, tokens);
    PrintRow(logins);
    std::optional<IdleConnections> idle;
    if (options.idleConnections > 0) {
        idle.emplace(url, options.idleConnections);
        std::printf("%zu idle connections open during the saves\n", idle->Open());
    }
    HealthProbe probe(url, options.warmupSeconds);
    PhaseResult saves = Saves(options, url, tokens);
    PhaseResult health = probe.Finish("GET /health during the saves", options.saveSeconds);
    PrintRow(saves);
    PrintRow(health);
    idle.reset();
    PhaseResult emailLogins = EmailLogins(options, url);
    PrintRow(emailLogins);
    server.Stop();  // the rest measures the machine, not the server

    PhaseResult argon2 = Argon2idBound(options);
    PrintRow(argon2);
    PhaseResult baseline = Baseline(options, (directory / "baseline.db").string());
    PrintRow(baseline);
    if (baseline.PerSecond() > 0) {
        std::printf("group commit / baseline: %.1fx\n", saves.PerSecond() / baseline.PerSecond());
    }

    if (options.directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
    return saves.samples.errors == 0 && logins.samples.errors == 0 ? 0 : 1;
}
