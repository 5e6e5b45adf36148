/*
 * Calls the backend service directly, without HTTP, to check title data, the CheckDate function
 * and the rules for player data entries. The suites take their storage from the test parameter, so
 * the same expectations hold for each storage they are instantiated with. A test builds its own
 * bed, obtains a session token from it and passes that token to the calls. Time moves when a test
 * advances the clock, which is why exact timestamps can be expected.
 */
#include <gtest/gtest.h>

#include "server/core/ServiceError.h"
#include "tests/server/BothStorages.h"
#include "tests/server/ServiceTestBed.h"

namespace propwash::server {
namespace {

using testing::ManualClock;
using testing::ServiceTestBed;

// Turns success into "ok", so a table can hold accepted and refused cases in one column.
std::string Code(const Outcome<Unit>& outcome) { return outcome.error ? outcome.error->code : "ok"; }

// Each letter takes two bytes in UTF-8, so 64 letters are 128 bytes and show whether a limit
// counts letters or bytes.
std::string Cyrillic(std::size_t letters) {
    std::string text;
    for (std::size_t i = 0; i < letters; ++i) text += "я";
    return text;
}

class TitleDataTest : public testing::BothStorages {};
class CheckDateTest : public testing::BothStorages {};
class PlayerDataTest : public testing::BothStorages {};

TEST_P(TitleDataTest, NewDatabaseLetsVersion24In) {
    ServiceTestBed bed(GetParam());
    const std::string token = bed.GuestSession("device-1");
    Outcome<std::map<std::string, std::string>> data = bed.Service().GetTitleData(token);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(*data.value, (std::map<std::string, std::string>{{"Version", "24"}}));
    EXPECT_EQ(bed.Service().GetTitleData("").error->code, "NotLoggedIn");
}

TEST_P(CheckDateTest, AnswersTheServiceClockInIsoUtcAndNothingElse) {
    // 301 seconds and 250 ms after 03:48:28.000 is 03:53:29.250, the time expected below.
    ManualClock serviceClock(ServiceTestBed::Start() + std::chrono::seconds(301) + std::chrono::milliseconds(250));
    ManualClock unused(ServiceTestBed::Start());
    ServiceConfig config = ServiceTestBed::FastConfig(unused);
    // Only the service clock is redirected, so the answer reveals which clock CheckDate reads.
    // Both clocks are declared before the bed and so outlive it.
    config.serviceClock = serviceClock.AsFunction();
    ServiceTestBed bed(config, GetParam());
    const std::string token = bed.GuestSession("device-1");

    Outcome<nlohmann::json> checked = bed.Service().ExecuteFunction(token, "CheckDate");
    ASSERT_TRUE(checked.ok());
    EXPECT_EQ(*checked.value, nlohmann::json("2026-12-23T03:53:29.250Z"));

    // The moved service clock does not move session expiry: 24 real hours still end the session.
    bed.Clock().Advance(std::chrono::hours(24));
    EXPECT_EQ(bed.Service().ExecuteFunction(token, "CheckDate").error->code, "NotLoggedIn");

    // The first session has ended, so an unknown function needs a new one to get past the login
    // check.
    const std::string fresh = bed.GuestSession("device-1");
    Outcome<nlohmann::json> unknown = bed.Service().ExecuteFunction(fresh, "GrantCoins");
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error->code, "UnknownFunction");
}

TEST_P(PlayerDataTest, EntriesRoundTripWithTheirUpdateTimes) {
    ServiceTestBed bed(GetParam());
    const std::string token = bed.RegisterPlayer("data@mail.ru");
    Outcome<std::map<std::string, PlayerDataValue>> empty = bed.Service().GetPlayerData(token);
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty.value->empty());  // a new account has no "Data" entry: the game then resets

    const std::string record = R"({"money":1500.5,"lastSaveTime":"23.12.2026 06:48:28","name":"Лётчик"})";
    ASSERT_TRUE(bed.Service().UpdatePlayerData(token, {{"Data", record}}).ok());
    // The 1.5 seconds move the second update to 03:48:29.500. "Data" is not named in it and has to
    // keep its earlier time.
    bed.Clock().Advance(std::chrono::milliseconds(1500));
    ASSERT_TRUE(bed.Service().UpdatePlayerData(token, {{"YesterdayData", record}, {"30DaysAgoData", "{}"}}).ok());

    Outcome<std::map<std::string, PlayerDataValue>> data = bed.Service().GetPlayerData(token);
    ASSERT_TRUE(data.ok());
    const std::map<std::string, PlayerDataValue> expected = {
        {"Data", {record, "2026-12-23T03:48:28.000Z"}},
        {"YesterdayData", {record, "2026-12-23T03:48:29.500Z"}},
        {"30DaysAgoData", {"{}", "2026-12-23T03:48:29.500Z"}},
    };
    EXPECT_EQ(*data.value, expected);

    // The same token is used afterwards, so the session has to survive the restart along with the
    // entries.
    bed.Restart();
    Outcome<std::map<std::string, PlayerDataValue>> reread = bed.Service().GetPlayerData(token);
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(*reread.value, expected);
}

