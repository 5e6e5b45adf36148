#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace propwash {

// Every saved key name, spelled once. Names are case-sensitive and kept letter for letter, old
// misspellings included ("recievedReward", "purcharedHangars", "reciewedHangars",
// "commonRadnomShopPlaneId", "controllAbility", "isPlaneBuyed"): saves and cloud records already use
// them. An indexed key is its literal here followed by the index: keys::Indexed(keys::Experience, 12).
namespace keys {

// The literal followed by the index in decimal, no separator, no leading zeros ("experience12").
std::string Indexed(std::string_view literal, int index);

// Plane, money and the selected plane
inline constexpr std::string_view Money = "money";
inline constexpr std::string_view Record = "record";
inline constexpr std::string_view IdPlayerPlane = "idPlayerPlane";
inline constexpr std::string_view IsPlaneBuyed = "isPlaneBuyed";  // + plane id
inline constexpr std::string_view Experience = "experience";      // + plane id
inline constexpr std::string_view PlaneLvl = "planeLvl";          // + plane id
inline constexpr std::string_view StartSpeed = "startSpeed";
inline constexpr std::string_view MaxSpeed = "maxSpeed";
inline constexpr std::string_view ControllAbility = "controllAbility";
inline constexpr std::string_view Multiplier = "multiplier";
inline constexpr std::string_view Weight = "weight";
inline constexpr std::string_view Power = "power";

// Player statistics
inline constexpr std::string_view TotalTimePlayer = "totalTimePlayer";
inline constexpr std::string_view TotalScorePlayer = "totalScorePlayer";
inline constexpr std::string_view TotalSpeedPlayer = "totalSpeedPlayer";
inline constexpr std::string_view TotalGamesPlayer = "totalGamesPlayer";
inline constexpr std::string_view TotalDistancePlayer = "totalDistancePlayer";
inline constexpr std::string_view TopDistancePlayer = "topDistancePlayer";
inline constexpr std::string_view TotalMoneyPlayer = "totalMoneyPlayer";
inline constexpr std::string_view TotalBypassedPlanes = "totalBypassedPlanes";
inline constexpr std::string_view TotalRainyGames = "totalRainyGames";
inline constexpr std::string_view TasksTotalMoney = "tasksTotalMoney";
inline constexpr std::string_view ContainerTotalMoney = "containerTotalMoney";
inline constexpr std::string_view IsRecordingStatistics = "isRecordingStatistics";

// Plane statistics, each + plane id
inline constexpr std::string_view TotalTime = "totalTime";
inline constexpr std::string_view TotalScore = "totalScore";
inline constexpr std::string_view TopScore = "topScore";
inline constexpr std::string_view TotalSpeed = "totalSpeed";
inline constexpr std::string_view TotalGames = "totalGames";
inline constexpr std::string_view TotalDistance = "totalDistance";
inline constexpr std::string_view TopDistance = "topDistance";
inline constexpr std::string_view TotalMoney = "totalMoney";
inline constexpr std::string_view BypassedPlanes = "bypassedPlanes";
inline constexpr std::string_view RainyGames = "rainyGames";

// Hangars
inline constexpr std::string_view DayOpened = "dayOpened";            // + hangar offer id
inline constexpr std::string_view RecievedReward = "recievedReward";  // + hangar offer id
inline constexpr std::string_view LastOpening = "lastOpening";
inline constexpr std::string_view NumberOfNewYear = "numberOfNewYear";
inline constexpr std::string_view DorvelQuillamet = "DorvelQuillamet";
inline constexpr std::string_view TotalOpens = "totalOpens";  // + money hangar id, as the five below
inline constexpr std::string_view PurcharedHangars = "purcharedHangars";
inline constexpr std::string_view ReciewedHangars = "reciewedHangars";
inline constexpr std::string_view MoneyFromHangar = "moneyFromHangar";
inline constexpr std::string_view PlanesFromHangar = "planesFromHangar";
inline constexpr std::string_view CompensationsFromHangar = "compensationsFromHangar";

// Shop
inline constexpr std::string_view LastShopReloading = "lastShopReloading";
inline constexpr std::string_view CommonRadnomShopPlaneId = "commonRadnomShopPlaneId";
inline constexpr std::string_view RareRadnomShopPlaneId = "rareRadnomShopPlaneId";
inline constexpr std::string_view TrialCoupons = "trialCoupons";

// Daily and weekly tasks
inline constexpr std::string_view LastDayTasks = "lastDayTasks";
inline constexpr std::string_view IsDayTasksReloaded = "isDayTasksReloaded";
inline constexpr std::string_view IsDayTasksCompleted = "isDayTasksCompleted";
inline constexpr std::string_view IsAllDayTasksCompleted = "isDayTaskCompleted-1";  // fixed name
inline constexpr std::string_view DayTaskId = "dayTaskId";                          // + daily slot, as the four below
inline constexpr std::string_view DayTask = "dayTask";
inline constexpr std::string_view DayReward = "dayReward";
inline constexpr std::string_view CompletedDayTask = "completedDayTask";
inline constexpr std::string_view IsDayTaskCompleted = "isDayTaskCompleted";
inline constexpr std::string_view LastWeekTasks = "lastWeekTasks";
inline constexpr std::string_view IsWeekTasksReloaded = "isWeekTasksReloaded";
inline constexpr std::string_view IsWeekTasksCompleted = "isWeekTasksCompleted";
inline constexpr std::string_view IsAllWeekTasksCompleted = "isWeekTaskCompleted-2";  // fixed name
inline constexpr std::string_view IsAllTasksCompleted = "isWeekTaskCompleted-3";      // fixed name
inline constexpr std::string_view WeekTaskId = "weekTaskId";                          // + weekly slot, as the four below
inline constexpr std::string_view WeekTask = "weekTask";
inline constexpr std::string_view WeekReward = "weekReward";
inline constexpr std::string_view CompletedWeekTask = "completedWeekTask";
inline constexpr std::string_view IsWeekTaskCompleted = "isWeekTaskCompleted";

// Daily and general trials
inline constexpr std::string_view LastDayTrials = "lastDayTrials";
inline constexpr std::string_view IsDayTrialsReloaded = "isDayTrialsReloaded";
inline constexpr std::string_view DayTrialId = "dayTrialId";  // + daily trial slot, as the five below
inline constexpr std::string_view DayTrial = "dayTrial";
inline constexpr std::string_view DayTrialReward = "dayTrialReward";
inline constexpr std::string_view CompletedDayTrial = "completedDayTrial";
inline constexpr std::string_view IsDayTrialCompleted = "isDayTrialCompleted";
inline constexpr std::string_view DayTrialPlaneId = "dayTrialPlaneId";
inline constexpr std::string_view TrialId = "trialId";
inline constexpr std::string_view GeneralTrialId = "generalTrialId";  // + general trial slot, as the five below
inline constexpr std::string_view GeneralTrialTask = "generalTrialTask";
inline constexpr std::string_view GeneralTrialReward = "generalTrialReward";
inline constexpr std::string_view CompletedGeneralTrial = "completedGeneralTrial";
inline constexpr std::string_view IsGeneralTrialCompleted = "isGeneralTrialCompleted";
inline constexpr std::string_view GeneralTrialPlaneId = "generalTrialPlaneId";

// Account and login
inline constexpr std::string_view PlayerEmail = "playerEmail";
inline constexpr std::string_view LastPlayerEmail = "lastPlayerEmail";
inline constexpr std::string_view LastEmailLogin = "lastEmailLogin";
inline constexpr std::string_view LastLoginTime = "lastLoginTime";
inline constexpr std::string_view PlayerRegisterDate = "playerRegisterDate";
inline constexpr std::string_view LastSaveTime = "lastSaveTime";
inline constexpr std::string_view LastOfflineSave = "lastOfflineSave";
inline constexpr std::string_view Backup0 = "backup0";  // fixed names, not indexed keys
inline constexpr std::string_view Backup1 = "backup1";
inline constexpr std::string_view Backup2 = "backup2";
inline constexpr std::string_view Backup3 = "backup3";
inline constexpr std::string_view IsOutdatedVersion = "isOutdatedVersion";
inline constexpr std::string_view TechnicalWorks = "technicalWorks";
inline constexpr std::string_view AntiCheatTriggers = "antiCheatTriggers";
inline constexpr std::string_view Changelog = "changelog";

// Settings (the volume keys are named in the scene)
inline constexpr std::string_view TargetFrameRate = "targetFrameRate";
inline constexpr std::string_view MusicInMenuId = "musicInMenuId";

}  // namespace keys

