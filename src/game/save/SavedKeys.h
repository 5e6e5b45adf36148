#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/save/IndexedKey.h"
#include "game/save/TypedKey.h"

namespace propwash {

// Every saved key, spelled once, typed by the form it is stored in. Names are case-sensitive and kept
// letter for letter, old misspellings included ("recievedReward", "purcharedHangars",
// "reciewedHangars", "commonRadnomShopPlaneId", "controllAbility", "isPlaneBuyed"): saves and cloud
// records already use them. An indexed key is its literal followed by the index: keys::Experience[12].
namespace keys {

// The literal followed by the index in decimal, no separator, no leading zeros ("experience12"), for
// code that walks the catalogue's names rather than using a key.
std::string Indexed(std::string_view literal, int index);

// Plane, money and the selected plane
inline constexpr ProtectedFloat Money{"money"};
inline constexpr ProtectedFloat Record{"record"};
inline constexpr ProtectedInt IdPlayerPlane{"idPlayerPlane"};
inline constexpr IndexedKey<PlainBool> IsPlaneBuyed{"isPlaneBuyed", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedFloat> Experience{"experience", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedInt> PlaneLvl{"planeLvl", KeyIndex::Plane};
inline constexpr ProtectedFloat StartSpeed{"startSpeed"};
inline constexpr ProtectedFloat MaxSpeed{"maxSpeed"};
inline constexpr ProtectedFloat ControllAbility{"controllAbility"};
inline constexpr ProtectedFloat Multiplier{"multiplier"};
inline constexpr ProtectedFloat Weight{"weight"};
inline constexpr ProtectedFloat Power{"power"};

// Player statistics
inline constexpr ProtectedFloat TotalTimePlayer{"totalTimePlayer"};
inline constexpr ProtectedFloat TotalScorePlayer{"totalScorePlayer"};
inline constexpr ProtectedFloat TotalSpeedPlayer{"totalSpeedPlayer"};
inline constexpr ProtectedFloat TotalGamesPlayer{"totalGamesPlayer"};
inline constexpr ProtectedFloat TotalDistancePlayer{"totalDistancePlayer"};
inline constexpr ProtectedFloat TopDistancePlayer{"topDistancePlayer"};
inline constexpr ProtectedFloat TotalMoneyPlayer{"totalMoneyPlayer"};
inline constexpr ProtectedFloat TotalBypassedPlanes{"totalBypassedPlanes"};
inline constexpr ProtectedFloat TotalRainyGames{"totalRainyGames"};
inline constexpr ProtectedFloat TasksTotalMoney{"tasksTotalMoney"};
inline constexpr ProtectedFloat ContainerTotalMoney{"containerTotalMoney"};
inline constexpr PlainBool IsRecordingStatistics{"isRecordingStatistics"};

// Plane statistics, each + plane id
inline constexpr IndexedKey<ProtectedFloat> TotalTime{"totalTime", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedFloat> TotalScore{"totalScore", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedFloat> TopScore{"topScore", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedFloat> TotalSpeed{"totalSpeed", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedFloat> TotalGames{"totalGames", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedFloat> TotalDistance{"totalDistance", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedFloat> TopDistance{"topDistance", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedFloat> TotalMoney{"totalMoney", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedFloat> BypassedPlanes{"bypassedPlanes", KeyIndex::Plane};
inline constexpr IndexedKey<ProtectedFloat> RainyGames{"rainyGames", KeyIndex::Plane};

// Hangars
inline constexpr IndexedKey<ProtectedInt> DayOpened{"dayOpened", KeyIndex::HangarOffer};
inline constexpr IndexedKey<ProtectedInt> RecievedReward{"recievedReward", KeyIndex::HangarOffer};
inline constexpr PlainDate LastOpening{"lastOpening"};
inline constexpr ProtectedInt NumberOfNewYear{"numberOfNewYear"};
inline constexpr PlainString DorvelQuillamet{"DorvelQuillamet"};
inline constexpr IndexedKey<ProtectedFloat> TotalOpens{"totalOpens", KeyIndex::MoneyHangar};
inline constexpr IndexedKey<ProtectedFloat> PurcharedHangars{"purcharedHangars", KeyIndex::MoneyHangar};
inline constexpr IndexedKey<ProtectedFloat> ReciewedHangars{"reciewedHangars", KeyIndex::MoneyHangar};
inline constexpr IndexedKey<ProtectedFloat> MoneyFromHangar{"moneyFromHangar", KeyIndex::MoneyHangar};
inline constexpr IndexedKey<ProtectedFloat> PlanesFromHangar{"planesFromHangar", KeyIndex::MoneyHangar};
inline constexpr IndexedKey<ProtectedFloat> CompensationsFromHangar{"compensationsFromHangar", KeyIndex::MoneyHangar};

// Shop
inline constexpr PlainDate LastShopReloading{"lastShopReloading"};
inline constexpr ProtectedInt CommonRadnomShopPlaneId{"commonRadnomShopPlaneId"};
inline constexpr ProtectedInt RareRadnomShopPlaneId{"rareRadnomShopPlaneId"};
inline constexpr ProtectedInt TrialCoupons{"trialCoupons"};

// Daily and weekly tasks
inline constexpr PlainDate LastDayTasks{"lastDayTasks"};
inline constexpr PlainBool IsDayTasksReloaded{"isDayTasksReloaded"};
inline constexpr PlainBool IsDayTasksCompleted{"isDayTasksCompleted"};
inline constexpr PlainBool IsAllDayTasksCompleted{"isDayTaskCompleted-1"};  // fixed name
inline constexpr IndexedKey<ProtectedInt> DayTaskId{"dayTaskId", KeyIndex::DayTask};
inline constexpr IndexedKey<ProtectedFloat> DayTask{"dayTask", KeyIndex::DayTask};
inline constexpr IndexedKey<ProtectedFloat> DayReward{"dayReward", KeyIndex::DayTask};
inline constexpr IndexedKey<ProtectedFloat> CompletedDayTask{"completedDayTask", KeyIndex::DayTask};
inline constexpr IndexedKey<PlainBool> IsDayTaskCompleted{"isDayTaskCompleted", KeyIndex::DayTask};
inline constexpr PlainDate LastWeekTasks{"lastWeekTasks"};
inline constexpr PlainBool IsWeekTasksReloaded{"isWeekTasksReloaded"};
inline constexpr PlainBool IsWeekTasksCompleted{"isWeekTasksCompleted"};
inline constexpr PlainBool IsAllWeekTasksCompleted{"isWeekTaskCompleted-2"};  // fixed name
inline constexpr PlainBool IsAllTasksCompleted{"isWeekTaskCompleted-3"};      // fixed name
inline constexpr IndexedKey<ProtectedInt> WeekTaskId{"weekTaskId", KeyIndex::WeekTask};
inline constexpr IndexedKey<ProtectedFloat> WeekTask{"weekTask", KeyIndex::WeekTask};
inline constexpr IndexedKey<ProtectedFloat> WeekReward{"weekReward", KeyIndex::WeekTask};
inline constexpr IndexedKey<ProtectedFloat> CompletedWeekTask{"completedWeekTask", KeyIndex::WeekTask};
inline constexpr IndexedKey<PlainBool> IsWeekTaskCompleted{"isWeekTaskCompleted", KeyIndex::WeekTask};

// Daily and general trials
inline constexpr PlainDate LastDayTrials{"lastDayTrials"};
inline constexpr PlainBool IsDayTrialsReloaded{"isDayTrialsReloaded"};
inline constexpr IndexedKey<ProtectedInt> DayTrialId{"dayTrialId", KeyIndex::DayTrial};
inline constexpr IndexedKey<ProtectedFloat> DayTrial{"dayTrial", KeyIndex::DayTrial};
inline constexpr IndexedKey<ProtectedFloat> DayTrialReward{"dayTrialReward", KeyIndex::DayTrial};
inline constexpr IndexedKey<ProtectedFloat> CompletedDayTrial{"completedDayTrial", KeyIndex::DayTrial};
inline constexpr IndexedKey<PlainBool> IsDayTrialCompleted{"isDayTrialCompleted", KeyIndex::DayTrial};
inline constexpr IndexedKey<ProtectedInt> DayTrialPlaneId{"dayTrialPlaneId", KeyIndex::DayTrial};
inline constexpr ProtectedInt TrialId{"trialId"};
inline constexpr IndexedKey<ProtectedInt> GeneralTrialId{"generalTrialId", KeyIndex::GeneralTrial};
inline constexpr IndexedKey<ProtectedFloat> GeneralTrialTask{"generalTrialTask", KeyIndex::GeneralTrial};
inline constexpr IndexedKey<ProtectedFloat> GeneralTrialReward{"generalTrialReward", KeyIndex::GeneralTrial};
inline constexpr IndexedKey<ProtectedFloat> CompletedGeneralTrial{"completedGeneralTrial", KeyIndex::GeneralTrial};
inline constexpr IndexedKey<PlainBool> IsGeneralTrialCompleted{"isGeneralTrialCompleted", KeyIndex::GeneralTrial};
inline constexpr IndexedKey<ProtectedInt> GeneralTrialPlaneId{"generalTrialPlaneId", KeyIndex::GeneralTrial};

// Account and login
inline constexpr PlainString PlayerEmail{"playerEmail"};
inline constexpr PlainString LastPlayerEmail{"lastPlayerEmail"};
inline constexpr PlainString LastEmailLogin{"lastEmailLogin"};
inline constexpr PlainDate LastLoginTime{"lastLoginTime"};
inline constexpr PlainDate PlayerRegisterDate{"playerRegisterDate"};
inline constexpr PlainDate LastSaveTime{"lastSaveTime"};
inline constexpr PlainDate LastOfflineSave{"lastOfflineSave"};
inline constexpr PlainDate Backup0{"backup0"};  // fixed names, not indexed keys
inline constexpr PlainDate Backup1{"backup1"};
inline constexpr PlainDate Backup2{"backup2"};
inline constexpr PlainDate Backup3{"backup3"};
inline constexpr PlainBool IsOutdatedVersion{"isOutdatedVersion"};
inline constexpr PlainBool TechnicalWorks{"technicalWorks"};
inline constexpr ProtectedInt AntiCheatTriggers{"antiCheatTriggers"};
// This device's view of its cloud save: the player id of its last acknowledged "Data" save and the
// digests of that record's text and of its progress (the record without its save time).
inline constexpr PlainString SyncedPlayerId{"syncedPlayerId"};
inline constexpr PlainString SyncedRecordDigest{"syncedRecordDigest"};
inline constexpr PlainString SyncedProgressDigest{"syncedProgressDigest"};
// The digests of the "Data" records sent since the newest acknowledged one, oldest first and
// separated by spaces: any of them may have landed unanswered, as several can be on their way.
inline constexpr PlainString SentRecordDigests{"sentRecordDigests"};
// «Сменить аккаунт» was used; the next login decides whether the account really changed.
inline constexpr PlainBool AccountChangePending{"accountChangePending"};
inline constexpr ProtectedInt Changelog{"changelog"};
inline constexpr PlainBool FirstFlightSurvived{"firstFlightSurvived"};  // a flight has lasted 15 s: no more flying hint
inline constexpr PlainDate NewYearGiftShown{"newYearGiftShown"};  // when this device last showed the gift window

// Settings
inline constexpr ProtectedInt TargetFrameRate{"targetFrameRate"};
inline constexpr ProtectedInt MusicInMenuId{"musicInMenuId"};
inline constexpr PlainFloat MusicVolume{"musicVolume"};  // the menu music
inline constexpr PlainFloat SoundVolume{"soundVolume"};  // the flight's and the menu's sounds

}  // namespace keys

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
    template <KeyForm Form>
    static const SavedKey* Find(const TypedKey<Form>& key) {
        return Find(key.Name());
    }
    template <typename Key>
    static const SavedKey* Find(const IndexedKey<Key>& key) {
        return Find(key.Literal());
    }
    // A name as stored: a fixed name, or an indexed literal followed by an index within its range.
    static std::optional<StoredKeyMatch> FindStored(std::string_view storedName);
    // The carried keys in the order of the cloud record's fields.
    static std::vector<const SavedKey*> CloudCarried();
    // How many indices the cloud record's reset covers (planes 0-49, hangar offers 0-5, money hangars
    // 0-2, task and daily trial slots 0-3, general trial slots 0-4); 1 for a fixed name.
    static int IndexCount(KeyIndex index);
};

}  // namespace propwash
