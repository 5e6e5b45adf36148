#include "game/save/SavedKeys.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>

#include "base/Log.h"

namespace propwash {

std::string keys::Indexed(std::string_view literal, int index) {
    // A negative index would spell "isDayTaskCompleted" + (-1) as the fixed name "isDayTaskCompleted-1".
    assert(index >= 0 && "saved key index must not be negative");
    if (index < 0) {
        platform::Log::Error("negative index for saved key " + std::string(literal));
        return std::string(literal) + "#invalid";
    }
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, index).ptr;
    std::string name;
    name.reserve(literal.size() + static_cast<std::size_t>(end - digits));
    name += literal;
    name.append(digits, end);
    return name;
}

namespace {

using F = KeyForm;
using I = KeyIndex;

constexpr SavedValue DefaultFor(KeyForm form) {
    switch (form) {
        case F::Bool: return SavedValue::Of(false);
        case F::BoolArray: return SavedValue::FromCaller();
        case F::Date:
        case F::Text: return SavedValue::OfText("");
        case F::PlainFloat: return SavedValue::Of(static_cast<double>(SavedKeys::VolumeDefault));
        case F::ProtectedFloat:
        case F::ProtectedInt: return SavedValue::Zero();
    }
    return SavedValue::Zero();
}

constexpr SavedValue ResetFor(KeyForm form) {
    switch (form) {
        case F::Bool:
        case F::BoolArray: return SavedValue::Of(false);
        case F::Date: return SavedValue::OfText(SavedKeys::LongPastText);
        case F::Text: return SavedValue::OfText("");
        default: return SavedValue::Zero();
    }
}

// A key the cloud record does not carry.
constexpr SavedKey Local(std::string_view name, KeyForm form, KeyIndex index = I::None) {
    return SavedKey{name, form, index, DefaultFor(form), {}, 0, CloudReset::NotCarried, SavedValue::Zero(), 0};
}

// A carried key whose reset writes the form's neutral value: 0, false, "01.01.2000 00:00:00", "".
constexpr SavedKey Carried(std::string_view name, KeyForm form, KeyIndex index, std::string_view field, int order) {
    return SavedKey{name, form, index, DefaultFor(form), field, order, CloudReset::Value, ResetFor(form), 0};
}

constexpr SavedKey CarriedWithReset(std::string_view name, KeyForm form, std::string_view field, int order,
                                    SavedValue reset) {
    return SavedKey{name, form, I::None, DefaultFor(form), field, order, CloudReset::Value, reset, 0};
}

constexpr SavedKey WithDefault(SavedKey key, SavedValue value) {
    key.defaultValue = value;
    return key;
}

constexpr SavedKey WithReset(SavedKey key, CloudReset reset, int firstIndex = 0) {
    key.reset = reset;
    key.resetFirstIndex = firstIndex;
    return key;
}

using namespace keys;

constexpr auto kCatalogue = std::to_array<SavedKey>({
    // Plane, money and the selected plane
    Carried(Money, F::ProtectedFloat, I::None, "money", 1),
    Carried(Record, F::ProtectedFloat, I::None, "record", 2),
    Carried(IdPlayerPlane, F::ProtectedInt, I::None, "idPlayerPlane", 3),
    WithReset(Carried(IsPlaneBuyed, F::BoolArray, I::Plane, "isPlaneBuyed", 4), CloudReset::Value, 1),
    Carried(Experience, F::ProtectedFloat, I::Plane, "experience", 80),
    Carried(PlaneLvl, F::ProtectedInt, I::Plane, "planeLvl", 79),
    Local(StartSpeed, F::ProtectedFloat),
    Local(MaxSpeed, F::ProtectedFloat),
    Local(ControllAbility, F::ProtectedFloat),
    Local(Multiplier, F::ProtectedFloat),
    Local(Weight, F::ProtectedFloat),
    Local(Power, F::ProtectedFloat),

    // Player statistics
    Carried(TotalTimePlayer, F::ProtectedFloat, I::None, "totalTimePlayer", 9),
    Carried(TotalScorePlayer, F::ProtectedFloat, I::None, "totalScorePlayer", 10),
    Carried(TotalSpeedPlayer, F::ProtectedFloat, I::None, "totalSpeedPlayer", 11),
    Carried(TotalGamesPlayer, F::ProtectedFloat, I::None, "totalGamesPlayer", 12),
    Carried(TotalDistancePlayer, F::ProtectedFloat, I::None, "totalDistancePlayer", 13),
    Carried(TopDistancePlayer, F::ProtectedFloat, I::None, "topDistancePlayer", 14),
    Carried(TotalMoneyPlayer, F::ProtectedFloat, I::None, "totalMoneyPlayer", 15),
    Carried(TotalBypassedPlanes, F::ProtectedFloat, I::None, "totalBypassedPlanes", 18),
    Carried(TotalRainyGames, F::ProtectedFloat, I::None, "totalRainyGames", 19),
    Carried(TasksTotalMoney, F::ProtectedFloat, I::None, "tasksTotalMoney", 16),
    Carried(ContainerTotalMoney, F::ProtectedFloat, I::None, "containerTotalMoney", 17),
    CarriedWithReset(IsRecordingStatistics, F::Bool, "isRecordingStatistics", 58, SavedValue::Of(true)),

    // Plane statistics
    Carried(TotalTime, F::ProtectedFloat, I::Plane, "totalTime", 20),
    Carried(TotalScore, F::ProtectedFloat, I::Plane, "totalScore", 21),
    Carried(TopScore, F::ProtectedFloat, I::Plane, "topScore", 22),
    Carried(TotalSpeed, F::ProtectedFloat, I::Plane, "totalSpeed", 23),
    Carried(TotalGames, F::ProtectedFloat, I::Plane, "totalGames", 24),
    Carried(TotalDistance, F::ProtectedFloat, I::Plane, "totalDistance", 25),
    Carried(TopDistance, F::ProtectedFloat, I::Plane, "topDistance", 26),
    Carried(TotalMoney, F::ProtectedFloat, I::Plane, "totalMoney", 27),
    Carried(BypassedPlanes, F::ProtectedFloat, I::Plane, "bypassedPlanes", 28),
    Carried(RainyGames, F::ProtectedFloat, I::Plane, "rainyGames", 29),

    // Hangars
    Carried(DayOpened, F::ProtectedInt, I::HangarOffer, "dayOpened", 5),
    Carried(RecievedReward, F::ProtectedInt, I::HangarOffer, "recievedReward", 6),
    Carried(LastOpening, F::Date, I::None, "lastOpening", 7),
    Carried(NumberOfNewYear, F::ProtectedInt, I::None, "numberOfNewYear", 59),
    CarriedWithReset(DorvelQuillamet, F::Text, "dorvelQuillamet", 49, SavedValue::OfText("yes")),
    Carried(TotalOpens, F::ProtectedFloat, I::MoneyHangar, "totalOpens", 81),
    Carried(PurcharedHangars, F::ProtectedFloat, I::MoneyHangar, "purcharedHangars", 83),
    Carried(ReciewedHangars, F::ProtectedFloat, I::MoneyHangar, "reciewedHangars", 82),
    Carried(MoneyFromHangar, F::ProtectedFloat, I::MoneyHangar, "moneyFromHangar", 84),
    Carried(PlanesFromHangar, F::ProtectedFloat, I::MoneyHangar, "planesFromHangar", 85),
    Carried(CompensationsFromHangar, F::ProtectedFloat, I::MoneyHangar, "compensationsFromHangar", 86),

    // Shop
    Carried(LastShopReloading, F::Date, I::None, "lastShopReloading", 8),
    Carried(CommonRadnomShopPlaneId, F::ProtectedInt, I::None, "commonRandomShopPlaneId", 77),
    Carried(RareRadnomShopPlaneId, F::ProtectedInt, I::None, "rareRandomShopPlaneId", 78),
    Carried(TrialCoupons, F::ProtectedInt, I::None, "trialCoupons", 63),

    // Daily and weekly tasks
    Carried(LastDayTasks, F::Date, I::None, "lastDayTasks", 30),
    Carried(IsDayTasksReloaded, F::Bool, I::None, "isDayTasksReloaded", 31),
    Carried(IsDayTasksCompleted, F::Bool, I::None, "isDayTasksCompleted", 32),
    Carried(IsAllDayTasksCompleted, F::Bool, I::None, "isAllDayTasksCompleted", 38),
    Carried(DayTaskId, F::ProtectedInt, I::DayTask, "dayTaskId", 33),
    Carried(DayTask, F::ProtectedFloat, I::DayTask, "dayTask", 34),
    Carried(DayReward, F::ProtectedFloat, I::DayTask, "dayReward", 35),
    Carried(CompletedDayTask, F::ProtectedFloat, I::DayTask, "completedDayTask", 36),
    Carried(IsDayTaskCompleted, F::Bool, I::DayTask, "isDayTaskCompleted", 37),
    Carried(LastWeekTasks, F::Date, I::None, "lastWeekTasks", 39),
    Carried(IsWeekTasksReloaded, F::Bool, I::None, "isWeekTasksReloaded", 40),
    Carried(IsWeekTasksCompleted, F::Bool, I::None, "isWeekTasksCompleted", 41),
    Carried(IsAllWeekTasksCompleted, F::Bool, I::None, "isAllWeekTasksCompleted", 47),
    Carried(IsAllTasksCompleted, F::Bool, I::None, "isAllTasksCompleted", 48),
    Carried(WeekTaskId, F::ProtectedInt, I::WeekTask, "weekTaskId", 42),
    Carried(WeekTask, F::ProtectedFloat, I::WeekTask, "weekTask", 43),
    Carried(WeekReward, F::ProtectedFloat, I::WeekTask, "weekReward", 44),
    Carried(CompletedWeekTask, F::ProtectedFloat, I::WeekTask, "completedWeekTask", 45),
    Carried(IsWeekTaskCompleted, F::Bool, I::WeekTask, "isWeekTaskCompleted", 46),

    // Daily and general trials
    Carried(LastDayTrials, F::Date, I::None, "lastDayTrials", 60),
    Carried(IsDayTrialsReloaded, F::Bool, I::None, "isDayTrialsReloaded", 61),
    Carried(DayTrialId, F::ProtectedInt, I::DayTrial, "dayTrialId", 64),
    Carried(DayTrial, F::ProtectedFloat, I::DayTrial, "dayTrial", 65),
    Carried(DayTrialReward, F::ProtectedFloat, I::DayTrial, "dayTrialReward", 66),
    Carried(CompletedDayTrial, F::ProtectedFloat, I::DayTrial, "completedDayTrial", 67),
    Carried(IsDayTrialCompleted, F::Bool, I::DayTrial, "isDayTrialCompleted", 68),
    Carried(DayTrialPlaneId, F::ProtectedInt, I::DayTrial, "dayTrialPlaneId", 69),
    Carried(TrialId, F::ProtectedInt, I::None, "trialId", 62),
    Carried(GeneralTrialId, F::ProtectedInt, I::GeneralTrial, "generalTrialId", 71),
    Carried(GeneralTrialTask, F::ProtectedFloat, I::GeneralTrial, "generalTrialTask", 72),
    Carried(GeneralTrialReward, F::ProtectedFloat, I::GeneralTrial, "generalTrialReward", 73),
    Carried(CompletedGeneralTrial, F::ProtectedFloat, I::GeneralTrial, "completedGeneralTrial", 74),
    Carried(IsGeneralTrialCompleted, F::Bool, I::GeneralTrial, "isGeneralTrialCompleted", 75),
    Carried(GeneralTrialPlaneId, F::ProtectedInt, I::GeneralTrial, "generalTrialPlaneId", 76),

    // Account and login
    Local(PlayerEmail, F::Text),
    Local(LastPlayerEmail, F::Text),
    Local(LastEmailLogin, F::Text),
    WithReset(Carried(LastLoginTime, F::Date, I::None, "lastLoginTime", 51), CloudReset::CurrentTime),
    Carried(PlayerRegisterDate, F::Date, I::None, "playerRegisterDate", 52),
    Carried(LastSaveTime, F::Date, I::None, "lastSaveTime", 53),
    Local(LastOfflineSave, F::Date),
    Carried(Backup0, F::Date, I::None, "backupYesterday", 54),
    Carried(Backup1, F::Date, I::None, "backupBeforeYesterday", 55),
    Carried(Backup2, F::Date, I::None, "backup10DaysAgo", 56),
    Carried(Backup3, F::Date, I::None, "backup30DaysAgo", 57),
    Local(IsOutdatedVersion, F::Bool),
    Local(TechnicalWorks, F::Bool),
    WithReset(Carried(AntiCheatTriggers, F::ProtectedInt, I::None, "antiCheatTriggers", 50), CloudReset::NotReset),
    Local(Changelog, F::ProtectedInt),

    // Settings
    WithDefault(Local(TargetFrameRate, F::ProtectedInt), SavedValue::Of(60.0)),
    Local(MusicInMenuId, F::ProtectedInt),
});

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::span<const SavedKey> SavedKeys::All() { return kCatalogue; }

const SavedKey* SavedKeys::Find(std::string_view name) {
    const auto found = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                                    [name](const SavedKey& key) { return key.name == name; });
    return found == kCatalogue.end() ? nullptr : &*found;
}

