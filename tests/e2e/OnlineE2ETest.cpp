// Online play with the built game against a real propwash-server: one account's progress carried
// from one data directory (device) to another, and a menu that goes offline when the server dies
// and comes back when it serves again on the same port.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <regex>

#include "tests/server/ServerProcess.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TemporaryDirectory.h"

// Runs the game as a child process over two pipes and compares what it prints with what another
// device, or the same one later, should show. GameProcess passes script lines in and hands back
// one JSON value per line out; the OnlineE2E fixture owns the server and gives each device its url
// and data directory. The test sends commands, then reads one reply for each dump or prefs
// command, in the order sent. StartServer has to come before Device, because the url is the
// server's first line of output.
extern char** environ;

namespace propwash::test {
namespace {

using namespace std::chrono_literals;
using server::testing::ServerProcess;
using propwash::testing::TemporaryDirectory;

std::filesystem::path GameBinary() { return std::filesystem::path(PROPWASH_BINARY_DIR) / "propwash"; }

// `propwash --headless` with its script written line by line from the test and its JSON lines read
// back, so a test can act between two commands (stop the server, say).
class GameProcess {
public:
    GameProcess(std::vector<std::string> arguments, const std::filesystem::path& errFile) {
        int in[2];
        int out[2];
        // Close-on-exec: a server started later must not hold the script open.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // dup2 leaves the close-on-exec flag off the copies, so descriptors 0 and 1 survive the
        // exec while the original pipe ends do not.
        posix_spawn_file_actions_adddup2(&files, in[0], 0);
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        posix_spawn_file_actions_addopen(&files, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addclose(&files, in[1]);
        posix_spawn_file_actions_addclose(&files, out[0]);
        arguments.insert(arguments.begin(), GameBinary().string());
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        // posix_spawn reports failure by its return value and may leave the pid undefined, so -1
        // is put back to keep the destructor and Finish from acting on it.
        if (posix_spawn(&_pid, argv[0], &files, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&files);
        close(in[0]);
        // The parent must drop its copy of the write end: while it is open, read() would never
        // report the end of output and ReadJson would wait out its deadline after the game had
        // ended.
        close(out[1]);
        _in = in[1];
        _out = out[0];
    }
    // A failed ASSERT leaves the test before Finish, so a game still running is killed and reaped
    // here. After a successful Finish the pid is -1 and only the output pipe is left to close.
    ~GameProcess() {
        CloseInput();
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0) close(_out);
    }

    // The text must bring its own newlines. A write that fails or is cut short closes the input,
    // since what follows would start in the middle of a command.
    void Send(const std::string& lines) {
        if (_in >= 0 && write(_in, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size())) CloseInput();
    }
    // The next JSON line the game prints; null at the deadline or when it ends.
    nlohmann::json ReadJson(std::chrono::milliseconds timeout = 120s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            // One read may bring several lines, and the rest stay buffered: with a dump and three
            // prefs replies in one chunk, the next three calls return without polling. A line that
            // is not JSON gives a discarded value, for which is_object() is false.
            if (const auto end = _buffered.find('\n'); end != std::string::npos) {
                const std::string line = _buffered.substr(0, end);
                _buffered.erase(0, end + 1);
                return nlohmann::json::parse(line, nullptr, false);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{_out, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return nullptr;
            char chunk[65536];
            const ssize_t got = read(_out, chunk, sizeof chunk);
            // Zero means the game closed its output; a last line without a newline stays in the
            // buffer and is not returned.
            if (got <= 0) return nullptr;
            _buffered.append(chunk, static_cast<std::size_t>(got));
        }
    }
    // Ends the script and waits for the exit status.
    int Finish() {
        CloseInput();
        int raw = 0;
        if (_pid <= 0 || waitpid(_pid, &raw, 0) != _pid) return -1;
        // Cleared so the destructor cannot signal a pid already reaped, which the system may have
        // given to another process.
        _pid = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

private:
    // Send, Finish and the destructor can all get here; the -1 makes later calls do nothing
    // instead of closing a descriptor number that may be in use again.
    void CloseInput() {
        if (_in >= 0) close(_in);
        _in = -1;
    }

    pid_t _pid = -1;
    int _in = -1;
    int _out = -1;
    std::string _buffered;
};

class OnlineE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(GameBinary())) GTEST_SKIP() << "the game is not built";
        if (!std::filesystem::exists(ServerProcess::BinaryPath())) GTEST_SKIP() << "the server is not built";
        setenv("TZ", "MSK-3", 1);  // no summer time: the clock check and the dates stay put
        StartServer("127.0.0.1:0");
    }

