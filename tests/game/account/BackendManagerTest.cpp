/*
 * Checks the path from a login to the menu and the saving that follows: version gate, clock check,
 * choice between cloud and local state, periodic saves, backups, and the reaction to backend
 * errors. The tests run the real scenes against the fake backend, prepare its title data, player
 * data and failures first, then step frames so that answers and scene changes take effect. Two
 * states are easily confused: the client's session, and the manager's online flag set with
 * SetLogged; several tests change one without the other.
 */
#include "game/account/BackendManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "game/save/CloudRecord.h"
#include "game/save/DataJson.h"
#include "game/account/PlayerFacingError.h"
#include "tests/game/account/AccountTestSupport.h"
#include "tests/support/StorageTestSupport.h"

namespace propwash::test {
namespace {

using platform::BackendCall;
using platform::BackendError;
using platform::Clock;
using platform::PlayerPrefs;

// Scene indices as the engine reports them. The test that starts a flight compares with a plain 2.
constexpr int kMenu = 1;
constexpr int kLogin = 0;

// A record as another device would have sent it.
std::string CloudRecordText(float money, const std::string& lastSaveTime) {
    // The planes are true, false, true so that a later check can tell the entries apart: index 2
    // must arrive as bought. The save time is a parameter because the choice between cloud and
    // local state depends on it.
    Data data;
    data.money = money;
    data.isPlaneBuyed = {true, false, true};
    data.lastSaveTime = lastSaveTime;
    data.isRecordingStatistics = true;
    data.dorvelQuillamet = "quillamet";
    return DataJson::ToJson(data);
}

// Every raw entry of the store, sorted, to compare two moments.
std::vector<std::pair<std::string, platform::PreferenceValue>> Snapshot() {
    // Holds copies, so later writes to the store do not change an earlier snapshot. Sorting by key
    // makes two snapshots comparable whatever order the store lists its entries in.
    std::vector<std::pair<std::string, platform::PreferenceValue>> entries;
    for (const auto& entry : PlayerPrefs::Store().Entries()) entries.emplace_back(entry.key, entry.value);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return entries;
}

// Logs in with the remembered e-mail: the screen's auto-login, and everything up to the menu.
void LogInToMenu(AccountWorld& world) {
    // Runs eight frames in all, two of them inside OpenLogin. Failures, title data and player data
    // must be set before the call. Some cases are meant to stop on the login screen, so callers
    // check the scene index afterwards.
    world.RememberPlayer("pilot@example.com");
    world.OpenLogin();
    world.Frames(6);
}

TEST(BackendManagerTest, ExactlyOneManagerSurvivesEveryScene) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    // The address is kept to compare identity later: a manager that was destroyed and built anew
    // could still pass a check of the count alone.
    BackendManager* first = &world.manager();
    world.login()->OnPlayAsGuestButtonClicked();
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    // Going back builds the login scene a second time, which is the moment when a second manager
    // could appear.
    world.menu()->ChangeAccount();
    world.Frames(6);
    EXPECT_EQ(platform::GameObject::FindGameObjectsWithTag(MenuBackend::kTag).size(), 1u);
    EXPECT_EQ(&world.manager(), first);
}

TEST(BackendManagerTest, VersionGate) {
    // A null message marks the version that may enter the menu. For the others, outdatedKey is the
    // raw preference key that must hold the reason for the refusal.
    struct Case {
        const char* version;
        int scene;
        bool logged;
        const char* message;
        const char* outdatedKey;
    };
    const Case cases[] = {
        {"24", kMenu, true, nullptr, nullptr},
        {"25", kLogin, false, "Вышла новая версия игры. Пожалуйста, обновите приложение.", "isOutdatedVersion"},
        {"228666", kLogin, false, "На сервере проводятся технические работы. Пожалуйста, подождите.", "technicalWorks"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        AccountWorld world;
        AccountWorld::SkipChangelog();
        PlayerPrefsSafe::SetBool(keys::IsOutdatedVersion, true);  // a login's success clears it
        world.client->SetTitleData({{"Version", c.version}});
        LogInToMenu(world);
        EXPECT_EQ(world.SceneIndex(), c.scene);
        EXPECT_EQ(world.manager().IsLogged(), c.logged);
        if (c.message != nullptr) {
            EXPECT_TRUE(world.Shown("Canvas/WarningPanel"));
            EXPECT_EQ(world.Text("Canvas/WarningPanel/Window/Message"), c.message);
            EXPECT_EQ(PlayerPrefs::GetString(c.outdatedKey), "T");
            // The status still reports success because the login itself worked. The version is
            // checked after it and only then stops the way to the menu.
            EXPECT_EQ(world.Status(), "Вход произведён успешно!");
        } else {
            EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::IsOutdatedVersion));
        }
    }
}

