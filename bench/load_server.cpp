// Load generator for propwash-server: N simulated players, each on its own keep-alive connection,
// against a real server process. Every player logs in as a guest, then saves a 10 KB record as fast
// as the server answers; the run prints durable saves per second with p50/p99 latency, the guest and
// e-mail login rates, and, on the same disk, the baseline of one SQLite transaction per save in a
// single thread with the same durability (WAL, synchronous=FULL).
//
//   load_server [--players 256] [--seconds 10] [--server-cpus 0,1] [--url http://127.0.0.1:8080 [--url ...]]
//               [--paced-players 64] [--pace-seconds 2] [--idle-connections 10000]
//   load_server --attacks [--server-cpus 0,1]
//
// --paced-players adds ordinary players during the saves, each calling "CheckDate" once every
// --pace-seconds on its own keep-alive connection. The server's memory (VmRSS from /proc) is sampled
// throughout when this program started the server. --attacks runs, instead of the load, the hostile
// traffic the server must shrug off, each phase with /health timed and the server's peak memory:
// oversized chunked bodies, endless headers, headers dripped a byte every 2 s, 4 MiB bodies of
// 358,784 keys with a live session, 64 concurrent wrong passwords for one e-mail (against a server
// with its rate limits on), and recovery requests for known and unknown e-mails, timed apart.
//
// Without --url it starts build/propwash-server itself (next to this program) with --no-rate-limits
// on a fresh database; --server-cpus pins that process (and the baseline) to those cores, so the
// players can run on other cores like remote machines. `taskset -c 0,1 load_server` pins everything.
// With --url the server must run with --no-rate-limits and enough --threads for every player.
// --url given more than once spreads the players over those nodes (player i starts on the i-th
// modulo their number); a player whose node refuses the connection goes on with its session on
// the next one. After the saves every player reads its record back: a save that was answered 200
// and is not there counts as lost (exit status 1).
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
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
    std::vector<std::string> urls;  // empty: start our own server
    std::string serverBinary;   // empty: propwash-server next to this program
    std::string serverCpus;     // "0,1" or "0-1"; empty: wherever the system puts it
    int serverThreads = 0;      // 0: players + 16
    std::string directory;      // where the databases go; empty: a fresh temporary directory
    int idleConnections = 0;    // opened before the saves and held idle throughout
    int pacedPlayers = 0;       // calling "CheckDate" every pacedSeconds during the saves
    double pacedSeconds = 2;
    bool attacks = false;
    double attackSeconds = 5;   // each repeating attack phase
};

const char* kUsage =
    "usage: load_server [--players N] [--seconds S] [--warmup S] [--login-seconds S] [--baseline-seconds S]\n"
    "                   [--email-seconds S] [--email-clients N] [--url URL]... [--server-binary PATH]\n"
    "                   [--server-cpus LIST] [--server-threads N] [--dir DIR] [--idle-connections N]\n"
    "                   [--paced-players N] [--pace-seconds S]\n"
    "       load_server --attacks [--attack-seconds S] [--server-cpus LIST] [--server-binary PATH] [--dir DIR]\n";

bool ParseOptions(int argc, char** argv, LoadOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--attacks") {
            options.attacks = true;
            continue;
        }
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (option == "--players") options.players = std::stoi(value);
        else if (option == "--seconds") options.saveSeconds = std::stod(value);
        else if (option == "--warmup") options.warmupSeconds = std::stod(value);
        else if (option == "--login-seconds") options.loginSeconds = std::stod(value);
        else if (option == "--baseline-seconds") options.baselineSeconds = std::stod(value);
        else if (option == "--email-seconds") options.emailLoginSeconds = std::stod(value);
        else if (option == "--email-clients") options.emailLoginClients = std::stoi(value);
        else if (option == "--url") options.urls.push_back(value);
        else if (option == "--server-binary") options.serverBinary = value;
        else if (option == "--server-cpus") options.serverCpus = value;
        else if (option == "--server-threads") options.serverThreads = std::stoi(value);
        else if (option == "--dir") options.directory = value;
        else if (option == "--idle-connections") options.idleConnections = std::stoi(value);
        else if (option == "--paced-players") options.pacedPlayers = std::stoi(value);
        else if (option == "--pace-seconds") options.pacedSeconds = std::stod(value);
        else if (option == "--attack-seconds") options.attackSeconds = std::stod(value);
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

    pid_t Pid() const { return _pid; }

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
    double MaxMs() const { return micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end()) / 1000.0; }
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

