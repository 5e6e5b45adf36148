#include "game/account/ConnectionWatch.h"

#include <gtest/gtest.h>

namespace propwash {
namespace {

// The connection counts as lost a whole minute after the last answer, and only for a logged-in player.
TEST(ConnectionWatchTest, LostAtAMinuteOfSilenceWhileLoggedIn) {
    const DateTime answer = DateTime::ParseText("15.03.2024 12:00:00");
    ConnectionWatch watch;
    watch.Answered(answer);
    struct Case {
        double secondsLater;
        bool isLogged;
        bool lost;
    };
    for (const Case& c : {Case{59.999, true, false}, Case{60.0, true, true}, Case{3600.0, false, false},
                          Case{-120.0, true, false}}) {
        EXPECT_EQ(watch.Lost(answer.AddSeconds(c.secondsLater), c.isLogged), c.lost)
            << c.secondsLater << " s later, logged " << c.isLogged;
    }
    // A new answer starts the minute again.
    watch.Answered(answer.AddSeconds(50.0));
    EXPECT_FALSE(watch.Lost(answer.AddSeconds(109.999), true));
    EXPECT_TRUE(watch.Lost(answer.AddSeconds(110.0), true));
}

}  // namespace
}  // namespace propwash