TEST(BackendManagerTest, ClockCheck) {
    // A positive number puts the backend behind the local clock, a negative one ahead of it.
    struct Case {
        double backendBehindSeconds;
        bool reachable;
        bool staysLogged;
    };
    // The limit lies between 299 and 301 seconds and holds in both directions: with the local
    // clock at 12:00:00, a backend at 11:55:01 is accepted and one at 11:54:59 is not. The last
    // row has no difference at all, yet an unreachable backend must clear the flag too.
    const Case cases[] = {{299, true, true}, {-299, true, true}, {301, true, false}, {-301, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backendBehindSeconds);
        AccountWorld world;
        world.client->SetLoggedIn(true);
        world.client->SetReachable(c.reachable);
        world.OpenLogin();
        // Computed after OpenLogin, whose frames have already advanced the clock.
        const DateTime backend = Clock::Now().AddSeconds(-c.backendBehindSeconds);
        // Replaces the fake's own CheckDate answer, which reads the same clock as the game and so
        // would show no difference.
        world.client->SetFunctionResult("CheckDate", backend.ToIso8601());
        // The check can only be seen to clear the flag, so the flag has to be set beforehand.
        // SetLoggedIn above concerns the client's session and does not do this.
        world.manager().SetLogged(true);
        world.manager().CheckDate();
        world.Frame();
        EXPECT_EQ(world.manager().IsLogged(), c.staysLogged);
        // Compared as text, which drops fractions of a second. In the unreachable row the offset
        // is 0, so the expected text is also the local time.
        EXPECT_EQ(world.manager().LastCheckTime().ToText(), backend.ToText());
    }
}

TEST(BackendManagerTest, NetworkUnusableAtLogin) {
    struct Case {
        const char* lastLoginTime;  // empty: a new device
        bool outdated;
        int scene;
        const char* warning;
    };
    const char* absence = "Вы не были онлайн 10 дней или более. Чтобы зайти, вам нужно подключиться к своему аккаунту.";
    // Counted back from 15.03.2024, nine days of absence still open the menu offline and eleven do
    // not. In the last row nine days would be enough, but the remembered outdated version comes
    // first and blocks the way.
    const Case cases[] = {
        {"06.03.2024 12:00:00", false, kMenu, nullptr},  // 9 days
        {"04.03.2024 12:00:00", false, kLogin, absence},  // 11 days
        {"", false, kLogin, absence},
        {"06.03.2024 12:00:00", true, kLogin, "Вышла новая версия игры. Пожалуйста, обновите приложение."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastLoginTime);
        AccountWorld world;
        AccountWorld::SkipChangelog();
        // An empty string leaves the key unset, as on a device that was never online, which is
        // different from storing an empty date.
        if (*c.lastLoginTime != '\0') PlayerPrefsSafe::SetDate(keys::LastLoginTime, c.lastLoginTime);
        PlayerPrefsSafe::SetBool(keys::IsOutdatedVersion, c.outdated);
        world.client->FailNext(BackendCall::LoginWithDeviceCredential, BackendError::RequestTimeout());
        LogInToMenu(world);
        EXPECT_EQ(world.SceneIndex(), c.scene);
        // Holds for the row that reaches the menu as well: it gets there offline.
        EXPECT_FALSE(world.manager().IsLogged());
        if (c.warning != nullptr) {
            EXPECT_EQ(world.Text("Canvas/WarningPanel/Window/Message"), c.warning);
            EXPECT_EQ(world.Status(), PlayerFacingError::kNetworkText);
        }
    }
}

