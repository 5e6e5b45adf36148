// The clock check holds: while the last check found the device clock too far from the backend's, a
// save's answer does not bring the game back online and the 13-second timer only checks the clock.
#include <gtest/gtest.h>

#include "tests/game/account/AccountTestSupport.h"

namespace propwash::test {
namespace {

using platform::BackendCall;
using platform::Clock;

constexpr const char* kAccountText = "Canvas/TopBar/AccountButton/Text";

// The backend's clock that far behind the device's, fixed from now on.
void BackendClockBehind(AccountWorld& world, double seconds) {
    world.client->SetFunctionResult("CheckDate", Clock::Now().AddSeconds(-seconds).ToIso8601());
}

int DataSends(AccountWorld& world) {
    int sends = 0;
    for (const auto& call : world.client->CallsOf(BackendCall::UpdatePlayerData)) sends += call.data.count("Data");
    return sends;
}

TEST(ClockCheckTest, AClockAnHourAheadKeepsTheMenuOfflineUntilACheckPasses) {
    AccountWorld world;
    AccountWorld::SkipChangelog();
    BackendClockBehind(world, 3600.0);
    world.RememberPlayer("pilot@example.com");
    world.OpenLogin();
    world.Frames(6);
    ASSERT_EQ(world.SceneIndex(), 1);
    world.Run(30.0);
    EXPECT_FALSE(world.manager().IsLogged());
    EXPECT_TRUE(world.manager().ClockCheckFailed());
    EXPECT_EQ(world.Text(kAccountText), "Подключиться");
    EXPECT_EQ(DataSends(world), 0) << "no record goes out while the clock is off";
    EXPECT_GE(world.client->CallCount(BackendCall::ExecuteFunction), 3) << "the timer keeps checking the clock";

    // A save answered now (the reconnect panel's, say) leaves the game offline.
    world.manager().SaveData("Data");
    world.Frames(2);
    EXPECT_FALSE(world.manager().IsLogged());

    // The clock is put right: one tick's check passes, the next tick's save brings the menu online.
    BackendClockBehind(world, 0.0);
    world.Run(27.0);
    EXPECT_FALSE(world.manager().ClockCheckFailed());
    EXPECT_TRUE(world.manager().IsLogged());
    EXPECT_EQ(world.Text(kAccountText), "Сменить аккаунт");
}

}  // namespace
}  // namespace propwash::test
