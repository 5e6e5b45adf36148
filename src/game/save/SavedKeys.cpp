/*
 * Holds the one table that says how each saved key is stored, what a missing key reads as and what
 * the cloud record does with it. Small constexpr builders make a row from a typed key and then
 * adjust it, so the table is complete at compile time and never changes. Lookups go through Find,
 * which hands out pointers into the table; FindStored builds on it to split a stored name into key
 * and index, bounded by IndexCount. CloudCarried picks out the rows that belong to the record and
 * puts them in field order.
 */
#include "game/save/SavedKeys.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace propwash {

// Writes into an oversized string and trims it to the length WriteIndexedName returns:
// "experience" gives a 26-character buffer, cut to 12 for "experience12". The longest int,
// -2147483648, takes 11 characters, so the spare 16 are enough.
std::string keys::Indexed(std::string_view literal, int index) {
    constexpr std::size_t kIndexRoom = 16;  // "#invalid" or any int
    std::string name(literal.size() + kIndexRoom, '\0');
    name.resize(detail::WriteIndexedName(name, literal, index));
    return name;
}

namespace {

using F = KeyForm;
using I = KeyIndex;

// What a read yields when nothing is stored. It differs from ResetFor for dates, which are absent
// here but a long past date after a reset, and for plain floats, which are 1.0 here.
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
        // Covers the protected numbers and PlainFloat. The plain floats in the table are all
        // Local, so this zero never becomes a volume's reset value.
        default: return SavedValue::Zero();
    }
}

template <KeyForm Form>
constexpr SavedKey Entry(const TypedKey<Form>& key) {
    // The form is deduced from the key's type, so a row cannot disagree with the way its key is
    // read. The initialisers are positional and must follow the field order of SavedKey.
    return SavedKey{key.Name(), Form, I::None, DefaultFor(Form), {}, 0, CloudReset::NotCarried, SavedValue::Zero(), 0};
}

template <typename Key>
constexpr SavedKey Entry(const IndexedKey<Key>& key) {
    // The row stores the bare literal and the kind of index, so one row stands for the whole
    // family: "experience" covers experience0 to experience49.
    return SavedKey{key.Literal(), Key::kForm, key.Index(), DefaultFor(Key::kForm), {}, 0, CloudReset::NotCarried,
                    SavedValue::Zero(), 0};
}

// A key the cloud record does not carry.
template <typename Key>
constexpr SavedKey Local(const Key& key) {
    return Entry(key);
}

// A carried key whose reset writes the form's neutral value: 0, false, "01.01.2000 00:00:00", "".
template <typename Key>
constexpr SavedKey Carried(const Key& key, std::string_view field, int order) {
    SavedKey entry = Entry(key);
    entry.cloudField = field;
    entry.cloudOrder = order;
    // Marks the row as carried, which is what CloudCarried selects on. WithReset may replace this
    // mode afterwards, so it has to wrap Carried and not the other way round.
    entry.reset = CloudReset::Value;
    entry.resetValue = ResetFor(entry.form);
    return entry;
}

// The reset value must be of the kind the key's form expects. Texts need OfText: a string literal
// passed to Of would convert to bool and select that overload.
template <typename Key>
constexpr SavedKey CarriedWithReset(const Key& key, std::string_view field, int order, SavedValue reset) {
    SavedKey entry = Carried(key, field, order);
    entry.resetValue = reset;
    return entry;
}

// A boolean family read and written as one array (the plane ownership), so an element that holds
// neither "T" nor "F" keeps the caller's value.
constexpr SavedKey AsArray(SavedKey key) {
    // From here the row's form differs from the key type's own, PlainBool. The reset value stays
    // as Carried set it, since both boolean forms reset to false.
    key.form = F::BoolArray;
    key.defaultValue = DefaultFor(F::BoolArray);
    return key;
}

constexpr SavedKey WithDefault(SavedKey key, SavedValue value) {
    key.defaultValue = value;
    return key;
}

// Only the mode and the starting index change; resetValue is kept. A firstIndex of 1 on
// isPlaneBuyed makes the reset cover planes 1 to 49 and leave plane 0 owned as it was.
constexpr SavedKey WithReset(SavedKey key, CloudReset reset, int firstIndex = 0) {
    key.reset = reset;
    key.resetFirstIndex = firstIndex;
    return key;
}

using namespace keys;