    void StartServer(const std::string& listen, const std::vector<std::string>& more = {}) {
        std::vector<std::string> arguments{"serve", "--listen", listen, "--db", (directory.Path() / "server.db").string(),
                                           "--argon2-ops", "1", "--argon2-mem-kib", "8"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        _server = std::make_unique<ServerProcess>(arguments);
        url = _server->ReadLine(10s).value_or("");
        ASSERT_FALSE(url.empty()) << "propwash-server did not start";
    }
    // The server again on the same port and database, with its own options.
    void RestartServer(const std::vector<std::string>& more) {
        const std::string port = Port();
        KillServer();
        StartServer("127.0.0.1:" + port, more);
    }
    void KillServer() {
        _server->Signal(SIGKILL);
        _server->Wait(5s);
        _server.reset();
    }
    std::string Port() const { return url.substr(url.rfind(':') + 1); }
    // Holds the server (SIGSTOP): connections are accepted by the kernel, and nothing is answered.
    void HoldServer() { _server->Signal(SIGSTOP); }
    void ResumeServer() { _server->Signal(SIGCONT); }

    // A saved value of a device's store, read by `propwash prefs` beside the running game.
    nlohmann::json Saved(const std::string& device, const std::string& key, const std::string& type) {
        const propwash::testing::GameRun run = propwash::testing::RunGame(
            {"prefs", "--data", (directory.Path() / device).string(), "get", key, type}, "", directory.Path());
        // Read beside a running game, the store may be busy for a moment: null then.
        const nlohmann::json line = nlohmann::json::parse(run.out, nullptr, false);
        return run.status == 0 && line.is_object() ? line["value"] : nlohmann::json();
    }
    // Waits, without a fixed sleep, until the device's store holds that value (false after a minute).
    bool WaitForSaved(const std::string& device, const std::string& key, const std::string& type,
                      const nlohmann::json& value) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Saved(device, key, type) == value) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The name picks both the data directory and the error file, so two names are two devices with
    // nothing shared on disk. The url is copied now: a game that lives through a server restart
    // goes on using the old one.
    std::unique_ptr<GameProcess> Device(const std::string& name) {
        return std::make_unique<GameProcess>(
            std::vector<std::string>{"--headless", "--seed", "4", "--data", (directory.Path() / name).string(),
                                     "--server", url},
            directory.Path() / (name + ".err"));
    }
    std::string Errors(const std::string& name) {
        std::ifstream in(directory.Path() / (name + ".err"));
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::string LabelText(const nlohmann::json& dump, const std::string& path) {
        if (!dump.is_object()) return "<no dump>";
        for (const auto& label : dump["labels"]) {
            if (label["path"] == path) return label["text"];
        }
        return "<no label " + path + ">";
    }
    static bool ImageShown(const nlohmann::json& dump, const std::string& path) {
        for (const auto& image : dump["images"]) {
            if (image["path"] == path) return true;
        }
        return false;
    }
    static nlohmann::json Value(const nlohmann::json& line) { return line.is_object() ? line["value"] : nullptr; }
    static std::string InputText(const nlohmann::json& dump, const std::string& path) {
        if (!dump.is_object()) return "<no dump>";
        for (const auto& input : dump["inputs"]) {
            if (input["path"] == path) return input["text"];
        }
        return "<no input " + path + ">";
    }

    ServerProcess::Finished Admin(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin() + 1, {"--db", (directory.Path() / "server.db").string()});
        return ServerProcess::RunToEnd(arguments);
    }
    // The files under the test's directory (the devices' data, the game's logs) that hold the
    // password in the clear, in hexadecimal or in base64.
    std::vector<std::string> FilesHolding(const std::string& password) {
        const std::string forms[] = {password, Hex(password), Base64(password)};
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.Path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (const std::string& form : forms) {
                if (content.find(form) != std::string::npos) found.push_back(entry.path().string() + " holds " + form);
            }
        }
        return found;
    }
    static std::string Hex(const std::string& bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
        return hex;
    }
    static std::string Base64(const std::string& bytes) {
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
            const unsigned n = (static_cast<unsigned char>(bytes[i]) << 16) |
                               (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
            out += {kAlphabet[(n >> 18) & 63], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], kAlphabet[n & 63]};
        }
        return out;  // the whole groups: a trailing group's padding would not show inside a longer text
    }
    // One run of a device: the script, then the dump it ends with.
    nlohmann::json Run(const std::string& name, const std::string& script) {
        auto device = Device(name);
        device->Send(script + "dump\n");
        nlohmann::json dump = device->ReadJson();
        EXPECT_EQ(device->Finish(), 0) << Errors(name);
        return dump;
    }
    // Sets a new password through the recovery mail, as the player would from another device.
    void ResetPasswordElsewhere(const std::string& email, const std::string& newPassword) {
        Run("other", "frames 3\nclick CreateResetPasswordPanel\n"
                     "type Canvas/ChangePasswordPanel/Window/EmailInput " + email + "\n"
                     "click OnResetPasswordButtonClicked\nframes 10\n");
        const ServerProcess::Finished outbox = Admin({"outbox", "list"});
        std::smatch token;
        ASSERT_TRUE(std::regex_search(outbox.output, token, std::regex("token=([0-9A-Za-z_-]+)"))) << "no recovery mail";
        httplib::Client client(url);
        const auto answer = client.Post("/recover", httplib::Params{{"token", token[1].str()}, {"password", newPassword},
                                                                    {"confirm", newPassword}});
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200);
    }
    std::string PlayerId(const std::string& email) {
        const ServerProcess::Finished run = Admin({"account", "export", email});
        const nlohmann::json data = nlohmann::json::parse(run.output, nullptr, false);
        return data.is_object() ? data["account"]["playerId"].get<std::string>() : "";
    }

    // Fills in the login form but presses nothing: the test appends the register or the login
    // click, so both devices use the same account.
    static constexpr const char* kLogIn =
        "frames 3\n"
        "type Canvas/LoginPanel/EmailInput pilot@example.com\n"
        "type Canvas/LoginPanel/PasswordInput correct-horse-7\n";
    static constexpr const char* kAccountText = "Canvas/TopBar/AccountButton/Text";
    static constexpr const char* kOfflineMarker = "Canvas/TopBar/OfflineMarker";

    // Declared before _server and so destroyed after it: the server object is gone before the
    // directory holding its database.
    TemporaryDirectory directory;
    std::string url;