// The "data" object of an answer that came, when it is 200; nullopt (and `error`) otherwise.
std::optional<nlohmann::json> AnswerData(const httplib::Result& answer, const std::string& path, std::string& error) {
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
    return AnswerData(answer, path, error);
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

PhaseResult GuestLogins(const LoadOptions& options, const std::vector<std::string>& urls,
                        std::vector<std::string>& tokens) {
    tokens.assign(static_cast<std::size_t>(options.players), std::string());
    const std::string run = std::to_string(getpid()) + "-" + std::to_string(Clock::now().time_since_epoch().count());
    return RunPhase("guest logins", options.players, 0.5, options.loginSeconds, [&](int player) -> Step {
        auto client = std::shared_ptr<httplib::Client>(Connect(urls[static_cast<std::size_t>(player) % urls.size()]));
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

// One player's way to the nodes: it starts on its own and moves on to the next node when the one
// it uses refuses the connection (a node that is gone), keeping its session.
class NodeRoute {
public:
    NodeRoute(const std::vector<std::string>& urls, std::size_t first) : _urls(urls), _node(first % urls.size()) {
        _client = Connect(_urls[_node]);
    }

    std::optional<nlohmann::json> Call(const std::string& path, const std::string& body, const std::string& token,
                                       std::string& error) {
        for (std::size_t tried = 0; tried < _urls.size(); ++tried) {
            bool refused = false;
            std::optional<nlohmann::json> data = CallOnce(path, body, token, error, refused);
            if (!refused) return data;
            _node = (_node + 1) % _urls.size();
            _client = Connect(_urls[_node]);
            ++_failovers;
        }
        return std::nullopt;
    }
    int Failovers() const { return _failovers; }

private:
    std::optional<nlohmann::json> CallOnce(const std::string& path, const std::string& body, const std::string& token,
                                           std::string& error, bool& refused) {
        httplib::Headers headers{{"Authorization", "Bearer " + token}};
        httplib::Result answer = _client->Post(path.c_str(), headers, body, "application/json");
        refused = !answer && answer.error() == httplib::Error::Connection;
        if (!answer) {
            error = path + " on " + _urls[_node] + ": " + httplib::to_string(answer.error());
            return std::nullopt;
        }
        return AnswerData(answer, path, error);
    }

    std::vector<std::string> _urls;
    std::size_t _node;
    std::unique_ptr<httplib::Client> _client;
    int _failovers = 0;
};

// What each player had acknowledged, checked against the database after the saves.
struct SaveLedger {
    std::vector<std::uint64_t> acknowledged;
    std::vector<std::uint64_t> sent;
    std::vector<std::shared_ptr<NodeRoute>> routes;
};

PhaseResult Saves(const LoadOptions& options, const std::vector<std::string>& urls,
                  const std::vector<std::string>& tokens, SaveLedger& ledger) {
    const std::size_t players = static_cast<std::size_t>(options.players);
    ledger.acknowledged.assign(players, 0);
    ledger.sent.assign(players, 0);
    ledger.routes.assign(players, nullptr);
    return RunPhase("saves, group commit", options.players, options.warmupSeconds, options.saveSeconds,
                    [&](int player) -> Step {
                        const std::size_t index = static_cast<std::size_t>(player);
                        auto route = std::make_shared<NodeRoute>(urls, index);
                        ledger.routes[index] = route;
                        auto body = std::make_shared<SaveBody>(SaveBody::Make());
                        const std::string token = tokens[index];
                        std::uint64_t* acknowledged = &ledger.acknowledged[index];
                        std::uint64_t* sent = &ledger.sent[index];
                        return [route, body, token, acknowledged, sent](std::string& error) {
                            body->SetCounter(++*sent);
                            if (!route->Call("/v1/player-data/update", body->text, token, error)) return false;
                            *acknowledged = *sent;
                            return true;
                        };
                    });
}

// The save counter of the record the database holds for a player; nullopt when it cannot be read.
std::optional<std::uint64_t> StoredCounter(NodeRoute& route, const std::string& token, std::string& error) {
    std::optional<nlohmann::json> data = route.Call("/v1/player-data/get", "{}", token, error);
    if (!data) return std::nullopt;
    const nlohmann::json& entries = (*data)["entries"];
    if (!entries.contains("Data")) return 0;
    // The record is the padded text SaveBody builds; its counter is the first field.
    const std::string record = entries["Data"]["value"].get<std::string>();
    const std::string field = "{\"save\":\"";
    if (record.rfind(field, 0) != 0 || record.size() < field.size() + kSequenceDigits) {
        error = "a record without its save counter";
        return std::nullopt;
    }
    return std::stoull(record.substr(field.size(), kSequenceDigits));
}

// Reads every player's record back: an acknowledged save that is not there is lost.
bool CheckAcknowledgedSaves(const SaveLedger& ledger, const std::vector<std::string>& tokens) {
    std::size_t lost = 0, unreadable = 0;
    int failovers = 0;
    std::string firstError;
    for (std::size_t player = 0; player < ledger.routes.size(); ++player) {
        if (!ledger.routes[player]) continue;
        failovers += ledger.routes[player]->Failovers();
        std::string error;
        std::optional<std::uint64_t> stored = StoredCounter(*ledger.routes[player], tokens[player], error);
        if (!stored) {
            if (unreadable++ == 0) firstError = error;
        } else if (*stored < ledger.acknowledged[player] || *stored > ledger.sent[player]) ++lost;
    }
    std::printf("read back: %zu players, %zu acknowledged saves lost, %zu records unreadable, %d failovers\n",
                ledger.routes.size(), lost, unreadable, failovers);
    if (!firstError.empty()) std::printf("    first unreadable: %s\n", firstError.c_str());
    return lost == 0 && unreadable == 0;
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


// ---- The server's memory --------------------------------------------------------------------

// VmRSS of the server process every 20 ms; the peak since the last TakePeak().
class RssSampler {
public:
    explicit RssSampler(pid_t pid) : _pid(pid) {
        if (_pid > 0) _thread = std::thread([this] { Sample(); });
    }
    ~RssSampler() {
        _running = false;
        if (_thread.joinable()) _thread.join();
    }
    bool Available() const { return _pid > 0; }
    double CurrentMb() const { return ReadKb() / 1024.0; }
    double TakePeakMb() {
        const long peak = _peakKb.exchange(ReadKb());
        return peak / 1024.0;
    }

private:
    long ReadKb() const {
        if (_pid <= 0) return 0;
        FILE* status = std::fopen(("/proc/" + std::to_string(_pid) + "/status").c_str(), "r");
        if (!status) return 0;
        char line[256];
        long kb = 0;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
        }
        std::fclose(status);
        return kb;
    }
    void Sample() {
        while (_running) {
            const long kb = ReadKb();
            long peak = _peakKb.load();
            while (kb > peak && !_peakKb.compare_exchange_weak(peak, kb)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    pid_t _pid;
    std::atomic<bool> _running{true};
    std::atomic<long> _peakKb{0};
    std::thread _thread;
};

// ---- Ordinary players at a steady pace -------------------------------------------------------

// Players that call "CheckDate" once every `pace` seconds each, spread evenly over the period, as
// games in a menu do, while other phases run.
class PacedPlayers {
public:
    PacedPlayers(const std::string& url, const std::vector<std::string>& tokens, double pace)
        : _samples(tokens.size()) {
        const auto period = std::chrono::duration_cast<Clock::duration>(Seconds(pace));
        const auto start = Clock::now();
        for (std::size_t player = 0; player < tokens.size(); ++player) {
            _threads.emplace_back([this, url, token = tokens[player], period, player, count = tokens.size(), start] {
                auto client = Connect(url);
                const std::string body = R"({"functionName":"CheckDate"})";
                Clock::time_point next = start + period * static_cast<long>(player) / static_cast<long>(count);
                Samples& samples = _samples[player];
                while (_running) {
                    std::this_thread::sleep_until(next);
                    if (!_running) break;
                    std::string error;
                    const auto started = Clock::now();
                    const bool ok = Call(*client, "/v1/functions/execute", body, token, error).has_value();
                    const auto finished = Clock::now();
                    if (ok) {
                        samples.micros.push_back(static_cast<std::uint32_t>(
                            std::chrono::duration_cast<std::chrono::microseconds>(finished - started).count()));
                    } else if (samples.errors++ == 0) {
                        samples.firstError = error;
                    }
                    next += period;
                }
            });
        }
    }
    PhaseResult Finish(const std::string& name, double seconds) {
        _running = false;
        for (std::thread& thread : _threads) thread.join();
        PhaseResult result{name, {}, seconds};
        for (const Samples& samples : _samples) result.samples.Add(samples);
        return result;
    }

private:
    std::atomic<bool> _running{true};
    std::vector<Samples> _samples;
    std::vector<std::thread> _threads;
};

// ---- Hostile traffic ------------------------------------------------------------------------

int PortOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

// A plain TCP connection to the server on loopback, optionally from another loopback address (each
// is its own client address to the server's per-address limits).
class RawSocket {
public:
    explicit RawSocket(int port, std::uint32_t fromLoopbackHost = 1) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (_fd < 0) return;
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(0x7F000000u | fromLoopbackHost);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            ::connect(_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~RawSocket() {
        if (_fd >= 0) ::close(_fd);
    }
    bool Connected() const { return _fd >= 0; }

    // False once the server has closed or reset the connection.
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return true;
    }
    // Whether the server has said something (or closed) within `timeoutMs`.
    bool Readable(int timeoutMs) {
        pollfd waiting{_fd, POLLIN, 0};
        return ::poll(&waiting, 1, timeoutMs) > 0;
    }
    // What the server sends until it closes or `timeoutMs` passes without a byte.
    std::string ReadAll(int timeoutMs) {
        std::string answer;
        char buffer[16384];
        while (Readable(timeoutMs)) {
            const ssize_t got = ::recv(_fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            answer.append(buffer, static_cast<std::size_t>(got));
        }
        return answer;
    }

private:
    int _fd = -1;
};

// The status of "HTTP/1.1 413 ..."; 0 for no answer.
int StatusOf(const std::string& answer) {
    return answer.rfind("HTTP/1.1 ", 0) == 0 && answer.size() >= 12 ? std::atoi(answer.substr(9, 3).c_str()) : 0;
}

std::string ChunkOf(const std::string& data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

// A chunked login body that never ends, 64 KiB a chunk, until the server answers.
Step ChunkedOversizeStep(int port) {
    return [port](std::string& error) {
        RawSocket socket(port);
        const std::string chunk = ChunkOf(std::string(64 * 1024, 'a'));
        std::size_t sent = 0;
        if (!socket.Send("POST /v1/login/email HTTP/1.1\r\nHost: load\r\nContent-Type: application/json\r\n"
                         "Transfer-Encoding: chunked\r\n\r\n")) {
            error = "chunked: could not connect";
            return false;
        }
        while (sent < (512u << 20) && !socket.Readable(0) && socket.Send(chunk)) sent += chunk.size();
        const int status = StatusOf(socket.ReadAll(3000));
        if (status == 413) return true;
        error = "chunked: status " + std::to_string(status) + " after " + std::to_string(sent) + " bytes";
        return false;
    };
}

// Headers without end on GET /health, a hundred lines at a time, until the server answers.
Step HeaderFloodStep(int port) {
    return [port](std::string& error) {
        RawSocket socket(port);
        std::string batch;
        for (int i = 0; i < 100; ++i) batch += "X-Flood-" + std::to_string(i) + ": a\r\n";
        std::size_t lines = 0;
        if (!socket.Send("GET /health HTTP/1.1\r\nHost: load\r\n")) {
            error = "header flood: could not connect";
            return false;
        }
        while (lines < 2000000 && !socket.Readable(0) && socket.Send(batch)) lines += 100;
        const int status = StatusOf(socket.ReadAll(3000));
        if (status == 431) return true;
        error = "header flood: status " + std::to_string(status) + " after " + std::to_string(lines) + " lines";
        return false;
    };
}

// One header byte every 2 s until the server closes the connection; its sample is how long that took.
Step SlowHeaderStep(int port) {
    return [port](std::string& error) {
        RawSocket socket(port);
        const std::string request = "GET /health HTTP/1.1\r\nHost: load\r\nX-Slow: " + std::string(100, 'a');
        for (char byte : request) {
            if (!socket.Send(std::string_view(&byte, 1))) return true;  // already closed
            if (socket.Readable(2000)) {
                socket.ReadAll(100);
                return true;
            }
        }
        error = "slow headers: never closed";
        return false;
    };
}

// A player-data update of as many empty entries as 4 MiB holds (about 358,000): legal JSON within
// the body limit, sent with a live session.
const std::string& ManyKeyBody() {
    static const std::string body = [] {
        std::string text = "{\"data\":{";
        for (int i = 0;; ++i) {
            const std::string entry = "\"" + std::to_string(i) + "\":\"\",";
            if (text.size() + entry.size() + 1 > (4u << 20)) break;
            text += entry;
        }
        text.back() = '}';
        return text + "}";
    }();
    return body;
}

// Refused by the reader's value limit (400) or, before being read, for want of room in the
// server's body memory budget (503): counted in `tally`.
struct ManyKeyTally {
    std::atomic<int> decoderRefusals{0};
    std::atomic<int> noRoom{0};
};

Step ManyKeyStep(const std::string& url, const std::string& token, ManyKeyTally& tally) {
    auto client = std::shared_ptr<httplib::Client>(Connect(url));
    return [client, token, &tally](std::string& error) {
        httplib::Headers headers{{"Authorization", "Bearer " + token}};
        httplib::Result answer = client->Post("/v1/player-data/update", headers, ManyKeyBody(), "application/json");
        if (answer && answer->status == 400) return ++tally.decoderRefusals, true;
        if (answer && answer->status == 503) return ++tally.noRoom, true;
        error = "many keys: " + (answer ? std::to_string(answer->status) : httplib::to_string(answer.error()));
        return false;
    };
}

// Runs `clients` copies of `step` once each, all released at the same moment.
PhaseResult AllAtOnce(const std::string& name, int clients, const std::function<Step(int client)>& makeStep) {
    std::vector<Samples> perClient(static_cast<std::size_t>(clients));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    const auto begun = Clock::now();
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&, client] {
            Step step = makeStep(client);
            ++ready;
            while (!go) std::this_thread::yield();
            Samples& samples = perClient[static_cast<std::size_t>(client)];
            std::string error;
            const auto started = Clock::now();
            if (step(error)) {
                samples.micros.push_back(static_cast<std::uint32_t>(
                    std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count()));
            } else {
                samples.errors = 1;
                samples.firstError = error;
            }
        });
    }
    while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    go = true;
    for (std::thread& thread : threads) thread.join();
    PhaseResult result{name, {}, Seconds(Clock::now() - begun).count()};
    for (const Samples& samples : perClient) result.samples.Add(samples);
    return result;
}

std::string EmailCredentials(const std::string& email, const std::string& password) {
    return nlohmann::json{{"email", email}, {"password", password}}.dump();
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


// ---- The attack run -------------------------------------------------------------------------

void PrintUnderAttack(PhaseResult& phase, PhaseResult& health, double rssBeforeMb, double rssPeakMb) {
    PrintRow(phase);
    std::printf("    /health meanwhile: %zu answered, p50 %.2f ms, p99 %.2f ms, max %.2f ms, %zu failed; "
                "server RSS %.0f MB before, peak %.0f MB\n",
                health.samples.micros.size(), health.samples.PercentileMs(0.5), health.samples.PercentileMs(0.99),
                health.samples.MaxMs(), health.samples.errors, rssBeforeMb, rssPeakMb);
    if (!health.samples.firstError.empty()) std::printf("    first /health failure: %s\n", health.samples.firstError.c_str());
}

// Recovery requests alternating a registered and an unknown e-mail, each on a new connection from
// its own loopback address (ten requests per address, its recovery limit), timed from the request's
// first byte to the answer.
void RecoveryTiming(int port, const std::string& knownEmail, int pairs) {
    Samples known;
    Samples unknown;
    for (int i = 0; i < 2 * pairs; ++i) {
        const bool isKnown = i % 2 == 0;
        const std::string email = isKnown ? knownEmail : "nobody" + std::to_string(i) + "@mail.ru";
        const std::string body = nlohmann::json{{"email", email}, {"titleId", "7A1F3"}}.dump();
        RawSocket socket(port, 2 + static_cast<std::uint32_t>(i / 10));
        const auto started = Clock::now();
        socket.Send("POST /v1/recovery/send HTTP/1.1\r\nHost: load\r\nContent-Type: application/json\r\n"
                    "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        const std::string answer = socket.ReadAll(5000);
        const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
        Samples& samples = isKnown ? known : unknown;
        if (StatusOf(answer) == 200) {
            samples.micros.push_back(static_cast<std::uint32_t>(micros));
        } else if (samples.errors++ == 0) {
            samples.firstError = "status " + std::to_string(StatusOf(answer));
        }
    }
    PhaseResult knownPhase{"recovery, registered e-mail", known, 0};
    PhaseResult unknownPhase{"recovery, unknown e-mail", unknown, 0};
    PrintRow(knownPhase);
    PrintRow(unknownPhase);
    std::printf("    medians differ by %.3f ms, 99th percentiles by %.3f ms\n",
                knownPhase.samples.PercentileMs(0.5) - unknownPhase.samples.PercentileMs(0.5),
                knownPhase.samples.PercentileMs(0.99) - unknownPhase.samples.PercentileMs(0.99));
}

int RunAttacks(const LoadOptions& options, const std::filesystem::path& directory) {
    ServerChild server;
    // Rate limits on, as for players; every attacker comes from loopback, so the per-address
    // connection cap is the total one.
    const std::vector<std::string> arguments = {"serve", "--listen", "127.0.0.1:0", "--db",
                                                (directory / "attack.db").string(), "--max-connections", "20000",
                                                "--max-connections-per-address", "20000"};
    const std::string url = server.Start(options.serverBinary.empty() ? DefaultServerBinary() : options.serverBinary,
                                         arguments, options.serverCpus);
    if (url.empty()) {
        std::fprintf(stderr, "load_server: the server did not start\n");
        return 1;
    }
    RssSampler rss(server.Pid());
    const int port = PortOf(url);
    std::printf("propwash-server attacks: %s, server on %s (%d cores), rate limits on, server RSS %.0f MB at start\n",
                url.c_str(), options.serverCpus.empty() ? "any core" : ("CPUs " + options.serverCpus).c_str(),
                CoresOf(options.serverCpus), rss.CurrentMb());
    std::printf("%-32s %9s %10s %8s %8s %7s\n", "phase", "count", "per s", "p50 ms", "p99 ms", "errors");

    auto client = Connect(url);
    std::string error;
    std::optional<nlohmann::json> guest = Call(*client, "/v1/login/custom-id", GuestLoginBody("attacker"), "", error);
    const std::string knownEmail = "attacked@mail.ru";
    const bool registered =
        Call(*client, "/v1/register", EmailCredentials(knownEmail, "настоящий-пароль"), "", error).has_value();
    if (!guest || !registered) {
        std::fprintf(stderr, "load_server: setup failed: %s\n", error.c_str());
        return 1;
    }
    const std::string token = (*guest)["sessionToken"].get<std::string>();
    ManyKeyBody();

    const auto underAttack = [&](const std::function<PhaseResult()>& attack) {
        rss.TakePeakMb();
        const double before = rss.CurrentMb();
        HealthProbe probe(url, 0);
        PhaseResult phase = attack();
        PhaseResult health = probe.Finish("/health", phase.seconds);
        PrintUnderAttack(phase, health, before, rss.TakePeakMb());
    };
    const double seconds = options.attackSeconds;
    underAttack([&] {
        return RunPhase("chunked bodies, 16 at once", 16, 0, seconds, [&](int) { return ChunkedOversizeStep(port); });
    });
    underAttack([&] {
        return RunPhase("header floods, 16 at once", 16, 0, seconds, [&](int) { return HeaderFloodStep(port); });
    });
    underAttack([&] { return AllAtOnce("slow headers, 32 at once", 32, [&](int) { return SlowHeaderStep(port); }); });
    ManyKeyTally manyKeys;
    underAttack([&] {
        return RunPhase("many-key 4 MiB bodies, 96 at once", 96, 0, seconds,
                        [&](int) { return ManyKeyStep(url, token, manyKeys); });
    });
    std::printf("    refused by the reader's value limit (400): %d, before reading for want of body memory (503): %d\n",
                manyKeys.decoderRefusals.load(), manyKeys.noRoom.load());
    std::atomic<int> checked{0};
    std::atomic<int> refused{0};
    underAttack([&] {
        return AllAtOnce("64 wrong passwords at once", 64, [&](int) -> Step {
            auto connection = std::shared_ptr<httplib::Client>(Connect(url));
            return [connection, &checked, &refused, &knownEmail](std::string& failure) {
                httplib::Result answer = connection->Post(
                    "/v1/login/email", EmailCredentials(knownEmail, "неверный-пароль"), "application/json");
                if (answer && answer->status == 401) return ++checked, true;
                if (answer && answer->status == 429) return ++refused, true;
                failure = "wrong password: " + (answer ? std::to_string(answer->status) : std::string("no answer"));
                return false;
            };
        });
    });
    std::printf("    passwords checked (401): %d, refused before the check (429): %d\n", checked.load(), refused.load());
    RecoveryTiming(port, knownEmail, 200);
    std::printf("server RSS at the end: %.0f MB\n", rss.CurrentMb());
    return 0;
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

    if (options.attacks) {
        const int status = RunAttacks(options, directory);
        if (options.directory.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(directory, ignored);
        }
        return status;
    }

    ServerChild server;
    std::vector<std::string> urls = options.urls;
    std::string url = urls.empty() ? std::string() : urls.front();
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
        urls = {url};
    }

    std::string nodes;
    for (const std::string& node : urls) nodes += (nodes.empty() ? "" : " + ") + node;
    std::printf("propwash-server load: %s, %d players, %zu-byte record, server on %s (%d cores), players on %d cores\n",
                nodes.c_str(), options.players, kRecordBytes,
                options.serverCpus.empty() ? "any core" : ("CPUs " + options.serverCpus).c_str(),
                CoresOf(options.serverCpus), CoresOf(""));
    std::printf("%-32s %9s %10s %8s %8s %7s\n", "phase", "count", "per s", "p50 ms", "p99 ms", "errors");

    RssSampler rss(server.Pid());
    if (rss.Available()) std::printf("server RSS at start: %.0f MB\n", rss.CurrentMb());
    std::vector<std::string> tokens;
    PhaseResult logins = GuestLogins(options, urls, tokens);
    PrintRow(logins);
    std::vector<std::string> pacedTokens;
    for (int player = 0; player < options.pacedPlayers; ++player) {
        auto client = Connect(url);
        std::string error;
        auto session = Call(*client, "/v1/login/custom-id", GuestLoginBody("paced-" + std::to_string(getpid()) + "-" +
                                                                           std::to_string(player)), "", error);
        if (session) pacedTokens.push_back((*session)["sessionToken"].get<std::string>());
    }
    std::optional<IdleConnections> idle;
    if (options.idleConnections > 0) {
        idle.emplace(url, options.idleConnections);
        std::printf("%zu idle connections open during the saves\n", idle->Open());
    }
    rss.TakePeakMb();
    HealthProbe probe(url, options.warmupSeconds);
    std::optional<PacedPlayers> paced;
    if (!pacedTokens.empty()) paced.emplace(url, pacedTokens, options.pacedSeconds);
    SaveLedger ledger;
    PhaseResult saves = Saves(options, urls, tokens, ledger);
    PhaseResult health = probe.Finish("GET /health during the saves", options.saveSeconds);
    PrintRow(saves);
    PrintRow(health);
    if (paced) {
        PhaseResult calls = paced->Finish(std::to_string(pacedTokens.size()) + " players, CheckDate every " +
                                              std::to_string(static_cast<int>(options.pacedSeconds)) + " s",
                                          options.saveSeconds);
        PrintRow(calls);
    }
    if (rss.Available()) std::printf("server RSS peak during the saves: %.0f MB\n", rss.TakePeakMb());
    const bool nothingLost = CheckAcknowledgedSaves(ledger, tokens);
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
    return saves.samples.errors == 0 && logins.samples.errors == 0 && nothingLost ? 0 : 1;
}
