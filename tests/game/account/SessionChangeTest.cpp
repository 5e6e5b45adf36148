/*
 * Checks that saves still in flight when the player changes accounts disturb neither the login
 * screen nor the next player. A gateway double sits under the real asynchronous client and parks
 * player-data updates until a test answers them, so the test picks when a reply lands: after the
 * log-out, or in the next player's menu. Whether a parked update is written or refused depends on
 * the session table at the moment of the answer. The fixture moves the game on frame by frame and
 * lets the client settle around each one; the tests then read what was sent and written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/account/AccountCredentials.h"
#include "game/save/DataJson.h"
#include "online/AsyncBackendClient.h"
#include "online/BackendGateway.h"
#include "tests/game/account/AccountTestSupport.h"

namespace propwash::test {
namespace {

using platform::BackendDone;
using platform::BackendError;
using platform::BackendResult;
using platform::BackendSession;
using platform::GatewayRequest;
using platform::PlayerDataEntry;

constexpr int kMenu = 1;
constexpr int kLogin = 0;
constexpr const char* kPilot = "player-pilot";
constexpr const char* kGuest = "player-guest";
constexpr const char* kPilotCredential = "device-pilot";
// Marks the pilot's record: a guest record holding 111 would have come from the pilot. The value
// is exact in a float, so it can be compared with plain equality.
constexpr float kPilotMoney = 111.0f;

// Gives UTC text such as 2024-03-15T12:00:00.000Z. The milliseconds are a fixed .000, so a
// fraction of a second is not carried over. gmtime_r fills the caller's own tm rather than a
// shared buffer, so calls on several threads do not disturb each other.
std::string IsoUtc(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

// Two players behind the real client: the pilot (e-mail, logged in by this device's credential) and
// the device's guest. Everything answers at once except player-data updates, which wait until the
// test answers them as the server would at that moment: refused once their session was revoked,
// else written into the player the session belongs to.
class HeldUpdatesGateway : public platform::BackendGateway {
public:
    // One named value of an update. An update with several entries leaves one Write in _sent, for
    // its first name in map order, but one per entry in _written.
    struct Write {
        std::string playerId;
        std::string entry;
        std::string value;
    };

    // Refuses any e-mail and password, which leaves the device credential as the pilot's one way
    // in.
    void LoginWithEmail(const std::string&, const std::string&, GatewayRequest<BackendSession> request) override {
        request.reply(BackendResult<BackendSession>::Failure({"InvalidEmailOrPassword", "Неверный пароль"}));
    }
    // Whatever the custom id, the same guest comes back under a new token, with no device
    // credential.
    void LoginWithCustomId(const std::string&, bool, GatewayRequest<BackendSession> request) override {
        request.reply(NewSession(kGuest, ""));
    }
    void RegisterWithEmail(const std::string&, const std::string&, GatewayRequest<BackendSession> request) override {
        request.reply(BackendResult<BackendSession>::Failure({"EmailAddressNotAvailable", "Почта уже занята"}));
    }
    void LoginWithDeviceCredential(const std::string& credential, GatewayRequest<BackendSession> request) override {
        // The credential works until RevokeSession is handed it; after that the pilot cannot get
        // back in with it.
        if (credential != kPilotCredential || !CredentialValid()) {
            return request.reply(BackendResult<BackendSession>::Failure({"InvalidDeviceCredential", "revoked"}));
        }
        request.reply(NewSession(kPilot, kPilotCredential));
    }
    void SendAccountRecoveryEmail(const std::string&, const std::string&,
                                  GatewayRequest<BackendDone> request) override {
        request.reply(BackendResult<BackendDone>::Success({}));
    }
    void GetTitleData(const std::string& token, GatewayRequest<std::map<std::string, std::string>> request) override {
        using Map = std::map<std::string, std::string>;
        if (PlayerOf(token).empty()) return request.reply(BackendResult<Map>::Failure(BackendError::NotLoggedIn()));
        request.reply(BackendResult<Map>::Success({{"Version", "24"}}));
    }
    void ExecuteFunction(const std::string& token, const std::string&,
                         GatewayRequest<nlohmann::json> request) override {
        if (PlayerOf(token).empty())
            return request.reply(BackendResult<nlohmann::json>::Failure(BackendError::NotLoggedIn()));
        // The function's name is ignored. The time comes from the game's own clock, so a clock
        // check finds device and backend about equal and does not hold the saves back.
        request.reply(BackendResult<nlohmann::json>::Success(IsoUtc(platform::Clock::NowInstant())));
    }
    void GetPlayerData(const std::string& token,
                       GatewayRequest<std::map<std::string, PlayerDataEntry>> request) override {
        using Map = std::map<std::string, PlayerDataEntry>;
        const std::string player = PlayerOf(token);
        if (player.empty()) return request.reply(BackendResult<Map>::Failure(BackendError::NotLoggedIn()));
        Map entries;
        {
            // The entries are copied under the lock and the reply given after it. A player with
            // nothing stored gets a successful, empty answer, not an error.
            std::lock_guard lock(_mutex);
            for (const auto& [name, value] : _stored[player]) entries[name] = {value, "2024-03-15T09:00:00.000Z"};
        }
        request.reply(BackendResult<Map>::Success(entries));
    }
    void UpdatePlayerData(const std::string& token, const std::map<std::string, std::string>& data,
                          GatewayRequest<BackendDone> request) override {
        std::lock_guard lock(_mutex);
        // Notes whose session the token is on arrival; Answer looks the token up again, so the two
        // can differ when the session ends in between. The map must not be empty, since its first
        // entry is read.
        _sent.push_back({PlayerOfLocked(token), data.begin()->first, data.begin()->second});
        _held.push_back({token, data, std::move(request)});
    }
    void DeleteAccount(const std::string&, const std::string&, GatewayRequest<BackendDone> request) override {
        request.reply(BackendResult<BackendDone>::Failure({"NotSupported", "not here"}));
    }
    void ExportAccount(const std::string&, GatewayRequest<nlohmann::json> request) override {
        request.reply(BackendResult<nlohmann::json>::Failure({"NotSupported", "not here"}));
    }
    void RevokeSession(const std::string& token, const std::string& credential,
                       GatewayRequest<BackendDone> request) override {
        {
            std::lock_guard lock(_mutex);
            // Just this token goes; another session of the same player would stay valid. Updates
            // already held under the token remain in _held and are refused when answered.
            _sessions.erase(token);
            if (credential == kPilotCredential) _pilotCredentialValid = false;
        }
        request.reply(BackendResult<BackendDone>::Success({}));
    }
    bool IsReachable() const override { return true; }

    void Store(const std::string& player, const std::string& entry, const std::string& value) {
        std::lock_guard lock(_mutex);
        _stored[player][entry] = value;
    }
    // The server forgets every session of the player (expired).
    void ExpireSessionsOf(const std::string& player) {
        std::lock_guard lock(_mutex);
        // Unlike RevokeSession, this leaves the device credential valid, and it is the test that
        // ends the session, without the client having asked for it.
        std::erase_if(_sessions, [&](const auto& session) { return session.second == player; });
    }
    // Held updates, less those of `except`.
    std::size_t HeldCount(const std::string& except = {}) {
        std::lock_guard lock(_mutex);
        return std::count_if(_held.begin(), _held.end(), [&](const Held& h) { return !h.data.contains(except); });
    }
    // Answers the oldest held update of `entry`; false when none is held.
    bool Answer(const std::string& entry) {
        // A unique_lock, because the mutex has to be released before the reply further down.
        std::unique_lock lock(_mutex);
        auto held = std::find_if(_held.begin(), _held.end(), [&](const Held& h) { return h.data.contains(entry); });
        if (held == _held.end()) return false;
        // Moved out first: erasing destroys the element and invalidates the iterator.
        Held answered = std::move(*held);
        _held.erase(held);
        // The session is looked up now, not taken from the time of sending: a token revoked while
        // the update was held gives an empty player, so nothing is written and the reply is a
        // refusal.
        const std::string player = PlayerOfLocked(answered.token);
        if (!player.empty()) {
            for (const auto& [name, value] : answered.data) {
                _stored[player][name] = value;
                _written.push_back({player, name, value});
            }
        }
        // The reply hands control to the client's code. Were the lock still held, a call back into
        // this gateway on the same thread would lock a non-recursive mutex twice.
        lock.unlock();
        answered.request.reply(player.empty() ? BackendResult<BackendDone>::Failure(BackendError::NotLoggedIn())
                                              : BackendResult<BackendDone>::Success({}));
        return true;
    }
    void AnswerAll(const std::string& except = {}) {
        while (HeldCount(except) > 0) {
            std::string entry;
            {
                // Locked just for the search, since HeldCount and Answer take the same mutex
                // themselves.
                std::lock_guard lock(_mutex);
                for (const Held& held : _held) {
                    // The last match gives the name, but Answer takes the oldest update with that
                    // name. With two "Data" updates held, the first sent is therefore still
                    // answered first.
                    if (!held.data.contains(except)) entry = held.data.begin()->first;
                }
            }
            Answer(entry);
        }
    }
    // What reached the server: every update sent (with the player its session belonged to when it
    // arrived, empty when none) and every value written.
    std::vector<Write> Sent() {
        std::lock_guard lock(_mutex);
        return _sent;
    }
    std::vector<Write> Written() {
        std::lock_guard lock(_mutex);
        return _written;
    }

private:
    // Keeps the token rather than the player, so that the session can be judged at answer time.
    struct Held {
        std::string token;
        std::map<std::string, std::string> data;
        GatewayRequest<BackendDone> request;
    };

    BackendResult<BackendSession> NewSession(const std::string& player, const std::string& credential) {
        std::lock_guard lock(_mutex);
        BackendSession session;
        // Numbers are not reused, so a new login of the same player does not revive a revoked
        // token.
        session.token = "token-" + std::to_string(++_issued);
        session.playerId = player;
        session.deviceCredential = credential;
        _sessions[session.token] = player;
        return BackendResult<BackendSession>::Success(session);
    }
    bool CredentialValid() {
        std::lock_guard lock(_mutex);
        return _pilotCredentialValid;
    }
    std::string PlayerOf(const std::string& token) {
        std::lock_guard lock(_mutex);
        return PlayerOfLocked(token);
    }
    // The caller must already hold _mutex; PlayerOf is the variant that locks. An unknown token
    // gives an empty string, which the callers treat as not logged in.
    std::string PlayerOfLocked(const std::string& token) const {
        const auto session = _sessions.find(token);
        return session == _sessions.end() ? std::string() : session->second;
    }

    // Guards the fields below, which both the client's calls and the test's own calls reach.
    std::mutex _mutex;
    int _issued = 0;
    bool _pilotCredentialValid = true;
    std::map<std::string, std::string> _sessions;  // token -> player
    std::map<std::string, std::map<std::string, std::string>> _stored;
    std::vector<Held> _held;
    std::vector<Write> _sent;
    std::vector<Write> _written;
};

std::string RecordWithMoney(float money) {
    Data data;
    data.money = money;
    data.lastSaveTime = "15.03.2024 11:00:00";
    return DataJson::ToJson(data);
}

// The game against the real client: each frame waits until every request made so far has reached
// the gateway and every answer given so far has reached the main thread, so no step races a thread.
class SessionChangeTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order: the raw pointer first, then the client that
    // takes ownership of it, then the world that uses the client. The pointer stays usable as long
    // as the client lives.
    SessionChangeTest()
            : _gateway(new HeldUpdatesGateway),
              _client(std::make_shared<platform::AsyncBackendClient>(
                  std::unique_ptr<platform::BackendGateway>(_gateway), "7A1F3", 2)),
              _world(_client) {
        AccountWorld::SkipChangelog();
    }

    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(_client->WaitUntilIdle(std::chrono::seconds(10)));
            _world.Frame();
        }
        // Lets the last frame's requests reach the gateway, so HeldCount and Sent are up to date
        // when this returns.
        ASSERT_TRUE(_client->WaitUntilIdle(std::chrono::seconds(10)));
    }
    // Answers every update held and every one that goes out after them, but those of `except`.
    void AnswerUntilQuiet(const std::string& except = {}) {
        while (_gateway->HeldCount(except) > 0) {
            _gateway->AnswerAll(except);
            // The frame lets the game take the answers in and send what was waiting behind them,
            // such as a newer "Data"; the loop then answers that too.
            Steps(1);
        }
    }
    // The pilot's device credential remembered, the start logs in and reaches the menu; the menu's
    // first saves are answered, but those of `unanswered`.
    void StartAsThePilot(const std::string& unanswered = {}) {
        PlayerPrefsSafe::SetString(keys::PlayerEmail, "pilot@example.com");
        PlayerPrefsSafe::SetString(keys::LastPlayerEmail, "pilot@example.com");
        // Saved before the login scene opens, because the start is what uses it.
        _world.credentials->Save(AccountCredentials::kDeviceCredential, kPilotCredential);
        _world.OpenLogin();
        Steps(12);
        ASSERT_EQ(_world.SceneIndex(), kMenu);
        ASSERT_EQ(_world.manager().Account(), "pilot@example.com");
        AnswerUntilQuiet(unanswered);
    }
    // «Сменить аккаунт», then the guest button on the login screen.
    void ChangeToTheGuest() {
        _world.menu()->ChangeAccount();
        Steps(8);
        ASSERT_EQ(_world.SceneIndex(), kLogin);
        _world.login()->OnPlayAsGuestButtonClicked();
        Steps(12);
        ASSERT_EQ(_world.SceneIndex(), kMenu);
        ASSERT_EQ(_world.manager().Account(), "guest");
    }
    std::vector<HeldUpdatesGateway::Write> SentSince(std::size_t mark) {
        std::vector<HeldUpdatesGateway::Write> sent = _gateway->Sent();
        // `mark` is an earlier size of Sent(). That list only grows, so dropping the first `mark`
        // elements leaves what was sent later.
        sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(mark));
        return sent;
    }

    HeldUpdatesGateway* _gateway;  // owned by the client
    std::shared_ptr<platform::AsyncBackendClient> _client;
    AccountWorld _world;
};

TEST_F(SessionChangeTest, TheLeftSessionsRefusalsReachNeitherTheLoginScreenNorTheNextPlayersMenu) {
    _gateway->Store(kPilot, "Data", RecordWithMoney(kPilotMoney));
    StartAsThePilot();
    ASSERT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), kPilotMoney);
    const std::size_t mark = _gateway->Sent().size();

    // Two of the pilot's saves in flight ("Data" and a backup), a newer "Data" waiting behind the first.
    _world.manager().SaveData("Data");
    _world.manager().SaveData("YesterdayData");
    Steps(1);
    _world.manager().SaveData("Data");
    Steps(1);
    // Still two and not three: the newer "Data" has not gone out while the first is unanswered.
    ASSERT_EQ(_gateway->HeldCount(), 2u);

    _world.menu()->ChangeAccount();
    Steps(8);
    ASSERT_EQ(_world.SceneIndex(), kLogin);
    const std::string loggedOut = _world.Status();
    EXPECT_EQ(loggedOut, "Вы вышли из аккаунта. До встречи в небе!");

    // The backup's refusal lands on the login screen: it was the left session's.
    ASSERT_TRUE(_gateway->Answer("YesterdayData"));
    Steps(4);
    EXPECT_EQ(_world.SceneIndex(), kLogin);
    EXPECT_EQ(_world.Status(), loggedOut);

    _world.login()->OnPlayAsGuestButtonClicked();
    Steps(12);
    ASSERT_EQ(_world.SceneIndex(), kMenu);
    ASSERT_EQ(_world.manager().Account(), "guest");
    ASSERT_TRUE(_world.manager().IsLogged());

    // The pilot's "Data" is refused in the guest's menu: the guest stays, online.
    ASSERT_TRUE(_gateway->Answer("Data"));
    // The pilot's update was held before any of the guest's, so the oldest "Data" just answered
    // was the pilot's.
    Steps(6);
    EXPECT_EQ(_world.SceneIndex(), kMenu);
    EXPECT_TRUE(_world.manager().IsLogged());
    EXPECT_TRUE(_client->IsLoggedIn());
    AnswerUntilQuiet();
    // A fresh save after the stray refusal shows that the guest's session still carries saves.
    _world.manager().SaveData("Data");
    Steps(1);
    AnswerUntilQuiet();
    EXPECT_EQ(_world.SceneIndex(), kMenu);

    // The pilot's waiting "Data" never went out; nothing of the pilot's reached the guest's account.
    int pilotSends = 0;
    int guestDataWrites = 0;
    for (const auto& sent : SentSince(mark)) {
        // Counts sends without a session as well: the waiting "Data" sent late under the revoked
        // token would have an empty player and make this 3.
        if (sent.playerId != kGuest) ++pilotSends;
    }
    for (const auto& write : _gateway->Written()) {
        if (write.playerId != kGuest || write.entry != "Data") continue;
        ++guestDataWrites;
        const std::optional<Data> record = DataJson::FromJson(write.value);
        ASSERT_TRUE(record.has_value());
        EXPECT_NE(record->money, kPilotMoney) << "the pilot's record in the guest's account";
    }
    EXPECT_EQ(pilotSends, 2) << "only the two saves sent before the log-out";
    // Without at least one guest write, the money check in the loop would have passed on nothing.
    EXPECT_GE(guestDataWrites, 1);
}

TEST_F(SessionChangeTest, TheCurrentSessionsOwnRefusalStillSendsTheMenuToTheLoginScreen) {
    StartAsThePilot();
    _world.manager().SaveData("Data");
    Steps(1);  // its clock check answered, the update held
    ASSERT_EQ(_gateway->HeldCount(), 1u);
    // Ended while the update is held, so the refusal belongs to the session the game is still
    // using. This is the counterpart of the test above, where refusals of a left session are
    // ignored.
    _gateway->ExpireSessionsOf(kPilot);
    ASSERT_TRUE(_gateway->Answer("Data"));
    Steps(6);
    EXPECT_EQ(_world.SceneIndex(), kLogin);
}

TEST_F(SessionChangeTest, AnUnreadableRecordOfTheLeftPlayerNeverGoesIntoTheNextPlayersAccount) {
    // The money is text where a number belongs, so the record cannot be read as Data.
    const std::string unreadable = "{\"money\":\"lots\"}";
    _gateway->Store(kPilot, "Data", unreadable);
    StartAsThePilot("DataUnreadable");  // its copy apart still on its way
    ASSERT_EQ(_gateway->HeldCount(), 1u);
    ChangeToTheGuest();
    // Two rounds, so a save that goes out only after an earlier one was answered is covered too.
    // The first round also answers the pilot's copy that was left held.
    for (int save = 0; save < 2; ++save) {
        _world.manager().SaveData("Data");
        Steps(1);
        AnswerUntilQuiet();
    }
    int guestData = 0;
    for (const auto& write : _gateway->Written()) {
        if (write.playerId != kGuest) continue;
        // Checked under any entry name, so a copy stored as "DataUnreadable" in the guest's
        // account would fail as well.
        EXPECT_NE(write.value, unreadable) << write.entry;
        if (write.entry == "Data") ++guestData;
    }
    EXPECT_GE(guestData, 1);
}

}  // namespace
}  // namespace propwash::test