TEST(BackendManagerTest, OtherLoginErrorsStayOnTheLoginScreenWithTheMessage) {
    AccountWorld world;
    // This error is not about the network, so the offline route to the menu stays closed and the
    // message, already in Russian, is shown unchanged.
    world.client->FailNext(BackendCall::LoginWithDeviceCredential, {"InvalidCredentials", "Неверная почта или пароль"});
    LogInToMenu(world);
    EXPECT_EQ(world.SceneIndex(), kLogin);
    EXPECT_EQ(world.Status(), "Неверная почта или пароль");
    EXPECT_TRUE(world.Shown("Canvas/LoginPanel"));
    EXPECT_FALSE(world.Shown("Canvas/LoadingBg"));
}

TEST(BackendManagerTest, ANewAccountStartsFromTheResetState) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    // Money left on the device before an account without a cloud record logs in. The reset has to
    // bring it to 0 and not let it pass into the new account.
    PlayerPrefsSafe::SetFloat(keys::Money, 500.0f);
    LogInToMenu(world);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 0.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::DorvelQuillamet), "yes");
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::IsRecordingStatistics));
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::LastEmailLogin), "pilot@example.com");
    // Equal to the start time although frames have run: together they last well under a second,
    // and the stored text has whole seconds.
    EXPECT_EQ(PlayerPrefsSafe::GetDate(keys::LastLoginTime), AccountWorld::kStartTime);
    EXPECT_TRUE(world.manager().IsPeriodicSaveRunning());
    EXPECT_GE(world.Updates("Data"), 1) << "the menu sends its state on start";
}

TEST(BackendManagerTest, TheCloudRecordReplacesTheLocalState) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.client->SetLoggedIn(true);
    world.client->SetPlayerData({{"Data", CloudRecordText(1234.0f, "15.03.2024 11:00:00")}});
    // Ends the session used for preparing the record, so that the login below has to open its own.
    world.client->SetLoggedIn(false);
    PlayerPrefsSafe::SetFloat(keys::Money, 5.0f);
    LogInToMenu(world);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 1234.0f);
    // Checked besides the preference, because the menu must have read its values after the record
    // was applied and not before.
    EXPECT_EQ(world.menu()->Money(), 1234.0f);
    // Index 2 is the third entry of {true, false, true} in the record; a true value is stored as
    // "T".
    EXPECT_EQ(PlayerPrefs::GetString("isPlaneBuyed2"), "T");
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::DorvelQuillamet), "quillamet");
}

TEST(BackendManagerTest, AFailedFetchLeavesTheStoreAsItWas) {
    AccountWorld world;
    world.client->SetLoggedIn(true);
    world.OpenLogin();
    PlayerPrefsSafe::SetFloat(keys::Money, 77.0f);
    PlayerPrefsSafe::SetDate(keys::LastDayTasks, "14.03.2024 00:00:00");
    // Taken after the scene has opened and both values are written, so that only what ClearData
    // does can make a difference.
    const auto before = Snapshot();
    world.client->FailNext(BackendCall::GetPlayerData, {"InternalError", "Internal server error"});
    // ClearData fetches the player's data before it resets anything. When the fetch fails, not one
    // key may be added, removed or changed, or the player would lose the local state to a passing
    // fault.
    world.manager().ClearData();
    world.Frames(2);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(world.SceneIndex(), kLogin);
    EXPECT_EQ(world.Status(), PlayerFacingError::kGenericText) << "an English text is never shown";
}

