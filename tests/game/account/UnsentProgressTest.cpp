// A login back into the player this device last saved for, with progress that no acknowledged save
// carried: kept and sent when the cloud holds this device's own record, the save-choice panel when
// anything else happened to the cloud; another player, or nothing unsent, resets as before.
#include <gtest/gtest.h>

#include <functional>

#include "game/save/DataJson.h"
#include "tests/game/account/AccountTestSupport.h"

namespace propwash::test {
namespace {

using platform::BackendCall;
using platform::Clock;

constexpr int kMenu = 1;
constexpr int kLogin = 0;
constexpr const char* kChoicePanel = "Canvas/ChangeSavePanel";

// A record as another device (or an operator's restore) would have left it.
std::string OtherRecord(float games) {
    Data data;
    data.totalGamesPlayer = games;
    data.isPlaneBuyed = {true};
    data.lastSaveTime = "15.03.2024 11:00:00";
    return DataJson::ToJson(data);
}

// A guest who played online here: in the menu, the start's save acknowledged.
void GuestInMenu(AccountWorld& world) {
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    world.login()->OnPlayAsGuestButtonClicked();
    world.Frames(8);
    ASSERT_EQ(world.SceneIndex(), kMenu);
}

// «Сменить аккаунт» and the guest button again, up to the menu or the panel; `meanwhile` runs on
// the login screen before the button.
void BackAsGuest(AccountWorld& world, const std::function<void()>& meanwhile = {}) {
    world.menu()->ChangeAccount();
    world.Frames(4);
    ASSERT_EQ(world.SceneIndex(), kLogin);
    if (meanwhile) meanwhile();
    world.login()->OnPlayAsGuestButtonClicked();
    world.Frames(8);
}

// Flights with the connection lost: the menu is offline, and the store holds progress no save carried.
void PlayOffline(AccountWorld& world, float games) {
    world.manager().SetLogged(false);
    PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, games);
    world.Frame();
}

float CloudGames(AccountWorld& world) {
    const auto& data = world.client->StoredPlayerData();
    const auto entry = data.find("Data");
    if (entry == data.end()) return -1.0f;
    return DataJson::FromJson(entry->second.value).value_or(Data{}).totalGamesPlayer;
}

TEST(UnsentProgressTest, TheSamePlayerKeepsOfflineProgressWhenTheCloudHoldsThisDevicesRecord) {
    AccountWorld world;
    GuestInMenu(world);
    PlayOffline(world, 2.0f);
    BackAsGuest(world);
    EXPECT_EQ(world.SceneIndex(), kMenu) << "no choice: the cloud holds this device's older state";
    EXPECT_FALSE(world.Shown(kChoicePanel));
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::TotalGamesPlayer), 2.0f);
    EXPECT_FLOAT_EQ(CloudGames(world), 2.0f) << "the kept state is sent";
}

// Several saves on their way when the game went (an opening sends more than one): the cloud may hold
// any of them, not only the last, and each is this device's own state.
TEST(UnsentProgressTest, TheCloudHoldingAnyUnansweredSendOfThisDeviceIsNoConflict) {
    for (const std::size_t landed : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
        SCOPED_TRACE(landed);
        AccountWorld world;
        GuestInMenu(world);
        world.client->HoldAnswers(true);
        world.client->ClearCalls();
        for (const float games : {3.0f, 4.0f, 5.0f}) {
            PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, games);
            world.menu()->SaveData("Data");
        }
        const auto sends = world.client->CallsOf(BackendCall::UpdatePlayerData);
        ASSERT_EQ(sends.size(), 3u);
        // The game is gone with no answer seen; the cloud holds the send that landed.
        BackAsGuest(world, [&] {
            world.client->HoldAnswers(false);
            world.client->SetPlayerData({{"Data", sends[landed].data.at("Data")}});
        });
        EXPECT_EQ(world.SceneIndex(), kMenu);
        EXPECT_FALSE(world.Shown(kChoicePanel));
        EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::TotalGamesPlayer), 5.0f);
        EXPECT_FLOAT_EQ(CloudGames(world), 5.0f) << "the kept state is sent";
    }
}