private:
    std::unique_ptr<ServerProcess> _server;
};

// The second device starts with a data directory of its own, so the money, games and experience it
// shows can only have come through the server.
TEST_F(OnlineE2E, TwoDevicesShareOneAccountsProgress) {
    float money = 0.0f;
    float games = 0.0f;
    float experience = 0.0f;  // the plane flown
    {
        auto first = Device("first");
        first->Send(std::string(kLogIn) +
                    "click OnRegisterButtonClicked\n"
                    "frames 30\n"
                    "key escape\n"  // the changelog of a first start
                    "frames 3\n"
                    // A new account has not opened the winter hangar: its gift window leads to the
                    // shop, which the back key closes.
                    "click OpenNewYearGift\n"
                    "frames 2\n"
                    "key escape\n"
                    "frames 2\n"
                    "click OnPlayButtonClick\n"
                    "frames 2\n"
                    "wait 120\n"  // no one steers: the traffic ends the flight
                    "click ToMenu\n"
                    "frames 10\n"
                    "dump\n"
                    "prefs money float\n"
                    "prefs totalGamesPlayer float\n"
                    "prefs experience0 float\n");
        const nlohmann::json menu = first->ReadJson();
        ASSERT_TRUE(menu.is_object()) << Errors("first");
        EXPECT_EQ(menu["scene"], 1);
        EXPECT_EQ(LabelText(menu, kAccountText), "Сменить аккаунт");
        money = Value(first->ReadJson()).get<float>();
        games = Value(first->ReadJson()).get<float>();
        experience = Value(first->ReadJson()).get<float>();
        ASSERT_GT(money, 0.0f);
        ASSERT_EQ(games, 1.0f);
        ASSERT_GT(experience, 0.0f);
        ASSERT_EQ(first->Finish(), 0) << Errors("first");
    }

    auto second = Device("second");
    second->Send(std::string(kLogIn) +
                 "click OnLoginButtonClicked\n"
                 "frames 20\n"
                 "dump\n"
                 "prefs money float\n"
                 "prefs totalGamesPlayer float\n"
                 "prefs experience0 float\n"
                 "prefs isRecordingStatistics bool\n"
                 "prefs playerRegisterDate string\n");
    const nlohmann::json menu = second->ReadJson();
    ASSERT_TRUE(menu.is_object()) << Errors("second");
    EXPECT_EQ(menu["scene"], 1) << Errors("second");
    EXPECT_EQ(Value(second->ReadJson()).get<float>(), money);
    EXPECT_EQ(Value(second->ReadJson()).get<float>(), games);
    EXPECT_EQ(Value(second->ReadJson()).get<float>(), experience);
    EXPECT_EQ(Value(second->ReadJson()), true);
    EXPECT_NE(Value(second->ReadJson()), "01.01.2000 00:00:00") << "the registration's date travels with the record";
    EXPECT_EQ(second->Finish(), 0) << Errors("second");
}