TEST(BackendManagerTest, ErrorsInTheMenu) {
    // The fields loggedAfter and reconnectPanel are compared only in rows that stay in the menu.
    struct Case {
        BackendError error;
        bool loggedBefore;
        bool loggedAfter;
        int scene;
        bool reconnectPanel;
    };
    // Throttling clears the online flag and opens the reconnect panel, but only if the player was
    // online before. A lost session returns to the login screen. Another backend error clears the
    // flag and leaves the menu without a panel. The two throttling texts differ and must be
    // treated alike.
    const Case cases[] = {
        {{"Throttled", "DataUpdateRateExceeded"}, true, false, kMenu, true},
        {{"Throttled", "The client has exceeded the maximum API request rate and is being throttled"}, true, false,
         kMenu, true},
        {{"Throttled", "DataUpdateRateExceeded"}, false, false, kMenu, false},
        {BackendError::NotLoggedIn(), true, true, kLogin, false},
        {{"InternalError", "Internal server error"}, true, false, kMenu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.message);
        AccountWorld world;
        AccountWorld::SkipChangelog();
        world.OpenLogin();
        world.login()->OnPlayAsGuestButtonClicked();
        world.Frames(6);
        ASSERT_EQ(world.SceneIndex(), kMenu);
        // Set after the menu has opened, because the guest login before it sets the flag itself.
        world.manager().SetLogged(c.loggedBefore);
        world.manager().OnError(c.error);
        // The reconnect routine's first pass runs now; a scene change waits for the frame's end.
        world.Frame();
        EXPECT_EQ(world.SceneIndex(), c.scene);
        if (c.scene == kMenu) {
            EXPECT_EQ(world.Shown("Canvas/OnlineLoadingPanel"), c.reconnectPanel);
            EXPECT_EQ(world.manager().IsLogged(), c.loggedAfter);
        }
    }
}

TEST(BackendManagerTest, AnErrorDuringAFlightOnlyClearsTheOnlineFlag) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    world.login()->OnPlayAsGuestButtonClicked();
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    world.menu()->OnPlayButtonClick();
    world.Frames(3);
    ASSERT_EQ(world.SceneIndex(), 2);
    // Has to exist before OnError is called, so that the line written there is captured.
    testing::LogCapture log;
    // In the menu this same error leads back to the login screen. During a flight it may only be
    // logged and clear the flag, so the player is not torn out of the game.
    world.manager().OnError(BackendError::NotLoggedIn());
    world.Frames(2);
    EXPECT_EQ(world.SceneIndex(), 2) << "the flight goes on";
    EXPECT_FALSE(world.manager().IsLogged());
    EXPECT_TRUE(log.Contains("Not logged in"));
}

TEST(BackendManagerTest, AThrottledSaveReconnectsWhenASendSucceeds) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    world.login()->OnPlayAsGuestButtonClicked();
    world.Frames(6);
    // Set once the menu is open, so the sends made on its start do not use up the failure; it
    // meets the save requested on the next line.
    world.client->FailNext(BackendCall::UpdatePlayerData, {"Throttled", "DataUpdateRateExceeded"});
    world.menu()->SaveOnlineData();
    world.Frame();
    EXPECT_TRUE(world.Shown("Canvas/OnlineLoadingPanel"));
    // Fifty frames of 0.1 s. The failure was good for one call, so a repeated send within this
    // time succeeds, which restores the flag and closes the panel.
    world.Run(5.0);
    EXPECT_TRUE(world.manager().IsLogged());
    EXPECT_FALSE(world.Shown("Canvas/OnlineLoadingPanel"));
}