// Rows are grouped by topic, and All returns them in this order; the number in a row is the
// field's place in the cloud record. The carried rows use 1 to 86 once each, except 70, which is
// UnmappedCloudOrder. The field name may differ from the store key, as with backup0 and
// "backupYesterday", so neither can be derived from the other.
constexpr auto kCatalogue = std::to_array<SavedKey>({
    // Plane, money and the selected plane
    Carried(Money, "money", 1),
    Carried(Record, "record", 2),
    Carried(IdPlayerPlane, "idPlayerPlane", 3),
    WithReset(AsArray(Carried(IsPlaneBuyed, "isPlaneBuyed", 4)), CloudReset::Value, 1),
    Carried(Experience, "experience", 80),
    Carried(PlaneLvl, "planeLvl", 79),
    Local(StartSpeed),
    Local(MaxSpeed),
    Local(ControllAbility),
    Local(Multiplier),
    Local(Weight),
    Local(Power),

    // Player statistics
    Carried(TotalTimePlayer, "totalTimePlayer", 9),
    Carried(TotalScorePlayer, "totalScorePlayer", 10),
    Carried(TotalSpeedPlayer, "totalSpeedPlayer", 11),
    Carried(TotalGamesPlayer, "totalGamesPlayer", 12),
    Carried(TotalDistancePlayer, "totalDistancePlayer", 13),
    Carried(TopDistancePlayer, "topDistancePlayer", 14),
    Carried(TotalMoneyPlayer, "totalMoneyPlayer", 15),
    Carried(TotalBypassedPlanes, "totalBypassedPlanes", 18),
    Carried(TotalRainyGames, "totalRainyGames", 19),
    Carried(TasksTotalMoney, "tasksTotalMoney", 16),
    Carried(ContainerTotalMoney, "containerTotalMoney", 17),
    CarriedWithReset(IsRecordingStatistics, "isRecordingStatistics", 58, SavedValue::Of(true)),

    // Plane statistics
    Carried(TotalTime, "totalTime", 20),
    Carried(TotalScore, "totalScore", 21),
    Carried(TopScore, "topScore", 22),
    Carried(TotalSpeed, "totalSpeed", 23),
    Carried(TotalGames, "totalGames", 24),
    Carried(TotalDistance, "totalDistance", 25),
    Carried(TopDistance, "topDistance", 26),
    Carried(TotalMoney, "totalMoney", 27),
    Carried(BypassedPlanes, "bypassedPlanes", 28),
    Carried(RainyGames, "rainyGames", 29),

    // Hangars
    Carried(DayOpened, "dayOpened", 5),
    Carried(RecievedReward, "recievedReward", 6),
    Carried(LastOpening, "lastOpening", 7),
    Carried(NumberOfNewYear, "numberOfNewYear", 59),
    CarriedWithReset(DorvelQuillamet, "dorvelQuillamet", 49, SavedValue::OfText("yes")),
    Carried(TotalOpens, "totalOpens", 81),
    Carried(PurcharedHangars, "purcharedHangars", 83),
    Carried(ReciewedHangars, "reciewedHangars", 82),
    Carried(MoneyFromHangar, "moneyFromHangar", 84),
    Carried(PlanesFromHangar, "planesFromHangar", 85),
    Carried(CompensationsFromHangar, "compensationsFromHangar", 86),

    // Shop
    Carried(LastShopReloading, "lastShopReloading", 8),
    Carried(CommonRadnomShopPlaneId, "commonRandomShopPlaneId", 77),
    Carried(RareRadnomShopPlaneId, "rareRandomShopPlaneId", 78),
    Carried(TrialCoupons, "trialCoupons", 63),

    // Daily and weekly tasks
    Carried(LastDayTasks, "lastDayTasks", 30),
    Carried(IsDayTasksReloaded, "isDayTasksReloaded", 31),
    Carried(IsDayTasksCompleted, "isDayTasksCompleted", 32),
    Carried(IsAllDayTasksCompleted, "isAllDayTasksCompleted", 38),
    Carried(DayTaskId, "dayTaskId", 33),
    Carried(DayTask, "dayTask", 34),
    Carried(DayReward, "dayReward", 35),
    Carried(CompletedDayTask, "completedDayTask", 36),
    Carried(IsDayTaskCompleted, "isDayTaskCompleted", 37),
    Carried(LastWeekTasks, "lastWeekTasks", 39),
    Carried(IsWeekTasksReloaded, "isWeekTasksReloaded", 40),
    Carried(IsWeekTasksCompleted, "isWeekTasksCompleted", 41),
    Carried(IsAllWeekTasksCompleted, "isAllWeekTasksCompleted", 47),
    Carried(IsAllTasksCompleted, "isAllTasksCompleted", 48),
    Carried(WeekTaskId, "weekTaskId", 42),
    Carried(WeekTask, "weekTask", 43),
    Carried(WeekReward, "weekReward", 44),
    Carried(CompletedWeekTask, "completedWeekTask", 45),
    Carried(IsWeekTaskCompleted, "isWeekTaskCompleted", 46),

    // Daily and general trials
    Carried(LastDayTrials, "lastDayTrials", 60),
    Carried(IsDayTrialsReloaded, "isDayTrialsReloaded", 61),
    Carried(DayTrialId, "dayTrialId", 64),
    Carried(DayTrial, "dayTrial", 65),
    Carried(DayTrialReward, "dayTrialReward", 66),
    Carried(CompletedDayTrial, "completedDayTrial", 67),
    Carried(IsDayTrialCompleted, "isDayTrialCompleted", 68),
    Carried(DayTrialPlaneId, "dayTrialPlaneId", 69),
    Carried(TrialId, "trialId", 62),
    Carried(GeneralTrialId, "generalTrialId", 71),
    Carried(GeneralTrialTask, "generalTrialTask", 72),
    Carried(GeneralTrialReward, "generalTrialReward", 73),
    Carried(CompletedGeneralTrial, "completedGeneralTrial", 74),
    Carried(IsGeneralTrialCompleted, "isGeneralTrialCompleted", 75),
    Carried(GeneralTrialPlaneId, "generalTrialPlaneId", 76),

    // Account and login
    Local(PlayerEmail),
    Local(LastPlayerEmail),
    Local(LastEmailLogin),
    WithReset(Carried(LastLoginTime, "lastLoginTime", 51), CloudReset::CurrentTime),
    Carried(PlayerRegisterDate, "playerRegisterDate", 52),
    Carried(LastSaveTime, "lastSaveTime", 53),
    Local(LastOfflineSave),
    Carried(Backup0, "backupYesterday", 54),
    Carried(Backup1, "backupBeforeYesterday", 55),
    Carried(Backup2, "backup10DaysAgo", 56),
    Carried(Backup3, "backup30DaysAgo", 57),
    Local(IsOutdatedVersion),
    Local(TechnicalWorks),
    WithReset(Carried(AntiCheatTriggers, "antiCheatTriggers", 50), CloudReset::NotReset),
    Local(Changelog),
    Local(FirstFlightSurvived),
    Local(SyncedPlayerId),
    Local(SyncedRecordDigest),
    Local(SyncedProgressDigest),
    Local(SentRecordDigests),
    Local(AccountChangePending),
    Local(NewYearGiftShown),

    // Settings
    WithDefault(Local(TargetFrameRate), SavedValue::Of(60.0)),
    Local(MusicInMenuId),
    Local(MusicVolume),
    Local(SoundVolume),
});

