/*
 * Checks the path of a saved game between devices: Build gathers the stored keys into a Data
 * record, DataJson turns it into text and back, and Apply writes it into another store. Reset is
 * checked too, for the keys it overwrites and those it must leave. The kFields table drives the
 * broad tests, with values derived from row and slot so that a field written under the wrong key
 * is noticed. All helpers work on the shared preferences store, so each test opens a ScopedStore
 * before it touches a key.
 */
#include "game/save/CloudRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/save/DataJson.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "prefs/PlayerPrefs.h"
#include "tests/support/StorageTestSupport.h"

namespace propwash {
namespace {

using platform::PlayerPrefs;
using testing::ScopedStore;

// How a field's key is stored, and how many slots it has (0: a single key).
enum class Form { Float, Int, Bool, Text };
// Build takes its plane count from the length of the ownership array, so BuildJson creates one of
// this size; valid slots are 0 to 45.
constexpr int kPlanes = 46;
// Passed to Build, which sizes the hangar arrays by it.
constexpr int kHangarKinds = 3;
// The markers are negative so that they cannot be mistaken for a real slot count or for 0, the
// single key. SlotCount turns them into numbers.
constexpr int kPlaneSlots = -1;   // one per plane of the menu
constexpr int kHangarSlots = -2;  // one per hangar kind of the statistics screen

// The field is the JSON member name and the key is the name in the store; they differ in some
// rows, such as backupYesterday and backup0. A row's position matters as well, because the test
// values are computed from it.
struct FieldRow {
    const char* field;
    const char* key;
    Form form;
    int slots;
};

// Every record field with the key it carries, written out here independently of the catalogue.
// lastLoginTime and lastSaveTime are stamped with the time instead (checked on their own below);
// isGeneralTrialsReloaded carries no key.
const std::vector<FieldRow> kFields = {
    {"money", "money", Form::Float, 0},
    {"record", "record", Form::Float, 0},
    {"idPlayerPlane", "idPlayerPlane", Form::Int, 0},
    {"isPlaneBuyed", "isPlaneBuyed", Form::Bool, kPlaneSlots},
    {"dayOpened", "dayOpened", Form::Int, 6},
    {"recievedReward", "recievedReward", Form::Int, 6},
    {"lastOpening", "lastOpening", Form::Text, 0},
    {"lastShopReloading", "lastShopReloading", Form::Text, 0},
    {"totalTimePlayer", "totalTimePlayer", Form::Float, 0},
    {"totalScorePlayer", "totalScorePlayer", Form::Float, 0},
    {"totalSpeedPlayer", "totalSpeedPlayer", Form::Float, 0},
    {"totalGamesPlayer", "totalGamesPlayer", Form::Float, 0},
    {"totalDistancePlayer", "totalDistancePlayer", Form::Float, 0},
    {"topDistancePlayer", "topDistancePlayer", Form::Float, 0},
    {"totalMoneyPlayer", "totalMoneyPlayer", Form::Float, 0},
    {"tasksTotalMoney", "tasksTotalMoney", Form::Float, 0},
    {"containerTotalMoney", "containerTotalMoney", Form::Float, 0},
    {"totalBypassedPlanes", "totalBypassedPlanes", Form::Float, 0},
    {"totalRainyGames", "totalRainyGames", Form::Float, 0},
    {"totalTime", "totalTime", Form::Float, kPlaneSlots},
    {"totalScore", "totalScore", Form::Float, kPlaneSlots},
    {"topScore", "topScore", Form::Float, kPlaneSlots},
    {"totalSpeed", "totalSpeed", Form::Float, kPlaneSlots},
    {"totalGames", "totalGames", Form::Float, kPlaneSlots},
    {"totalDistance", "totalDistance", Form::Float, kPlaneSlots},
    {"topDistance", "topDistance", Form::Float, kPlaneSlots},
    {"totalMoney", "totalMoney", Form::Float, kPlaneSlots},
    {"bypassedPlanes", "bypassedPlanes", Form::Float, kPlaneSlots},
    {"rainyGames", "rainyGames", Form::Float, kPlaneSlots},
    {"lastDayTasks", "lastDayTasks", Form::Text, 0},
    {"isDayTasksReloaded", "isDayTasksReloaded", Form::Bool, 0},
    {"isDayTasksCompleted", "isDayTasksCompleted", Form::Bool, 0},
    {"dayTaskId", "dayTaskId", Form::Int, 4},
    {"dayTask", "dayTask", Form::Float, 4},
    {"dayReward", "dayReward", Form::Float, 4},
    {"completedDayTask", "completedDayTask", Form::Float, 4},
    {"isDayTaskCompleted", "isDayTaskCompleted", Form::Bool, 4},
    {"isAllDayTasksCompleted", "isDayTaskCompleted-1", Form::Bool, 0},
    {"lastWeekTasks", "lastWeekTasks", Form::Text, 0},
    {"isWeekTasksReloaded", "isWeekTasksReloaded", Form::Bool, 0},
    {"isWeekTasksCompleted", "isWeekTasksCompleted", Form::Bool, 0},
    {"weekTaskId", "weekTaskId", Form::Int, 4},
    {"weekTask", "weekTask", Form::Float, 4},
    {"weekReward", "weekReward", Form::Float, 4},
    {"completedWeekTask", "completedWeekTask", Form::Float, 4},
    {"isWeekTaskCompleted", "isWeekTaskCompleted", Form::Bool, 4},
    {"isAllWeekTasksCompleted", "isWeekTaskCompleted-2", Form::Bool, 0},
    {"isAllTasksCompleted", "isWeekTaskCompleted-3", Form::Bool, 0},
    {"dorvelQuillamet", "DorvelQuillamet", Form::Text, 0},
    {"antiCheatTriggers", "antiCheatTriggers", Form::Int, 0},
    {"playerRegisterDate", "playerRegisterDate", Form::Text, 0},
    {"backupYesterday", "backup0", Form::Text, 0},
    {"backupBeforeYesterday", "backup1", Form::Text, 0},
    {"backup10DaysAgo", "backup2", Form::Text, 0},
    {"backup30DaysAgo", "backup3", Form::Text, 0},
    {"isRecordingStatistics", "isRecordingStatistics", Form::Bool, 0},
    {"numberOfNewYear", "numberOfNewYear", Form::Int, 0},
    {"lastDayTrials", "lastDayTrials", Form::Text, 0},
    {"isDayTrialsReloaded", "isDayTrialsReloaded", Form::Bool, 0},
    {"trialId", "trialId", Form::Int, 0},
    {"trialCoupons", "trialCoupons", Form::Int, 0},
    {"dayTrialId", "dayTrialId", Form::Int, 4},
    {"dayTrial", "dayTrial", Form::Float, 4},
    {"dayTrialReward", "dayTrialReward", Form::Float, 4},
    {"completedDayTrial", "completedDayTrial", Form::Float, 4},
    {"isDayTrialCompleted", "isDayTrialCompleted", Form::Bool, 4},
    {"dayTrialPlaneId", "dayTrialPlaneId", Form::Int, 4},
    {"generalTrialId", "generalTrialId", Form::Int, 5},
    {"generalTrialTask", "generalTrialTask", Form::Float, 5},
    {"generalTrialReward", "generalTrialReward", Form::Float, 5},
    {"completedGeneralTrial", "completedGeneralTrial", Form::Float, 5},
    {"isGeneralTrialCompleted", "isGeneralTrialCompleted", Form::Bool, 5},
    {"generalTrialPlaneId", "generalTrialPlaneId", Form::Int, 5},
    {"commonRandomShopPlaneId", "commonRadnomShopPlaneId", Form::Int, 0},
    {"rareRandomShopPlaneId", "rareRadnomShopPlaneId", Form::Int, 0},
    {"planeLvl", "planeLvl", Form::Int, kPlaneSlots},
    {"experience", "experience", Form::Float, kPlaneSlots},
    {"totalOpens", "totalOpens", Form::Float, kHangarSlots},
    {"reciewedHangars", "reciewedHangars", Form::Float, kHangarSlots},
    {"purcharedHangars", "purcharedHangars", Form::Float, kHangarSlots},
    {"moneyFromHangar", "moneyFromHangar", Form::Float, kHangarSlots},
    {"planesFromHangar", "planesFromHangar", Form::Float, kHangarSlots},
    {"compensationsFromHangar", "compensationsFromHangar", Form::Float, kHangarSlots},
};

int SlotCount(const FieldRow& row) {
    if (row.slots == kPlaneSlots) return kPlanes;
    if (row.slots == kHangarSlots) return kHangarKinds;
    return row.slots;
}

// A single key is used as it stands, while an array gets one key per slot, numbered from 0:
// dayTask with 4 slots gives dayTask0 to dayTask3. The single key has to return early, since its
// slot count of 0 would produce no names.
std::vector<std::string> StoredNames(const FieldRow& row) {
    if (row.slots == 0) return {row.key};
    std::vector<std::string> names;
    for (int i = 0; i < SlotCount(row); ++i) names.push_back(row.key + std::to_string(i));
    return names;
}

// A value no other key holds, and that a float only keeps if it travels as a float (x.1).
float FloatFor(std::size_t row, int slot) { return static_cast<float>(row) * 100.0f + static_cast<float>(slot) + 0.1f; }
// Rows are 100 apart and no field has more than 46 slots, so no two slots share a number. Row 2,
// slot 0 gives 193.
int IntFor(std::size_t row, int slot) { return static_cast<int>(row) * 100 + slot - 7; }
// Neighbouring slots alternate, so values shifted by one slot are noticed. Plane 0 of isPlaneBuyed
// is in row 3 and therefore gets false.
bool BoolFor(std::size_t row, int slot) { return (row + static_cast<std::size_t>(slot)) % 2 == 0; }
std::string TextFor(std::size_t row, int slot) { return "value " + std::to_string(row) + "/" + std::to_string(slot); }

// Text goes straight to PlayerPrefs, while the other forms go through PlayerPrefsSafe;
// ExpectStored has to read each form in a way that matches.
void Store(const FieldRow& row, std::size_t r, int slot, const std::string& name) {
    switch (row.form) {
        case Form::Float: PlayerPrefsSafe::ByName::SetFloat(name, FloatFor(r, slot)); break;
        case Form::Int: PlayerPrefsSafe::ByName::SetInt(name, IntFor(r, slot)); break;
        case Form::Bool: PlayerPrefsSafe::ByName::SetBool(name, BoolFor(r, slot)); break;
        case Form::Text: PlayerPrefs::SetString(name, TextFor(r, slot)); break;
    }
}

void ExpectStored(const FieldRow& row, std::size_t r, int slot, const std::string& name) {
    SCOPED_TRACE(name);
    switch (row.form) {
        // The fallback -1 is a value the table's rows never produce, so a missing key cannot pass
        // as a match. The same holds for the integers below.
        case Form::Float: EXPECT_EQ(PlayerPrefsSafe::ByName::GetFloat(name, -1.0f), FloatFor(r, slot)); break;
        case Form::Int: EXPECT_EQ(PlayerPrefsSafe::ByName::GetInt(name, -1), IntFor(r, slot)); break;
        // Flags are read as raw text, which also fixes their stored form as T or F.
        case Form::Bool: EXPECT_EQ(PlayerPrefs::GetString(name), BoolFor(r, slot) ? "T" : "F"); break;
        case Form::Text: EXPECT_EQ(PlayerPrefs::GetString(name), TextFor(r, slot)); break;
    }
}

void StoreEveryField() {
    for (std::size_t r = 0; r < kFields.size(); ++r) {
        const std::vector<std::string> names = StoredNames(kFields[r]);
        for (int slot = 0; slot < static_cast<int>(names.size()); ++slot) Store(kFields[r], r, slot, names[slot]);
    }
}

// The two moments differ so that a test can tell which call stamped a date: Build puts its time
// into the record, and Apply writes its own into the store.
const DateTime kBuilt(2024, 3, 15, 12, 0, 0);
const DateTime kApplied(2024, 3, 16, 8, 30, 0);

std::string BuildJson() {
    std::vector<bool> ownership(kPlanes, false);
    // This value matters only while isPlaneBuyed0 is not stored. After StoreEveryField that key
    // holds F, and the stored value wins.
    ownership[0] = true;
    return DataJson::ToJson(CloudRecord::Build(ownership, kHangarKinds, kBuilt));
}

TEST(CloudRecordTest, BuildThenApplyRestoresEveryCarriedKey) {
    std::string json;
    {
        // The inner block ends the first store before the second one opens. Only the JSON text
        // crosses over, so a value found later must have come from the record.
        ScopedStore device;
        StoreEveryField();
        json = BuildJson();
    }
    const std::optional<Data> data = DataJson::FromJson(json);
    ASSERT_TRUE(data.has_value()) << json;
    ScopedStore other;
    CloudRecord::Apply(*data, kApplied, "pilot@example.com");
    for (std::size_t r = 0; r < kFields.size(); ++r) {
        const std::vector<std::string> names = StoredNames(kFields[r]);
        for (int slot = 0; slot < static_cast<int>(names.size()); ++slot) ExpectStored(kFields[r], r, slot, names[slot]);
    }
    // Both dates come from the moment of applying, not from the record, which was built with
    // kBuilt.
    EXPECT_EQ(PlayerPrefs::GetString("lastLoginTime"), kApplied.ToText());
    EXPECT_EQ(PlayerPrefs::GetString("lastSaveTime"), kApplied.ToText());
    EXPECT_EQ(PlayerPrefs::GetString("lastEmailLogin"), "pilot@example.com");
    EXPECT_FALSE(PlayerPrefs::HasKey("isPlaneBuyed46")) << "the record has 46 planes";
}

// The ordered JSON type keeps members as they were written; the default one would sort them by
// name and hide a changed order.
TEST(CloudRecordTest, JsonHasEveryFieldInOrderUnderItsOwnName) {
    ScopedStore device;
    StoreEveryField();
    PlayerPrefs::SetString("lastLoginTime", "01.02.2024 10:00:00");
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(BuildJson());
    std::vector<std::string> members;
    for (const auto& item : json.items()) members.push_back(item.key());
    // The table's 83 rows, plus lastLoginTime, lastSaveTime and isGeneralTrialsReloaded.
    ASSERT_EQ(members.size(), 86u);
    EXPECT_EQ(members.front(), "money");
    EXPECT_EQ(members[69], "isGeneralTrialsReloaded");
    EXPECT_EQ(members.back(), "compensationsFromHangar");
    for (std::size_t r = 0; r < kFields.size(); ++r) {
        SCOPED_TRACE(kFields[r].field);
        ASSERT_TRUE(json.contains(kFields[r].field));
        if (kFields[r].slots != 0) {
            EXPECT_EQ(json[kFields[r].field].size(), static_cast<std::size_t>(SlotCount(kFields[r])));
        }
    }
    // The field sits in row 73 of kFields, counted from 0, so the expected value is 7300 - 7 =
    // 7293. A row added or removed above it changes this index.
    EXPECT_EQ(json["commonRandomShopPlaneId"], IntFor(73, 0));
    // Build carries the stored login time unchanged, but stamps the save time with its own
    // argument.
    EXPECT_EQ(json["lastLoginTime"], "01.02.2024 10:00:00");
    EXPECT_EQ(json["lastSaveTime"], kBuilt.ToText());
    EXPECT_EQ(json["isGeneralTrialsReloaded"], false);
}

// The ownership array is both input and output. Plane 2 turns true from its stored T, plane 1 has
// no key and stays false, and plane 0 keeps true. The array's length of 3 also sizes the
// statistics per plane, while dayOpened and generalTrialId keep their fixed 6 and 5 slots.
TEST(CloudRecordTest, BuildReadsOwnershipOverTheMenusArrayAndRefreshesIt) {
    ScopedStore device;
    PlayerPrefs::SetString("isPlaneBuyed2", "T");
    PlayerPrefs::SetString("isPlaneBuyed0", "garbage");  // neither T nor F: the menu's value stands
    std::vector<bool> ownership{true, false, false};
    const Data data = CloudRecord::Build(ownership, kHangarKinds, kBuilt);
    EXPECT_EQ(data.isPlaneBuyed, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(ownership, data.isPlaneBuyed);
    EXPECT_EQ(data.totalTime.size(), 3u);
    EXPECT_EQ(data.totalOpens.size(), 3u);
    EXPECT_EQ(data.dayOpened.size(), 6u);
    EXPECT_EQ(data.generalTrialId.size(), 5u);
}

// A record saved before these arrays existed must not wipe them. Index 3 lies inside the record's
// four planes, so an Apply that walked every array by the plane count would overwrite the values
// set here.
TEST(CloudRecordTest, RecordWithoutTheNewerArraysLeavesTheirKeysAlone) {
    ScopedStore device;
    PlayerPrefsSafe::SetFloat(keys::BypassedPlanes[3], 11.0f);
    PlayerPrefsSafe::SetFloat(keys::RainyGames[3], 12.0f);
    PlayerPrefsSafe::SetInt(keys::PlaneLvl[3], 13);
    PlayerPrefsSafe::SetFloat(keys::Experience[3], 14.0f);
    PlayerPrefsSafe::SetFloat(keys::TotalOpens[1], 15.0f);
    PlayerPrefsSafe::SetFloat(keys::CompensationsFromHangar[1], 16.0f);
    const std::optional<Data> old =
        DataJson::FromJson(R"({"money":5,"isPlaneBuyed":[true,false,false,true],"totalTime":[1,2,3,4]})");
    ASSERT_TRUE(old.has_value());
    CloudRecord::Apply(*old, kApplied, "a@b.c");
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 5.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::TotalTime[3]), 4.0f);
    EXPECT_EQ(PlayerPrefs::GetString("isPlaneBuyed3"), "T");
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::BypassedPlanes[3]), 11.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::RainyGames[3]), 12.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::PlaneLvl[3]), 13);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Experience[3]), 14.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::TotalOpens[1]), 15.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::CompensationsFromHangar[1]), 16.0f);
    // Missing single fields read as 0, false or empty, and are written so.
    EXPECT_TRUE(PlayerPrefsSafe::HasKey(keys::Record));
    EXPECT_EQ(PlayerPrefs::GetString("isRecordingStatistics"), "F");
}