TEST_F(OnlineE2E, TheMenuGoesOfflineWithTheServerAndComesBackWithIt) {
    auto device = Device("device");
    device->Send("frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\nkey escape\nframes 2\ndump\n");
    const nlohmann::json online = device->ReadJson();
    ASSERT_TRUE(online.is_object()) << Errors("device");
    ASSERT_EQ(online["scene"], 1);
    EXPECT_EQ(LabelText(online, kAccountText), "Сменить аккаунт");
    EXPECT_FALSE(ImageShown(online, kOfflineMarker));

    const std::string port = Port();
    KillServer();
    device->Send("wait 30\ndump\n");
    const nlohmann::json offline = device->ReadJson();
    ASSERT_TRUE(offline.is_object()) << Errors("device");
    EXPECT_EQ(offline["scene"], 1) << "the menu stays up";
    EXPECT_EQ(LabelText(offline, kAccountText), "Подключиться");
    EXPECT_TRUE(ImageShown(offline, kOfflineMarker));

    // The game still holds the url it was started with, so the new server must listen on the same
    // port; on another one the menu would stay offline.
    StartServer("127.0.0.1:" + port);
    device->Send("wait 30\ndump\n");
    const nlohmann::json back = device->ReadJson();
    ASSERT_TRUE(back.is_object()) << Errors("device");
    EXPECT_EQ(back["scene"], 1);
    EXPECT_EQ(LabelText(back, kAccountText), "Сменить аккаунт");
    EXPECT_FALSE(ImageShown(back, kOfflineMarker));
    EXPECT_EQ(device->Finish(), 0) << Errors("device");
}