// Plain ASCII comparison: unlike std::isdigit, it is well defined for negative char values, which
// UTF-8 bytes can give.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::span<const SavedKey> SavedKeys::All() { return kCatalogue; }

// Exact, case-sensitive linear search; null when there is no match. A hit may be an indexed
// family's literal, so a caller that needs a complete stored name must check the index field too.
const SavedKey* SavedKeys::Find(std::string_view name) {
    const auto found = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                                    [name](const SavedKey& key) { return key.name == name; });
    return found == kCatalogue.end() ? nullptr : &*found;
}

std::optional<StoredKeyMatch> SavedKeys::FindStored(std::string_view storedName) {
    // Fixed names go first because some end in digits: "backup2" would otherwise be split into
    // "backup" and 2 and not be found.
    if (const SavedKey* fixed = Find(storedName); fixed != nullptr && fixed->index == I::None) {
        return StoredKeyMatch{fixed, -1};
    }
    std::size_t digitsStart = storedName.size();
    while (digitsStart > 0 && IsDigit(storedName[digitsStart - 1])) --digitsStart;
    // A lone "0" passes but "07" does not, so each element has exactly one accepted spelling, the
    // one Indexed writes.
    const std::string_view digits = storedName.substr(digitsStart);
    // No index, or one written with a leading zero, is not a stored form.
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0') || digits.size() > 4) return std::nullopt;
    const SavedKey* literal = Find(storedName.substr(0, digitsStart));
    // A fixed key followed by digits is refused too: "money5" finds "money", which takes no index.
    if (literal == nullptr || literal->index == I::None) return std::nullopt;
    int index = 0;
    // The result needs no check: there are one to four characters, all digits, so the value is at
    // most 9999.
    std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // The count is one past the last index: "planeLvl49" matches, "planeLvl50" does not.
    if (index >= IndexCount(literal->index)) return std::nullopt;
    return StoredKeyMatch{literal, index};
}

std::vector<const SavedKey*> SavedKeys::CloudCarried() {
    std::vector<const SavedKey*> carried;
    for (const SavedKey& key : kCatalogue) {
        // Keys marked NotReset stay in: antiCheatTriggers is part of the record even though the
        // reset skips it.
        if (key.reset != CloudReset::NotCarried) carried.push_back(&key);
    }
    // Positions in the result are not field numbers: field 70 has no key, so 69 is followed by 71.
    // Use cloudOrder to place a field.
    std::sort(carried.begin(), carried.end(),
              [](const SavedKey* a, const SavedKey* b) { return a->cloudOrder < b->cloudOrder; });
    return carried;
}

// These counts also bound the indices FindStored accepts, so changing one changes which stored
// names are recognised. A fixed name counts as 1, letting a loop over indices run once for it.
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
