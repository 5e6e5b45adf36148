#include <gtest/gtest.h>

#include "server/core/ServiceError.h"
#include "tests/server/ServiceTestBed.h"

namespace propwash::server {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using testing::ServiceTestBed;

const std::string kThrottled = "The client has exceeded the maximum API request rate and is being throttled";

// Plays the backend traffic of one game client against the service, as the game makes it: every
// save is a clock check followed by an update of one entry. Records the first refusal.
class GameTraffic {
public:
    GameTraffic(ServiceTestBed& bed, std::string token) : _bed(bed), _token(std::move(token)) {}

    void Save(const std::string& entry = "Data") {
        Note(_bed.Service().ExecuteFunction(_token, "CheckDate").error);
        Note(_bed.Service().UpdatePlayerData(_token, {{entry, _record}}).error);
    }
    void LoginSequence() {
        Note(_bed.Service().GetTitleData(_token).error);
        Note(_bed.Service().ExecuteFunction(_token, "CheckDate").error);
        Note(_bed.Service().GetPlayerData(_token).error);  // type "time"
        Note(_bed.Service().GetPlayerData(_token).error);  // type "all" after the reset
        for (const char* backup : {"YesterdayData", "BeforeYesterdayData", "10DaysAgoData", "30DaysAgoData"}) {
            Save(backup);
        }
        Save();  // the menu's start
    }
    void Wait(std::chrono::milliseconds pause) { _bed.Clock().Advance(pause); }

    const std::optional<ServiceError>& FirstRefusal() const { return _firstRefusal; }

private:
    void Note(const std::optional<ServiceError>& error) {
        if (error && !_firstRefusal) _firstRefusal = error;
    }

    ServiceTestBed& _bed;
    std::string _token;
    std::string _record = std::string(10 * 1024, 'r');
    std::optional<ServiceError> _firstRefusal;
};

TEST(RateLimitsTest, TenMinutesOfBusyPlayMeetNoLimit) {
    ServiceTestBed bed;
    GameTraffic game(bed, bed.RegisterPlayer("busy@mail.ru"));
    game.LoginSequence();

    // Ten minutes in the menu with a save every 13 s; between them the player clicks through the
    // menu once a second, and every 20 s closes a panel (five saves in one frame) and opens a
    // hangar (a clock check before the opening).
    int sincePeriodic = 0;
    for (int second = 1; second <= 600; ++second) {
        game.Wait(milliseconds(1000));
        game.Save();
        if (++sincePeriodic == 13) {
            game.Save();
            sincePeriodic = 0;
        }
        if (second % 20 == 0) {
            for (int i = 0; i < 5; ++i) game.Save();
        }
    }
    EXPECT_FALSE(game.FirstRefusal().has_value()) << game.FirstRefusal()->message;
}

TEST(RateLimitsTest, ReconnectRetriesEveryTwoSecondsMeetNoLimit) {
    ServiceTestBed bed;
    GameTraffic game(bed, bed.RegisterPlayer("retry@mail.ru"));
    game.LoginSequence();
    // A burst of menu clicks (three a second for 10 s), then five minutes of the reconnect routine
    // re-sending every 2 s while the 13-second save keeps running.
    for (int tick = 0; tick < 30; ++tick) {
        game.Wait(milliseconds(333));
        game.Save();
    }
    for (int second = 2; second <= 300; second += 2) {
        game.Wait(milliseconds(2000));
        game.Save();
        if (second % 13 < 2) game.Save();
    }
    EXPECT_FALSE(game.FirstRefusal().has_value()) << game.FirstRefusal()->message;
}

TEST(RateLimitsTest, AFloodOfUpdatesIsRefusedWithTheUpdateRateText) {
    ServiceTestBed bed;
    const std::string token = bed.RegisterPlayer("flood@mail.ru");
    int accepted = 0;
    std::optional<ServiceError> refusal;
    for (int i = 0; i < 100 && !refusal; ++i) {
        Outcome<Unit> outcome = bed.Service().UpdatePlayerData(token, {{"Data", "x"}});
        if (outcome.ok()) ++accepted;
        else refusal = outcome.error;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(accepted, 30);
    EXPECT_EQ(refusal->code, "DataUpdateRateExceeded");
    EXPECT_EQ(refusal->message, "DataUpdateRateExceeded");
    // Other calls go on; updates return at two a second.
    EXPECT_TRUE(bed.Service().GetPlayerData(token).ok());
    bed.Clock().Advance(milliseconds(500));
    EXPECT_TRUE(bed.Service().UpdatePlayerData(token, {{"Data", "x"}}).ok());
    EXPECT_FALSE(bed.Service().UpdatePlayerData(token, {{"Data", "x"}}).ok());
}

TEST(RateLimitsTest, AFloodOfClockChecksIsThrottledPerPlayer) {
    ServiceTestBed bed;
    const std::string flooder = bed.RegisterPlayer("clock@mail.ru");
    const std::string neighbour = bed.RegisterPlayer("calm@mail.ru");
    int accepted = 0;
    std::optional<ServiceError> refusal;
    for (int i = 0; i < 500 && !refusal; ++i) {
        Outcome<nlohmann::json> outcome = bed.Service().ExecuteFunction(flooder, "CheckDate");
        if (outcome.ok()) ++accepted;
        else refusal = outcome.error;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(accepted, 119);  // the burst of 120, less the registration's own call
    EXPECT_EQ(refusal->code, "APIRequestRateExceeded");
    EXPECT_EQ(refusal->message, kThrottled);
    // Every kind of call counts, and logging in again does not reset the count.
    EXPECT_EQ(bed.Service().GetTitleData(flooder).error->message, kThrottled);
    EXPECT_EQ(bed.Service().UpdatePlayerData(flooder, {{"Data", "x"}}).error->message, kThrottled);
    Outcome<SessionInfo> relogin = bed.Service().LoginWithEmail({"10.0.0.1"}, "clock@mail.ru", "пароль123");
    ASSERT_FALSE(relogin.ok());
    EXPECT_EQ(relogin.error->message, kThrottled);
    EXPECT_TRUE(bed.Service().ExecuteFunction(neighbour, "CheckDate").ok());
    // Five calls a second come back.
    bed.Clock().Advance(seconds(1));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(bed.Service().ExecuteFunction(flooder, "CheckDate").ok()) << i;
    EXPECT_FALSE(bed.Service().ExecuteFunction(flooder, "CheckDate").ok());
    // Ending the session is never refused.
    EXPECT_TRUE(bed.Service().RevokeSession(flooder).ok());
}

}  // namespace
}  // namespace propwash::server