TEST_F(OnlineE2E, TheDeviceKeepsACredentialNeverThePasswordAndALogOutForgetsIt) {
    const std::string password = "correct-horse-7";
    const char* login = "frames 3\ntype Canvas/LoginPanel/EmailInput pilot@example.com\n";
    nlohmann::json menu = Run("device", std::string(login) + "type Canvas/LoginPanel/PasswordInput " + password +
                                            "\nclick OnRegisterButtonClicked\nframes 30\n"
                                            // The first start's changelog, then the day's gift window.
                                            "key escape\nframes 3\nclick OpenNewYearGift\nframes 2\nkey escape\nframes 2\n");
    ASSERT_EQ(menu["scene"], 1) << Errors("device");
    EXPECT_EQ(FilesHolding(password), std::vector<std::string>{}) << "after the registration and its login";

    menu = Run("device", "frames 30\n");
    EXPECT_EQ(menu["scene"], 1) << "a restart logs in with the device credential" << Errors("device");

    const std::string player = PlayerId("pilot@example.com");
    const ServerProcess::Finished history = Admin({"history", "list", player});
    const std::string version = history.output.substr(0, history.output.find('\t'));
    ASSERT_EQ(Admin({"history", "restore", player, version}).exitCode, 0) << history.output;
    menu = Run("device", "frames 30\n");
    EXPECT_EQ(menu["scene"], 1) << "an operator's restore ends the sessions but keeps the device's login";

    const std::string newPassword = "battery-staple-8";
    ResetPasswordElsewhere("pilot@example.com", newPassword);
    nlohmann::json screen = Run("device", "frames 30\n");
    EXPECT_EQ(screen["scene"], 0) << "a password reset revoked this device's login";
    EXPECT_EQ(LabelText(screen, "Canvas/StatusText"), "Вход на этом устройстве больше не действует, войдите снова");

    menu = Run("device", std::string(login) + "type Canvas/LoginPanel/PasswordInput " + newPassword +
                             "\nclick OnLoginButtonClicked\nframes 30\n"
                             "click ChangeAccount\nframes 10\n");
    EXPECT_EQ(menu["scene"], 0) << "logged out" << Errors("device");
    screen = Run("device", "frames 30\n");
    EXPECT_EQ(screen["scene"], 0) << "after a log-out the next start waits for the player";
    EXPECT_EQ(InputText(screen, "Canvas/LoginPanel/EmailInput"), "pilot@example.com");
    EXPECT_EQ(InputText(screen, "Canvas/LoginPanel/PasswordInput"), "");
    EXPECT_EQ(FilesHolding(password), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding(newPassword), std::vector<std::string>{});
}

TEST_F(OnlineE2E, DeletingTheAccountInTheSettingsRemovesItFromTheServer) {
    const std::string password = "doomed-pass-9";
    const nlohmann::json screen =
        Run("device", "frames 3\ntype Canvas/LoginPanel/EmailInput doomed@example.com\n"
                      "type Canvas/LoginPanel/PasswordInput " + password + "\nclick OnRegisterButtonClicked\nframes 30\n"
                      "key escape\nframes 3\nclick OpenNewYearGift\nframes 2\nkey escape\nframes 2\n"
                      "click OnSettingsButtonCLick\nframes 2\nclick OnDeleteAccountButtonClicked\nframes 2\n"
                      "type Canvas/AccountDeletionPanel/Window/PasswordInput " + password + "\n"
                      "click OnConfirmDeletionClicked\nframes 20\n");
    ASSERT_TRUE(screen.is_object()) << Errors("device");
    EXPECT_EQ(screen["scene"], 0);
    EXPECT_EQ(LabelText(screen, "Canvas/StatusText"), "Аккаунт удалён. Можно начать заново.");
    EXPECT_EQ(Admin({"account", "export", "doomed@example.com"}).exitCode, 1) << "the account is gone";
    EXPECT_EQ(Run("device", "frames 30\n")["scene"], 0) << "nothing left to log in with";
    EXPECT_EQ(FilesHolding(password), std::vector<std::string>{});
}