// Apply stops at the end of the array or at the last slot, whichever comes first. Of six dayTaskId
// values the first four are written, and of five totalOpens values the first three. The short
// ownership array does not cut totalTime, which still fills slot 3.
TEST(CloudRecordTest, EachArrayIsWalkedOverItsOwnLengthUpToItsSlots) {
    ScopedStore device;
    // Ownership of 2 planes, statistics of 4, and more task slots than there are.
    const std::optional<Data> data = DataJson::FromJson(
        R"({"isPlaneBuyed":[true,true],"totalTime":[1,2,3,4],"dayTaskId":[1,2,3,4,5,6],"totalOpens":[1,2,3,4,5]})");
    ASSERT_TRUE(data.has_value());
    CloudRecord::Apply(*data, kApplied, "a@b.c");
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::TotalTime[3]), 4.0f);
    EXPECT_FALSE(PlayerPrefs::HasKey("isPlaneBuyed2"));
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::DayTaskId[3]), 4);
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::DayTaskId[4]));
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::TotalOpens[3]));
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::TotalTime[4]));
}

// The two flags have almost the same name but separate keys, isWeekTaskCompleted-2 and
// isWeekTasksCompleted. Opposite values show whether either one is read or written in place of the
// other.
TEST(CloudRecordTest, WeekFlagsTravelApart) {
    ScopedStore device;
    PlayerPrefsSafe::SetBool(keys::IsAllWeekTasksCompleted, true);
    PlayerPrefsSafe::SetBool(keys::IsWeekTasksCompleted, false);
    PlayerPrefsSafe::SetInt(keys::TrialId, 7);
    std::vector<bool> ownership{true};
    const Data data = CloudRecord::Build(ownership, kHangarKinds, kBuilt);
    EXPECT_TRUE(data.isAllWeekTasksCompleted);
    EXPECT_FALSE(data.isWeekTasksCompleted);
    EXPECT_EQ(data.trialId, 7);
    // A second store is needed, because in the first one the keys set above would satisfy the
    // checks even if Apply wrote nothing.
    ScopedStore other;
    CloudRecord::Apply(data, kApplied, "x");
    EXPECT_EQ(PlayerPrefs::GetString("isWeekTaskCompleted-2"), "T");
    EXPECT_EQ(PlayerPrefs::GetString("isWeekTasksCompleted"), "F");
}