// How a key is stored (storage/PlayerPrefsSafe.h for the protected and boolean layouts).
enum class KeyForm {
    ProtectedFloat,
    ProtectedInt,
    Bool,       // "T" / "F" under the key; anything else reads false
    BoolArray,  // Bool per element; an element holding neither "T" nor "F" keeps the caller's value
    Date,       // plain text "dd.MM.yyyy HH:mm:ss", local time (common/DateTime.h)
    Text,       // plain text
    PlainFloat  // the store's own float, not protected
};

// The index an indexed key takes; None for a fixed name.
enum class KeyIndex { None, Plane, HangarOffer, MoneyHangar, DayTask, WeekTask, DayTrial, GeneralTrial };

// A default or reset value, in the key's form.
struct SavedValue {
    enum class Kind { Number, Bool, Text, CallerSupplied };
    Kind kind = Kind::Number;
    double number = 0.0;  // a protected int or float (both are exact in a double)
    bool flag = false;
    std::string_view text;

    static constexpr SavedValue Zero() { return {}; }
    static constexpr SavedValue Of(double value) { return {Kind::Number, value, false, {}}; }
    static constexpr SavedValue Of(bool value) { return {Kind::Bool, 0.0, value, {}}; }
    static constexpr SavedValue OfText(std::string_view value) { return {Kind::Text, 0.0, false, value}; }
    // The caller's own value stands (the menu's built-in plane ownership).
    static constexpr SavedValue FromCaller() { return {Kind::CallerSupplied, 0.0, false, {}}; }
};

