// A flight's end is a cloud save: logged in, the result panel's frame sends the record built from the
// store once; a failed send goes again every 5 s while the panel shows, and stops with the menu.
#include <gtest/gtest.h>

#include "game/flight/GameManager.h"
#include "game/save/DataJson.h"
#include "tests/game/account/AccountTestSupport.h"

namespace propwash::test {
namespace {

using platform::BackendCall;

int DataSends(AccountWorld& world) {
    int sends = 0;
    for (const auto& call : world.client->CallsOf(BackendCall::UpdatePlayerData)) sends += call.data.count("Data");
    return sends;
}

// A guest in the menu, then a flight that ends at once; `failures` sends fail from the flight on.
// `before` is the number of "Data" sends before the end.
void FlyToTheResultPanel(AccountWorld& world, int failures, int& before) {
    AccountWorld::SkipChangelog();
    world.OpenLogin();
    world.login()->OnPlayAsGuestButtonClicked();
    world.Frames(8);
    ASSERT_EQ(world.SceneIndex(), 1);
    world.menu()->OnPlayButtonClick();
    world.Frames(3);
    ASSERT_EQ(world.SceneIndex(), 2);
    platform::GameObject* object = world.scene().Find("GameManager");
    ASSERT_NE(object, nullptr);
    for (int i = 0; i < failures; ++i) {
        world.client->FailNext(BackendCall::UpdatePlayerData, platform::BackendError{"", "Failed to receive data"});
    }
    before = DataSends(world);
    object->GetComponent<GameManager>()->TheEndGame();
}

TEST(FlightResultSaveTest, TheResultGoesOutOnceAndAFailedSendAgainWhileThePanelShows) {
    struct Case {
        const char* what;
        int failures;
    };
    for (const Case c : {Case{"answered", 0}, Case{"failed twice", 2}}) {
        SCOPED_TRACE(c.what);
        AccountWorld world;
        int before = 0;
        FlyToTheResultPanel(world, c.failures, before);
        const int atEnd = DataSends(world);
        ASSERT_EQ(atEnd, before + 1) << "the result went out at the end";
        world.Frame();
        EXPECT_EQ(DataSends(world), atEnd) << "sent once, in the result panel's frame";
        const auto sent = world.client->CallsOf(BackendCall::UpdatePlayerData).back().data.at("Data");
        EXPECT_FLOAT_EQ(DataJson::FromJson(sent)->money, PlayerPrefsSafe::GetFloat(keys::Money));
        EXPECT_FLOAT_EQ(DataJson::FromJson(sent)->totalGamesPlayer, 1.0f) << "the flight's statistics are in it";
        world.Run(4.9);
        EXPECT_EQ(DataSends(world), atEnd);
        world.Run(0.2 + 5.0 * c.failures);
        EXPECT_EQ(DataSends(world), atEnd + c.failures) << "each failed send went once more";
        world.Run(30.0);
        EXPECT_EQ(DataSends(world), atEnd + c.failures) << "nothing more while the panel shows";
    }
}

}  // namespace
}  // namespace propwash::test