// The store is filled first so that each reset has a different value to replace. Keys that must
// survive are then given known values.
TEST(CloudRecordTest, ResetWritesEveryResetValueAndLeavesTheRestAlone) {
    ScopedStore device;
    StoreEveryField();
    PlayerPrefsSafe::SetInt(keys::AntiCheatTriggers, 3);
    // StoreEveryField left F here, which is also what a reset plane holds, so T is needed to prove
    // that plane 0 is skipped.
    PlayerPrefs::SetString("isPlaneBuyed0", "T");
    PlayerPrefs::SetString("playerEmail", "me@example.com");
    PlayerPrefsSafe::SetInt(keys::Changelog, 14);
    PlayerPrefsSafe::SetInt(keys::TargetFrameRate, 90);
    CloudRecord::Reset(kApplied, std::nullopt);

    // The fallback of -1 differs from the reset value, so a key that was removed and not written
    // as 0 would fail.
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money, -1.0f), 0.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane, -1), 0);
    EXPECT_EQ(PlayerPrefs::GetString("isPlaneBuyed0"), "T") << "plane 0 is never reset";
    // Reset reaches beyond the 46 planes of the table: slot 49 was never filled, yet it must hold
    // F afterwards.
    EXPECT_EQ(PlayerPrefs::GetString("isPlaneBuyed49"), "F");
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Experience[49], -1.0f), 0.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::DayOpened[5], -1), 0);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::TotalOpens[2], -1.0f), 0.0f);
    // Unlike the plane arrays, the hangar arrays are reset only over their three slots, and no
    // further key may appear.
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::TotalOpens[3]));
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::GeneralTrialPlaneId[4], -1), 0);
    EXPECT_EQ(PlayerPrefs::GetString("isWeekTaskCompleted-3"), "F");
    EXPECT_EQ(PlayerPrefs::GetString("DorvelQuillamet"), "yes");
    // This flag resets to true, while the task flags reset to false.
    EXPECT_EQ(PlayerPrefs::GetString("isRecordingStatistics"), "T");
    // These dates get a fixed early date in place of an empty text. The registration date is among
    // them because no registration values were passed. Only lastLoginTime takes the time given to
    // Reset.
    for (const char* date : {"lastOpening", "lastShopReloading", "lastDayTasks", "lastWeekTasks", "lastDayTrials",
                             "playerRegisterDate", "lastSaveTime", "backup0", "backup1", "backup2", "backup3"}) {
        EXPECT_EQ(PlayerPrefs::GetString(date), "01.01.2000 00:00:00") << date;
    }
    EXPECT_EQ(PlayerPrefs::GetString("lastLoginTime"), kApplied.ToText());
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::AntiCheatTriggers), 3);
    EXPECT_EQ(PlayerPrefs::GetString("playerEmail"), "me@example.com");
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::Changelog), 14);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TargetFrameRate), 90);
}