TEST(BackendManagerTest, SaveChoice) {
    // The field offered tells whether the player is asked to choose; otherwise the cloud record is
    // taken without a question.
    struct Case {
        const char* name;
        const char* lastOfflineSave;
        bool anotherAccount;
        bool offered;
    };
    // The cloud record was saved at 11:00; now is 12:00.
    const Case cases[] = {
        {"five minutes newer", "15.03.2024 11:05:00", false, true},
        {"thirty seconds newer", "15.03.2024 11:00:30", false, false},
        {"in the future", "15.03.2024 12:01:30", false, false},
        {"after an account change", "01.01.2000 00:00:00", false, false},
        {"another account's", "15.03.2024 11:05:00", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountWorld world;
        AccountWorld::SkipChangelog();
        world.client->SetPlayerData({{"Data", CloudRecordText(1234.0f, "15.03.2024 11:00:00")}});
        PlayerPrefsSafe::SetFloat(keys::Money, 99.0f);
        PlayerPrefsSafe::SetDate(keys::LastOfflineSave, c.lastOfflineSave);
        // Names the account the local state belongs to. In the last row it differs from the one
        // logging in, so a local save five minutes newer is still not offered.
        PlayerPrefsSafe::SetString(keys::LastEmailLogin, c.anotherAccount ? "other@example.com" : "pilot@example.com");
        LogInToMenu(world);
        if (c.offered) {
            ASSERT_EQ(world.SceneIndex(), kLogin);
            ASSERT_TRUE(world.Shown("Canvas/ChangeSavePanel"));
            EXPECT_EQ(world.Text("Canvas/ChangeSavePanel/Window/OnlineSaveText"),
                      "Ваши данные были сохранены на сервере 15.03.2024 11:00:00\nХотите ли вы использовать это сохранение?");
            EXPECT_EQ(world.Text("Canvas/ChangeSavePanel/Window/OfflineSaveText"),
                      "Ваши данные были сохранены локально 15.03.2024 11:05:00\nХотите ли вы использовать это сохранение?");
            // The time of the cloud record is already stored while the question is open, before
            // the player has chosen either state.
            EXPECT_EQ(PlayerPrefsSafe::GetDate(keys::LastSaveTime), "15.03.2024 11:00:00");
        } else {
            EXPECT_EQ(world.SceneIndex(), kMenu);
            // The local 99 gives way to the record's 1234 although nobody was asked.
            EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 1234.0f);
        }
    }
}

TEST(BackendManagerTest, TheLocalSaveKeepsTheStateAndStartsThePeriodicSave) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.client->SetPlayerData({{"Data", CloudRecordText(1234.0f, "15.03.2024 11:00:00")}});
    PlayerPrefsSafe::SetFloat(keys::Money, 99.0f);
    PlayerPrefsSafe::SetDate(keys::LastOfflineSave, "15.03.2024 11:05:00");
    PlayerPrefsSafe::SetString(keys::LastEmailLogin, "pilot@example.com");
    LogInToMenu(world);
    ASSERT_TRUE(world.Press("Canvas/ChangeSavePanel/Window/OfflineSaveButton"));
    world.Frames(3);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    // The cloud record held 1234, so 99 shows that the local state was kept.
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 99.0f);
    EXPECT_TRUE(world.manager().IsPeriodicSaveRunning());
    world.manager().StartPeriodicSave();  // a second start does nothing
    // An idle player stays logged in: the 13-second saves keep the connection watch fed.
    world.Run(75.0);
    EXPECT_EQ(world.SceneIndex(), kMenu);
    EXPECT_TRUE(world.manager().IsLogged());
    // One periodic save every 13 seconds gives 5 in 75 seconds, at about 13, 26, 39, 52 and 65,
    // besides what the menu sends on its start. Two running side by side would give at least 10,
    // which the upper bound of 8 rules out.
    EXPECT_GE(world.Updates("Data"), 5);
    EXPECT_LE(world.Updates("Data"), 8) << "one periodic save, not two";
}

TEST(BackendManagerTest, TheCloudButtonTakesTheCloudRecord) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.client->SetPlayerData({{"Data", CloudRecordText(1234.0f, "15.03.2024 11:00:00")}});
    // Five minutes newer than the record and from the same account, the two conditions that make
    // the choice panel appear.
    PlayerPrefsSafe::SetDate(keys::LastOfflineSave, "15.03.2024 11:05:00");
    PlayerPrefsSafe::SetString(keys::LastEmailLogin, "pilot@example.com");
    LogInToMenu(world);
    ASSERT_TRUE(world.Press("Canvas/ChangeSavePanel/Window/OnlineSaveButton"));
    world.Frames(3);
    EXPECT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 1234.0f);
}