// What the state reset before applying a cloud record does to a key.
enum class CloudReset {
    NotCarried,   // the key is not in the cloud record and the reset leaves it alone
    Value,        // writes resetValue into every index from resetFirstIndex
    CurrentTime,  // writes the current local time
    NotReset      // carried by the record, left alone by the reset
};

struct SavedKey {
    std::string_view name;  // the full name, or the literal of an indexed key
    KeyForm form;
    KeyIndex index;
    SavedValue defaultValue;  // what a read gives when the key is absent (or a protected value fails its check)
    std::string_view cloudField;  // the cloud record's field; empty when not carried
    int cloudOrder;               // the field's position in the record, 1 to 86; 0 when not carried
    CloudReset reset;
    SavedValue resetValue;
    int resetFirstIndex;  // plane 0's ownership is never reset
};

// A stored name resolved against the catalogue: "experience12" -> Experience, index 12.
struct StoredKeyMatch {
    const SavedKey* key = nullptr;
    int index = -1;  // -1 for a fixed name
};

// The catalogue of every saved key: its form, default, and its cloud field with the reset value.
class SavedKeys {
public:
    // The record's field 70, isGeneralTrialsReloaded, is always written false and maps to no key.
    static constexpr std::string_view UnmappedCloudField = "isGeneralTrialsReloaded";
    static constexpr int UnmappedCloudOrder = 70;
    // A volume key that is absent reads 1.0 (and the reader writes it at once).
    static constexpr float VolumeDefault = 1.0f;
    // "01.01.2000 00:00:00": the date value of a time long past, after which every timer has run out.
    static constexpr std::string_view LongPastText = "01.01.2000 00:00:00";

    // In the order of the saved-state tables.
    static std::span<const SavedKey> All();
    // By full name or indexed literal.
    static const SavedKey* Find(std::string_view name);
    // A name as stored: a fixed name, or an indexed literal followed by an index within its range.
    static std::optional<StoredKeyMatch> FindStored(std::string_view storedName);
    // The carried keys in the order of the cloud record's fields.
    static std::vector<const SavedKey*> CloudCarried();
    // How many indices the cloud record's reset covers (planes 0-49, hangar offers 0-5, money hangars
    // 0-2, task and daily trial slots 0-3, general trial slots 0-4); 1 for a fixed name.
    static int IndexCount(KeyIndex index);
};

}  // namespace propwash