TEST(UnsentProgressTest, ACloudChangedElsewhereBringsTheChoiceNeverASilentUpload) {
    struct Case {
        const char* what;
        double deviceClockAhead;  // seconds; the rule reads no clock
    };
    for (const Case c : {Case{"another device played", 0.0}, Case{"an hour ahead", 3600.0}}) {
        SCOPED_TRACE(c.what);
        AccountWorld world;
        GuestInMenu(world);
        PlayOffline(world, 5.0f);
        world.client->SetPlayerData({{"Data", OtherRecord(9.0f)}});
        Clock::Advance(c.deviceClockAhead);
        world.client->SetFunctionResult("CheckDate", Clock::Now().ToIso8601());
        const int updates = world.client->CallCount(BackendCall::UpdatePlayerData);
        BackAsGuest(world);
        EXPECT_EQ(world.SceneIndex(), kLogin);
        EXPECT_TRUE(world.Shown(kChoicePanel));
        EXPECT_EQ(world.client->CallCount(BackendCall::UpdatePlayerData), updates) << "nothing uploaded";
        EXPECT_FLOAT_EQ(CloudGames(world), 9.0f);
        EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::TotalGamesPlayer), 5.0f);
    }
}

TEST(UnsentProgressTest, AnotherPlayerOrNothingUnsentGoesThroughTheReset) {
    struct Case {
        const char* what;
        bool otherPlayer;
        bool unsent;
    };
    for (const Case c : {Case{"another player", true, true}, Case{"nothing unsent", false, false}}) {
        SCOPED_TRACE(c.what);
        AccountWorld world;
        GuestInMenu(world);
        // Unsent: flights offline, so «Подключиться» sends nothing. Nothing unsent: «Сменить
        // аккаунт» online sends the state, and then another device plays.
        if (c.unsent) PlayOffline(world, 5.0f);
        BackAsGuest(world, [&] {
            // The device last saved for someone else (the fake backend has one player id).
            if (c.otherPlayer) PlayerPrefsSafe::SetString(keys::SyncedPlayerId, "someone-else");
            world.client->SetPlayerData({{"Data", OtherRecord(9.0f)}});
        });
        EXPECT_EQ(world.SceneIndex(), kMenu);
        // (The login's mark of the local save as long past is pinned in TheAccountChangeIsSettledByTheNextLogin:
        // here the menu's own saves date it from now again.)
        EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::TotalGamesPlayer), 9.0f) << "the cloud's record applied";
    }
}

TEST(UnsentProgressTest, TheAccountChangeIsSettledByTheNextLogin) {
    struct Case {
        const char* what;
        const char* syncedPlayer;
        bool longPast;
    };
    for (const Case c : {Case{"the same player", "fake-player", false}, Case{"another player", "someone-else", true}}) {
        SCOPED_TRACE(c.what);
        AccountWorld world;
        AccountWorld::SkipChangelog();
        PlayerPrefsSafe::SetBool(keys::AccountChangePending, true);
        PlayerPrefsSafe::SetString(keys::SyncedPlayerId, c.syncedPlayer);
        PlayerPrefsSafe::SetDate(keys::LastOfflineSave, "15.03.2024 11:59:00");
        world.client->FailAlways(BackendCall::GetTitleData, platform::BackendError{"Some error", "Some error"});
        world.OpenLogin();
        world.login()->OnPlayAsGuestButtonClicked();
        world.Frames(3);
        EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::AccountChangePending));
        EXPECT_EQ(PlayerPrefsSafe::GetDate(keys::LastOfflineSave) == SavedKeys::LongPastText, c.longPast);
    }
}

}  // namespace
}  // namespace propwash::test