// With registration values passed, the register date and the New Year number are written from
// them, so the fixed date of a plain reset does not replace the real one.
TEST(CloudRecordTest, ResetKeepsARegistrationsOwnValues) {
    ScopedStore device;
    CloudRecord::Reset(kApplied, CloudRecord::RegistrationValues{"10.03.2024 09:00:00", 2});
    EXPECT_EQ(PlayerPrefs::GetString("playerRegisterDate"), "10.03.2024 09:00:00");
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::NumberOfNewYear), 2);
}

// JSON has no way to write NaN or infinity as a number, so such values have to become 0 for the
// text to stay readable by FromJson.
TEST(CloudRecordTest, FloatsThatAreNotFiniteTravelAsZero) {
    ScopedStore device;
    PlayerPrefsSafe::SetFloat(keys::Money, std::numeric_limits<float>::quiet_NaN());
    PlayerPrefsSafe::SetFloat(keys::Record, std::numeric_limits<float>::infinity());
    const std::string json = BuildJson();
    // The comma in the searched text makes sure that the whole value is 0 and not just the start
    // of a longer number such as 0.5.
    EXPECT_NE(json.find("\"money\":0,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"record\":0,"), std::string::npos) << json;
    EXPECT_TRUE(DataJson::FromJson(json).has_value());
}

}  // namespace
}  // namespace propwash