TEST(BackendManagerTest, Backups) {
    // The key holds the date of the last backup of one kind, ageDays says how long ago that was,
    // and entry is the name under which the backup is sent.
    struct Case {
        const char* key;
        double ageDays;
        const char* entry;
        bool sent;
    };
    // The ages lie just below and exactly on the limits of 1, 2 and 30 days, with one row on the
    // limit of 10. Reaching the limit is enough: 23 hours send nothing, 1.0 days send the backup.
    const Case cases[] = {
        {"backup0", 23.0 / 24.0, "YesterdayData", false},
        {"backup0", 1.0, "YesterdayData", true},
        {"backup1", 1.9, "BeforeYesterdayData", false},
        {"backup1", 2.0, "BeforeYesterdayData", true},
        {"backup2", 10.0, "10DaysAgoData", true},
        {"backup3", 29.9, "30DaysAgoData", false},
        {"backup3", 30.0, "30DaysAgoData", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.ageDays));
        AccountWorld world;
        AccountWorld::SkipChangelog();
        world.OpenLogin();
        world.login()->OnPlayAsGuestButtonClicked();
        world.Frames(6);
        ASSERT_EQ(world.SceneIndex(), kMenu);
        const std::string now = Clock::Now().ToText();
        // All four dates are first set to now, so that none is due; the row's own date is then
        // moved back. Otherwise another backup could be sent as well and blur the counts.
        for (const char* key : {"backup0", "backup1", "backup2", "backup3"}) PlayerPrefs::SetString(key, now);
        const std::string dated = Clock::Now().AddDays(-c.ageDays).ToText();
        PlayerPrefs::SetString(c.key, dated);
        // Drops the calls made during the login and the menu's start, so only those of SaveBackups
        // are counted.
        world.client->ClearCalls();
        world.manager().SaveBackups();
        world.Frame();
        EXPECT_EQ(world.Updates(c.entry), c.sent ? 1 : 0);
        // The sum over all four entries shows that no other backup went out along with the
        // expected one.
        EXPECT_EQ(world.Updates("YesterdayData") + world.Updates("BeforeYesterdayData") + world.Updates("10DaysAgoData") +
                      world.Updates("30DaysAgoData"),
                  c.sent ? 1 : 0);
        // SaveBackups writes the date before Frame advances the clock by 1/60 s, so that frame is
        // taken off again. A backup that was not due must keep its old date, or the wait would
        // start over.
        EXPECT_EQ(PlayerPrefs::GetString(c.key), c.sent ? Clock::Now().AddSeconds(-AccountWorld::kFrame).ToText() : dated);
        if (c.sent) {
            const auto stored = world.client->StoredPlayerData().at(c.entry).value;
            // The new date has to be written before the record is built. In the other order, the
            // stored backup would carry the previous date.
            EXPECT_EQ(DataJson::FromJson(stored)->backupYesterday, PlayerPrefs::GetString("backup0"))
                << "the backup carries its own new date";
        }
    }
}

TEST(BackendManagerTest, FirstBackupCheckDatesEveryBackupAndSendsNone) {
    AccountWorld world;
    world.client->SetLoggedIn(true);
    world.OpenLogin();
    world.manager().SetLogged(true);
    // This store has no backup dates yet. A missing date starts the wait at the current time and
    // does not count as overdue.
    world.manager().SaveBackups();
    world.Frame();
    for (const char* key : {"backup0", "backup1", "backup2", "backup3"}) {
        EXPECT_EQ(PlayerPrefs::GetString(key), AccountWorld::kStartTime + std::string()) << key;
    }
    EXPECT_EQ(world.client->CallCount(BackendCall::UpdatePlayerData), 0);
}

TEST(BackendManagerTest, SavesNeedTheMenu) {
    AccountWorld world;
    world.client->SetLoggedIn(true);
    world.OpenLogin();
    // The client has a session, yet a save asked for from the login scene must not reach the
    // backend.
    world.manager().SaveData("Data");
    world.Frame();
    EXPECT_EQ(world.client->CallCount(BackendCall::UpdatePlayerData), 0);
}