TEST_P(PlayerDataTest, OnePlayerNeverSeesOrChangesAnothersEntries) {
    ServiceTestBed bed(GetParam());
    const std::string alice = bed.RegisterPlayer("alice@mail.ru");
    const std::string bob = bed.GuestSession("bobs-phone");
    ASSERT_TRUE(bed.Service().UpdatePlayerData(alice, {{"Data", "alice's record"}}).ok());
    ASSERT_TRUE(bed.Service().UpdatePlayerData(bob, {{"Data", "bob's record"}}).ok());
    EXPECT_EQ(bed.Service().GetPlayerData(alice).value->at("Data").value, "alice's record");
    EXPECT_EQ(bed.Service().GetPlayerData(bob).value->at("Data").value, "bob's record");
    EXPECT_EQ(Code(bed.Service().UpdatePlayerData("", {{"Data", "nobody's"}})), "NotLoggedIn");
    // 64 hex digits have the form of a real token, but this one was never issued.
    EXPECT_EQ(Code(bed.Service().UpdatePlayerData(std::string(64, 'a'), {{"Data", "forged"}})), "NotLoggedIn");
    EXPECT_EQ(bed.Service().GetPlayerData(alice).value->at("Data").value, "alice's record");
}

TEST_P(PlayerDataTest, SizeAndCountLimitsAreEnforcedAtTheirBoundaries) {
    ServiceTestBed bed(GetParam());
    const std::string token = bed.RegisterPlayer("limits@mail.ru");
    auto entries = [](std::size_t count) {
        std::map<std::string, std::string> data;
        for (std::size_t i = 0; i < count; ++i) data["entry" + std::to_string(i)] = "x";
        return data;
    };
    struct Case {
        const char* what;
        std::map<std::string, std::string> data;
        const char* code;
    };
    // The cases run in order on one account, and accepted entries stay. The 64-letter name is
    // accepted after ten entries are stored, so the count limit applies to one update, not to the
    // account. At the last case the account is still far below its total limit, so the refusal
    // comes from the size of the value.
    const std::vector<Case> cases = {
        {"ten entries", entries(10), "ok"},
        {"eleven entries", entries(11), "TooManyEntries"},
        {"no entries", {}, "InvalidRequest"},
        {"64-letter name", {{Cyrillic(64), "x"}}, "ok"},
        {"65-letter name", {{Cyrillic(65), "x"}}, "InvalidRequest"},
        {"empty name", {{"", "x"}}, "InvalidRequest"},
        {"name not UTF-8", {{"Data\xff", "x"}}, "InvalidRequest"},
        {"value not UTF-8", {{"Data", "\xc3"}}, "InvalidRequest"},
        {"300 KB value", {{"Data", std::string(300 * 1024, 'v')}}, "ok"},
        {"300 KB and a byte", {{"Data", std::string(300 * 1024 + 1, 'v')}}, "DataTooLarge"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Code(bed.Service().UpdatePlayerData(token, c.data)), c.code) << c.what;
        bed.Clock().Advance(std::chrono::seconds(1));  // stay clear of the update rate limit
    }
}

TEST_P(PlayerDataTest, APlayersWholeDataStaysWithinOneMegabyteAndAFailedUpdateWritesNothing) {
    ServiceTestBed bed(GetParam());
    const std::string token = bed.RegisterPlayer("megabyte@mail.ru");
    const std::size_t valueBytes = 300 * 1024;
    // Three full entries named "a", "b", "c": 3 * (1 + 300 KB) bytes.
    ASSERT_TRUE(bed.Service()
                    .UpdatePlayerData(token, {{"a", std::string(valueBytes, '1')},
                                              {"b", std::string(valueBytes, '2')},
                                              {"c", std::string(valueBytes, '3')}})
                    .ok());
    const std::size_t used = 3 * (1 + valueBytes);
    // In numbers, used is 3 * 307201 = 921603 and room is 1048576 - 921603 = 126973. A value of
    // room bytes plus the one-byte name "d" is one byte too many.
    const std::size_t room = 1024 * 1024 - used;  // names count too
    // One byte over, in an update that also rewrites "a": nothing of it lands.
    Outcome<Unit> over =
        bed.Service().UpdatePlayerData(token, {{"a", std::string(valueBytes, '9')}, {"d", std::string(room, '4')}});
    EXPECT_EQ(Code(over), "DataTooLarge");
    // "a" was valid by itself, so finding its old value shows that the update was refused as a
    // whole.
    EXPECT_EQ(bed.Service().GetPlayerData(token).value->at("a").value, std::string(valueBytes, '1'));
    EXPECT_EQ(bed.Service().GetPlayerData(token).value->count("d"), 0u);
    // Exactly full is fine, and rewriting an entry counts its new size only.
    EXPECT_TRUE(bed.Service().UpdatePlayerData(token, {{"d", std::string(room - 1, '4')}}).ok());
    // The account is full at this point. The new "a" is as long as the old one, so the total stays
    // the same; adding both sizes would have refused it.
    EXPECT_TRUE(bed.Service().UpdatePlayerData(token, {{"a", std::string(valueBytes, '5')}}).ok());
    // Even an empty value costs the one byte of its name, which no longer fits.
    EXPECT_EQ(Code(bed.Service().UpdatePlayerData(token, {{"e", ""}})), "DataTooLarge");
}

// The TEST_P bodies above are only patterns; they run once their suite is instantiated with
// parameters.
PROPWASH_OVER_BOTH_STORAGES(TitleDataTest);
PROPWASH_OVER_BOTH_STORAGES(CheckDateTest);
PROPWASH_OVER_BOTH_STORAGES(PlayerDataTest);

}  // namespace
}  // namespace propwash::server