std::optional<StoredKeyMatch> SavedKeys::FindStored(std::string_view storedName) {
    if (const SavedKey* fixed = Find(storedName); fixed != nullptr && fixed->index == I::None) {
        return StoredKeyMatch{fixed, -1};
    }
    std::size_t digitsStart = storedName.size();
    while (digitsStart > 0 && IsDigit(storedName[digitsStart - 1])) --digitsStart;
    const std::string_view digits = storedName.substr(digitsStart);
    // No index, or one written with a leading zero, is not a stored form.
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0') || digits.size() > 4) return std::nullopt;
    const SavedKey* literal = Find(storedName.substr(0, digitsStart));
    if (literal == nullptr || literal->index == I::None) return std::nullopt;
    int index = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), index);
    if (index >= IndexCount(literal->index)) return std::nullopt;
    return StoredKeyMatch{literal, index};
}

std::vector<const SavedKey*> SavedKeys::CloudCarried() {
    std::vector<const SavedKey*> carried;
    for (const SavedKey& key : kCatalogue) {
        if (key.reset != CloudReset::NotCarried) carried.push_back(&key);
    }
    std::sort(carried.begin(), carried.end(),
              [](const SavedKey* a, const SavedKey* b) { return a->cloudOrder < b->cloudOrder; });
    return carried;
}

int SavedKeys::IndexCount(KeyIndex index) {
    switch (index) {
        case I::None: return 1;
        case I::Plane: return 50;
        case I::HangarOffer: return 6;
        case I::MoneyHangar: return 3;
        case I::DayTask:
        case I::WeekTask:
        case I::DayTrial: return 4;
        case I::GeneralTrial: return 5;
    }
    return 1;
}

}  // namespace propwash