TEST(BackendManagerTest, RegistrationKeepsItsOwnValuesThroughBothResets) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    world.Type("Canvas/LoginPanel/EmailInput", "new@example.com");
    world.Type("Canvas/LoginPanel/PasswordInput", "secret123");
    ASSERT_TRUE(world.Press("Canvas/LoginPanel/RegisterButton"));
    // More frames than an ordinary login takes, because registration is followed by a login with a
    // reset of its own and the menu opens twice.
    world.Frames(30);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(world.client->CallCount(BackendCall::GetPlayerData), 3)
        << "the registration's fetch, the login's time fetch and its reset's fetch: the menu opened twice";
    // A plain reset writes 01.01.2000 here, as the end of this test shows. The start time
    // therefore proves that neither reset overwrote the registration's value.
    EXPECT_EQ(PlayerPrefsSafe::GetDate(keys::PlayerRegisterDate), AccountWorld::kStartTime);
    // 439 whole days from 01.01.2023 to 15.03.2024: 439 / 365 + 1.
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::NumberOfNewYear), 2);
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::LastEmailLogin), "new@example.com");
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::LastPlayerEmail), "new@example.com");
    // After a logout a reset writes the reset values again.
    world.manager().Logout();
    // Logout ended the client's session, and the fetch inside ClearData needs one. The empty
    // player data on the next line makes the account look new, so the reset values are written.
    world.client->SetLoggedIn(true);
    world.client->SetPlayerData({});
    world.manager().ClearData();
    world.Frames(2);
    EXPECT_EQ(PlayerPrefsSafe::GetDate(keys::PlayerRegisterDate), "01.01.2000 00:00:00");
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::NumberOfNewYear), 0);
}

TEST(BackendManagerTest, WithoutASessionThePeriodicSaveSendsNothing) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    // This successful login also stores the time of the last login, which later allows the menu
    // offline.
    LogInToMenu(world);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    // «Подключиться» while the backend is down: the session ends and the new login fails.
    world.client->FailAlways(BackendCall::LoginWithDeviceCredential, BackendError::CannotResolveHost());
    world.manager().SetLogged(false);
    world.menu()->ChangeAccount();
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu) << "offline within ten days";
    world.client->ClearCalls();
    // Long enough for two of the 13-second saves, so an attempt without a session would show up in
    // the count.
    world.Run(30.0);
    EXPECT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(world.client->CallCount(BackendCall::UpdatePlayerData), 0);
    EXPECT_EQ(world.Text("Canvas/TopBar/AccountButton/Text"), "Подключиться");
}

TEST(BackendManagerTest, AnUnreadableRecordIsKeptApart) {
    // The local state may stay only if it belongs to the account logging in; otherwise it is
    // reset, since the record cannot supply values.
    struct Case {
        const char* lastEmailLogin;
        bool keepsLocalState;
    };
    for (const Case& c : {Case{"pilot@example.com", true}, Case{"someone@example.com", false}}) {
        SCOPED_TRACE(c.lastEmailLogin);
        AccountWorld world;
        AccountWorld::SkipChangelog();
        // Well-formed JSON, but the money is a text where a number is expected, so the record
        // cannot be read as Data.
        world.client->SetPlayerData({{"Data", "{\"money\":\"lots\"}"}});
        PlayerPrefsSafe::SetString(keys::LastEmailLogin, c.lastEmailLogin);
        PlayerPrefsSafe::SetFloat(keys::Money, 42.0f);
        // Meets the first send after the login, the attempt to store the unreadable text apart.
        world.client->FailNext(BackendCall::UpdatePlayerData, {"InternalError", "Internal server error"});
        LogInToMenu(world);
        ASSERT_EQ(world.SceneIndex(), kMenu);
        EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), c.keepsLocalState ? 42.0f : 0.0f);
        EXPECT_TRUE(world.manager().IsPeriodicSaveRunning());
        // The first attempt failed: "Data" waits until the unreadable text is stored apart.
        EXPECT_EQ(world.client->StoredPlayerData().at("Data").value, "{\"money\":\"lots\"}");
        // Just over one 13-second interval: the next save repeats the failed step and stores the
        // unreadable text under its own name.
        world.Run(14.0);
        EXPECT_EQ(world.client->StoredPlayerData().at("DataUnreadable").value, "{\"money\":\"lots\"}");
        // Only after that may a further save replace "Data". Sent earlier, it would destroy the
        // single copy of the unreadable record.
        world.Run(14.0);
        const std::optional<Data> sent = DataJson::FromJson(world.client->StoredPlayerData().at("Data").value);
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(sent->money, c.keepsLocalState ? 42.0f : 0.0f);
    }
}