// The device clock an hour ahead of the server's (the server's clock set back): the menu stays
// offline and no record reaches the server; with the clocks agreeing again it comes online.
TEST_F(OnlineE2E, AClockAnHourAheadKeepsTheMenuOffline) {
    RestartServer({"--clock-offset", "-3600"});
    auto device = Device("device");
    device->Send("frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\nkey escape\nwait 30\ndump\n");
    const nlohmann::json ahead = device->ReadJson();
    ASSERT_TRUE(ahead.is_object()) << Errors("device");
    ASSERT_EQ(ahead["scene"], 1) << Errors("device");
    EXPECT_EQ(LabelText(ahead, kAccountText), "Подключиться");
    EXPECT_TRUE(ImageShown(ahead, kOfflineMarker));
    EXPECT_EQ(Errors("device").find("Data send!"), std::string::npos) << "no record was sent";

    RestartServer({});
    device->Send("wait 30\ndump\n");
    const nlohmann::json right = device->ReadJson();
    ASSERT_TRUE(right.is_object()) << Errors("device");
    EXPECT_EQ(LabelText(right, kAccountText), "Сменить аккаунт");
    EXPECT_FALSE(ImageShown(right, kOfflineMarker));
    EXPECT_EQ(device->Finish(), 0) << Errors("device");
}

// No progress is lost: the game killed on the result panel while the server is held, so the flight's
// save cannot be answered. The held server then either resumes (and applies the save it had
// received, unanswered) or dies with it unread and starts again. Either way the next start logs back
// into the same player and keeps the flight (the cloud holds one of this device's own records),
// sends it, and another device then sees it.
TEST_F(OnlineE2E, AFlightKilledOnItsResultPanelIsKeptAndReachesTheServer) {
    struct Case {
        const char* name;
        std::string firstLogin;   // from the login screen to the menu's Play button
        std::string nextStart;    // the same device's next start, to the menu
        std::string otherDevice;  // another device, to the menu; empty for the guest
    };
    for (const bool restart : {false, true}) {
        const std::string fields = "frames 3\ntype Canvas/LoginPanel/EmailInput pilot-" + std::to_string(restart) +
                                   "@example.com\ntype Canvas/LoginPanel/PasswordInput correct-horse-7\n";
        const Case cases[] = {
            {"guest", "frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\nkey escape\nframes 3\n",
             "frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\n", ""},
            {"email",
             fields +
                 "click OnRegisterButtonClicked\nframes 30\nkey escape\nframes 3\nclick OpenNewYearGift\nframes 2\n"
                 "key escape\nframes 2\n",
             "frames 20\n", fields + "click OnLoginButtonClicked\nframes 20\n"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (restart ? ", the server restarts" : ", the server resumes"));
            const std::string name = std::string(c.name) + (restart ? "-restart" : "-resume");
            {
                auto device = Device(name);
                device->Send(c.firstLogin + "click OnPlayButtonClick\nframes 5\ndump\n");
                const nlohmann::json flight = device->ReadJson();
                ASSERT_TRUE(flight.is_object()) << Errors(name);
                ASSERT_EQ(flight["scene"], 2) << Errors(name);
                HoldServer();
                device->Send("wait 120\n");  // no one steers: the traffic ends the flight
                const bool ended = WaitForSaved(name, "totalGamesPlayer", "float", 1.0);
                if (!ended) ResumeServer();
                ASSERT_TRUE(ended) << Errors(name);
            }  // killed (SIGKILL) on the result panel, its save unanswered
            const float money = Saved(name, "money", "float").get<float>();
            const float experience = Saved(name, "experience0", "float").get<float>();
            if (restart) {
                RestartServer({});  // SIGKILL reaches a stopped process
            } else {
                ResumeServer();
            }
            ASSERT_GT(money, 0.0f);

            auto again = Device(name);
            again->Send(c.nextStart + "dump\nprefs money float\nprefs experience0 float\n");
            const nlohmann::json menu = again->ReadJson();
            ASSERT_TRUE(menu.is_object()) << Errors(name);
            EXPECT_EQ(menu["scene"], 1) << "no choice to make: " << Errors(name);
            EXPECT_EQ(LabelText(menu, kAccountText), "Сменить аккаунт");
            EXPECT_EQ(Value(again->ReadJson()).get<float>(), money);
            EXPECT_EQ(Value(again->ReadJson()).get<float>(), experience);
            EXPECT_EQ(again->Finish(), 0) << Errors(name);
            if (c.otherDevice.empty()) continue;

            const std::string otherName = name + "-other";
            auto other = Device(otherName);
            other->Send(c.otherDevice + "dump\nprefs money float\nprefs experience0 float\n");
            const nlohmann::json otherMenu = other->ReadJson();
            ASSERT_TRUE(otherMenu.is_object()) << Errors(otherName);
            EXPECT_EQ(otherMenu["scene"], 1);
            EXPECT_EQ(Value(other->ReadJson()).get<float>(), money);
            EXPECT_EQ(Value(other->ReadJson()).get<float>(), experience);
            EXPECT_EQ(other->Finish(), 0) << Errors(otherName);
        }
    }
}

// Offline play survives «Подключиться»: two flights with the server gone, the server back, the
// button and the guest login keep the coins and send them. A login into another account after that
// still resets to that account's record, and the guest's coins come back from the server.
TEST_F(OnlineE2E, OfflineFlightsSurviveConnectingAgain) {
    {
        auto other = Device("other");
        other->Send(std::string(kLogIn) + "click OnRegisterButtonClicked\nframes 30\ndump\n");
        const nlohmann::json registered = other->ReadJson();
        ASSERT_TRUE(registered.is_object()) << Errors("other");
        ASSERT_EQ(registered["scene"], 1) << Errors("other");
        ASSERT_EQ(other->Finish(), 0) << Errors("other");
    }
    const std::string flight = "click OnPlayButtonClick\nframes 2\nwait 120\nclick ToMenu\nframes 10\n";
    auto device = Device("device");
    device->Send("frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\nkey escape\nframes 3\ndump\n");
    ASSERT_EQ(device->ReadJson()["scene"], 1) << Errors("device");

    const std::string port = Port();
    KillServer();
    device->Send("wait 30\n" + flight + flight + "dump\nprefs money float\nprefs totalGamesPlayer float\n");
    const nlohmann::json offline = device->ReadJson();
    ASSERT_TRUE(offline.is_object()) << Errors("device");
    EXPECT_EQ(LabelText(offline, kAccountText), "Подключиться");
    const float money = Value(device->ReadJson()).get<float>();
    ASSERT_EQ(Value(device->ReadJson()), 2.0) << "two flights";
    ASSERT_GT(money, 0.0f);

    StartServer("127.0.0.1:" + port);
    // The day's first online start of the menu (the one back as the guest) offers the winter hangar's
    // gift; it leads to the shop.
    const std::string past = "click OpenNewYearGift\nframes 2\nkey escape\nframes 2\n";
    const std::string asGuest =
        "click ChangeAccount\nframes 5\nclick OnPlayAsGuestButtonClicked\nframes 20\ndump\nprefs money float\n";
    device->Send(asGuest);
    const nlohmann::json back = device->ReadJson();
    ASSERT_TRUE(back.is_object()) << Errors("device");
    EXPECT_EQ(back["scene"], 1) << Errors("device");
    EXPECT_EQ(LabelText(back, kAccountText), "Сменить аккаунт");
    EXPECT_EQ(Value(device->ReadJson()).get<float>(), money) << "the offline flights are kept";

    device->Send(past +
                 "click ChangeAccount\nframes 5\ntype Canvas/LoginPanel/EmailInput pilot@example.com\n"
                 "type Canvas/LoginPanel/PasswordInput correct-horse-7\nclick OnLoginButtonClicked\nframes 20\n"
                 "dump\nprefs money float\n");
    const nlohmann::json another = device->ReadJson();
    ASSERT_TRUE(another.is_object()) << Errors("device");
    EXPECT_EQ(another["scene"], 1) << Errors("device");
    EXPECT_EQ(Value(device->ReadJson()).get<float>(), 0.0f) << "the other account's record, after the reset";

    device->Send(asGuest);
    const nlohmann::json guestAgain = device->ReadJson();
    ASSERT_TRUE(guestAgain.is_object()) << Errors("device");
    EXPECT_EQ(guestAgain["scene"], 1) << Errors("device");
    EXPECT_EQ(Value(device->ReadJson()).get<float>(), money) << "the coins reached the server";
    EXPECT_EQ(device->Finish(), 0) << Errors("device");
}