TEST(BackendManagerTest, AGuestLoginMarksTheStateAsTheGuests) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.RememberPlayer("pilot@example.com");
    // Has to follow RememberPlayer, which sets this entry to the pilot's e-mail. The guest named
    // here decides the automatic login, even though a pilot's credential is stored.
    PlayerPrefsSafe::SetString(keys::LastPlayerEmail, "guest");
    world.OpenLogin();  // auto-login as the guest
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::LastEmailLogin), "guest");
    // Playing as the guest must not erase the remembered account.
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::PlayerEmail), "pilot@example.com");
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithCustomId), 1);
}

TEST(BackendManagerTest, LogoutEndsOnlyTheSession) {
    AccountWorld world;
    LogInToMenu(world);
    ASSERT_TRUE(world.manager().IsLogged());
    // The manager's Logout is narrower than ChangeAccount while online: the client's session ends,
    // but the online flag, the e-mail and the device credential stay.
    world.manager().Logout();
    EXPECT_FALSE(world.client->IsLoggedIn());
    EXPECT_TRUE(world.manager().IsLogged());
    EXPECT_EQ(PlayerPrefsSafe::GetString(keys::PlayerEmail), "pilot@example.com");
    EXPECT_EQ(world.credentials->Load(AccountCredentials::kDeviceCredential), world.client->LastIssuedDeviceCredential());
}

TEST(BackendManagerTest, AccountChangeWaitsOnTheLoginScreenWithTheFieldsFilled) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    LogInToMenu(world);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    // The online flag is left set here, unlike in the tests that reconnect, so the login screen
    // opens and waits for the player.
    world.menu()->ChangeAccount();
    world.Frames(8);
    EXPECT_EQ(world.SceneIndex(), kLogin);
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::AccountChangePending)) << "settled by the next login";
    EXPECT_EQ(world.At("Canvas/LoginPanel/EmailInput")->GetComponent<platform::TextInput>()->text(), "pilot@example.com");
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithDeviceCredential), 1) << "still flagged online: no automatic login";
}

TEST(BackendManagerTest, ASilentMinuteLogsOutAndLogsInAgain) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    LogInToMenu(world);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    world.client->HoldAnswers(true);  // saves go out, nothing comes back
    // 605 frames of 0.1 s, a little over a minute in which saves get no answer. The connection
    // watch must then clear the flag and return to the login screen.
    world.Run(60.5);
    EXPECT_EQ(world.SceneIndex(), kLogin);
    EXPECT_FALSE(world.manager().IsLogged());
    world.client->HoldAnswers(false);
    // Holding is switched off first, so that calls made after the release are answered in the
    // usual way and the new login can finish.
    world.client->ReleaseAllAnswers();
    world.Frames(10);
    EXPECT_EQ(world.SceneIndex(), kMenu) << "the remembered account logs in again";
    EXPECT_EQ(world.client->CallCount(BackendCall::LoginWithDeviceCredential), 2);
}

TEST(BackendManagerTest, MaintenanceOpeningsAtTheNextLoggedInMenu) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    world.client->SetTitleData({{"Version", "228666"}});
    LogInToMenu(world);
    ASSERT_TRUE(world.Press("Canvas/WarningPanel/Window/WarningButton"));
    world.Frames(3);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    EXPECT_FALSE(world.manager().IsLogged());
    // The notice was closed and this menu is offline, so nothing is granted yet; the stored flag
    // below keeps the claim for later.
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::RecievedReward[3]), 0);
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::TechnicalWorks));
    // Changed before reconnecting, so that the next login passes the version gate.
    world.client->SetTitleData({{"Version", "24"}});
    world.menu()->ChangeAccount();
    world.Frames(10);
    ASSERT_EQ(world.SceneIndex(), kMenu);
    ASSERT_TRUE(world.manager().IsLogged());
    // The first menu opened while logged in sets the reward and clears the flag together, so a
    // later opening does not find the claim again.
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::RecievedReward[3]), 3);
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::TechnicalWorks));
}

}  // namespace
}  // namespace propwash::test