// An operator's restore survives the old device's next login: the device comes back with progress it
// never sent, the cloud holds the restored record, and the player gets the save choice instead of
// an upload over the restore.
TEST_F(OnlineE2E, AnOperatorsRestoreBringsTheChoiceToTheOldDevice) {
    {
        auto device = Device("device");
        device->Send(
            "frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\nkey escape\nframes 3\n"
            "click OnPlayButtonClick\nframes 2\nwait 120\nclick ToMenu\nframes 10\ndump\n");
        ASSERT_EQ(device->ReadJson()["scene"], 1) << Errors("device");
        ASSERT_EQ(device->Finish(), 0) << Errors("device");
    }
    const std::string playerId = Saved("device", "syncedPlayerId", "string").get<std::string>();
    ASSERT_FALSE(playerId.empty());
    const std::string db = (directory.Path() / "server.db").string();
    const ServerProcess::Finished listed = ServerProcess::RunToEnd({"history", "--db", db, "list", playerId});
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    std::vector<std::string> versions;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) versions.push_back(line.substr(0, line.find('\t')));
    ASSERT_FALSE(versions.empty()) << listed.output;
    const ServerProcess::Finished restored =
        ServerProcess::RunToEnd({"history", "--db", db, "restore", playerId, versions.back()});
    ASSERT_EQ(restored.exitCode, 0) << restored.output;
    const ServerProcess::Finished afterRestore = ServerProcess::RunToEnd({"history", "--db", db, "list", playerId});
    // A flight on the device that never reached the server.
    propwash::testing::RunGame(
        {"prefs", "--data", (directory.Path() / "device").string(), "set", "totalGamesPlayer", "float", "7"}, "",
        directory.Path());

    auto again = Device("device");
    again->Send("frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\ndump\n");
    const nlohmann::json choice = again->ReadJson();
    ASSERT_TRUE(choice.is_object()) << Errors("device");
    EXPECT_EQ(choice["scene"], 0) << Errors("device");
    EXPECT_EQ(LabelText(choice, "Canvas/ChangeSavePanel/Window/OnlineSaveText")
                  .rfind("Ваши данные были сохранены на сервере", 0),
              0u)
        << LabelText(choice, "Canvas/ChangeSavePanel/Window/OnlineSaveText");
    EXPECT_EQ(again->Finish(), 0) << Errors("device");
    EXPECT_EQ(ServerProcess::RunToEnd({"history", "--db", db, "list", playerId}).output, afterRestore.output)
        << "nothing was saved over the restore";
}

// The same with the embedded backend: killed on the result panel, the next start keeps the flight.
TEST_F(OnlineE2E, AFlightKilledOnItsResultPanelIsKeptWithTheEmbeddedBackend) {
    const auto embedded = [&] {
        return std::make_unique<GameProcess>(
            std::vector<std::string>{"--headless", "--seed", "4", "--data", (directory.Path() / "local").string(),
                                     "--embedded"},
            directory.Path() / "local.err");
    };
    {
        auto device = embedded();
        device->Send(
            "frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\nkey escape\nframes 3\n"
            "click OnPlayButtonClick\nframes 2\nwait 120\n");
        ASSERT_TRUE(WaitForSaved("local", "totalGamesPlayer", "float", 1.0)) << Errors("local");
    }  // SIGKILL on the result panel
    const float money = Saved("local", "money", "float").get<float>();
    ASSERT_GT(money, 0.0f);
    auto again = embedded();
    again->Send("frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\ndump\nprefs money float\n");
    const nlohmann::json menu = again->ReadJson();
    ASSERT_TRUE(menu.is_object()) << Errors("local");
    EXPECT_EQ(menu["scene"], 1) << Errors("local");
    EXPECT_EQ(Value(again->ReadJson()).get<float>(), money);
    EXPECT_EQ(again->Finish(), 0) << Errors("local");
}

}  // namespace
}  // namespace propwash::test
