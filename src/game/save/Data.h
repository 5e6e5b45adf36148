/*
 * Holds the record as plain members and offers one walk over them, so that the JSON code and the
 * key mapping share a single list of names in an agreed order. A member takes part in saving only
 * if ForEachField visits it; declaring it is not enough. The walk hands out references, so the
 * same function fills a Data and reads a const one. Position matters as well as name, because
 * CloudRecord finds a field's key by counting visits.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace propwash {

// The whole saved state as one plain record: what the game sends to the backend as the per-player
// entry "Data" (and its backups) and applies back at login. Field names are the record's JSON member
// names, in this order; CloudRecord maps them to the saved keys, DataJson converts them. An array a
// record does not carry (older records lack some) is empty.
struct Data {
    // The initial values double as the meaning of an absent member: FromJson starts from a fresh
    // Data and touches only what the text contains. For a single value this has a consequence on
    // Apply, which writes the 0 into the key, whereas an absent array writes nothing.
    float money = 0.0f;
    // Single precision holds whole numbers exactly only up to 16777216; 16777217 is stored as
    // 16777216.
    float record = 0.0f;
    int idPlayerPlane = 0;
    // std::vector<bool> packs its elements into bits, so generic code cannot take a bool& to one.
    // The readers and writers therefore go through a plain bool. Build gives this array one slot
    // per entry of the ownership array.
    std::vector<bool> isPlaneBuyed;
    // An element must be a whole number within 32 bits. In JSON 3 and 3.0 are accepted, but a
    // single 2.5 makes the entire record unreadable.
    std::vector<int> dayOpened;
    std::vector<int> recievedReward;
    // Times travel as text and are not parsed or checked by the record or its JSON conversion, so
    // malformed text passes through unchanged.
    std::string lastOpening;
    std::string lastShopReloading;
    float totalTimePlayer = 0.0f;
    float totalScorePlayer = 0.0f;
    float totalSpeedPlayer = 0.0f;
    float totalGamesPlayer = 0.0f;
    float totalDistancePlayer = 0.0f;
    float topDistancePlayer = 0.0f;
    float totalMoneyPlayer = 0.0f;
    float tasksTotalMoney = 0.0f;
    float containerTotalMoney = 0.0f;
    float totalBypassedPlanes = 0.0f;
    float totalRainyGames = 0.0f;
    // The record stores no expected length for its arrays. Build sizes them when it reads the
    // keys, and Apply limits each one by its own key's slot count.
    std::vector<float> totalTime;
    std::vector<float> totalScore;
    std::vector<float> topScore;
    std::vector<float> totalSpeed;
    std::vector<float> totalGames;
    std::vector<float> totalDistance;
    std::vector<float> topDistance;
    std::vector<float> totalMoney;
    std::vector<float> bypassedPlanes;
    std::vector<float> rainyGames;
    std::string lastDayTasks;
    bool isDayTasksReloaded = false;
    bool isDayTasksCompleted = false;
    // This array and its neighbours are separate lists and nothing here ties their lengths
    // together, so code that pairs them by index has to check each length.
    std::vector<int> dayTaskId;
    std::vector<float> dayTask;
    std::vector<float> dayReward;
    // A float array, unlike the similarly named isDayTaskCompleted, which holds bools. The JSON
    // reader does not convert between the two: true in this array, or 1 in the other, rejects the
    // record.
    std::vector<float> completedDayTask;
    std::vector<bool> isDayTaskCompleted;
    bool isAllDayTasksCompleted = false;
    std::string lastWeekTasks;
    bool isWeekTasksReloaded = false;
    bool isWeekTasksCompleted = false;
    std::vector<int> weekTaskId;
    std::vector<float> weekTask;
    std::vector<float> weekReward;
    std::vector<float> completedWeekTask;
    std::vector<bool> isWeekTaskCompleted;
    bool isAllWeekTasksCompleted = false;
    bool isAllTasksCompleted = false;
    std::string dorvelQuillamet;
    int antiCheatTriggers = 0;
    // Build fills this from its key, but Apply ignores the value and stores the current time. The
    // same holds for lastSaveTime, except that Build also replaces what it read with the current
    // time.
    std::string lastLoginTime;
    std::string playerRegisterDate;
    std::string lastSaveTime;
    // Carried as ordinary text. Quotes and backslashes inside are escaped on writing and restored
    // by the parser, so the content may itself contain JSON.
    std::string backupYesterday;
    std::string backupBeforeYesterday;
    std::string backup10DaysAgo;
    std::string backup30DaysAgo;
    bool isRecordingStatistics = false;
    // Together with playerRegisterDate, this is what CloudRecord::Reset takes from the
    // registration values when they are given.
    int numberOfNewYear = 0;
    std::string lastDayTrials;
    bool isDayTrialsReloaded = false;
    int trialId = 0;
    int trialCoupons = 0;
    std::vector<int> dayTrialId;
    std::vector<float> dayTrial;
    std::vector<float> dayTrialReward;
    std::vector<float> completedDayTrial;
    std::vector<bool> isDayTrialCompleted;
    std::vector<int> dayTrialPlaneId;
    // A text that says true here still parses, but Apply finds no key for the field and drops it.
    bool isGeneralTrialsReloaded = false;  // always false; carries no key
    std::vector<int> generalTrialId;
    std::vector<float> generalTrialTask;
    std::vector<float> generalTrialReward;
    std::vector<float> completedGeneralTrial;
    std::vector<bool> isGeneralTrialCompleted;
    std::vector<int> generalTrialPlaneId;
    int commonRandomShopPlaneId = 0;
    int rareRandomShopPlaneId = 0;
    std::vector<int> planeLvl;
    std::vector<float> experience;
    std::vector<float> totalOpens;
    // The spelling is part of the saved format. If the visited name changed, records already
    // written would have this member skipped as unknown, and the key lookup would fail unless
    // cloudField changed too.
    std::vector<float> reciewedHangars;
    std::vector<float> purcharedHangars;
    std::vector<float> moneyFromHangar;
    std::vector<float> planesFromHangar;
    std::vector<float> compensationsFromHangar;

    // Must equal the number of visit calls below. It sizes the key table in CloudRecord, which is
    // filled by counting visits: too small a number would write past the table's end, and too
    // large a one would leave null entries.
    static constexpr int kFieldCount = 86;

    // Calls visit(name, field) for every field in record order; Record is Data or const Data.
    template <class Record, class Visitor>
    static void ForEachField(Record& data, Visitor&& visit);

    // Compares member by member with exact float equality. A record containing NaN is unequal even
    // to itself, while 0.0 and -0.0 count as equal.
    bool operator==(const Data&) const = default;
};

// The visitor is called as the same object each time, so it can keep a counter or a first-item
// flag between calls. It must accept each field type used here, which is why callers pass generic
// lambdas and branch on the type at compile time.
template <class Record, class Visitor>
void Data::ForEachField(Record& d, Visitor&& visit) {
    // Position 0. Inserting a visit moves the later positions, which is harmless as long as they
    // are only used within one run and not stored.
    visit(std::string_view("money"), d.money);
    visit(std::string_view("record"), d.record);
    visit(std::string_view("idPlayerPlane"), d.idPlayerPlane);
    visit(std::string_view("isPlaneBuyed"), d.isPlaneBuyed);
    visit(std::string_view("dayOpened"), d.dayOpened);
    visit(std::string_view("recievedReward"), d.recievedReward);
    visit(std::string_view("lastOpening"), d.lastOpening);
    visit(std::string_view("lastShopReloading"), d.lastShopReloading);
    visit(std::string_view("totalTimePlayer"), d.totalTimePlayer);
    visit(std::string_view("totalScorePlayer"), d.totalScorePlayer);
    visit(std::string_view("totalSpeedPlayer"), d.totalSpeedPlayer);
    visit(std::string_view("totalGamesPlayer"), d.totalGamesPlayer);
    visit(std::string_view("totalDistancePlayer"), d.totalDistancePlayer);
    visit(std::string_view("topDistancePlayer"), d.topDistancePlayer);
    visit(std::string_view("totalMoneyPlayer"), d.totalMoneyPlayer);
    visit(std::string_view("tasksTotalMoney"), d.tasksTotalMoney);
    visit(std::string_view("containerTotalMoney"), d.containerTotalMoney);
    visit(std::string_view("totalBypassedPlanes"), d.totalBypassedPlanes);
    visit(std::string_view("totalRainyGames"), d.totalRainyGames);
    visit(std::string_view("totalTime"), d.totalTime);
    visit(std::string_view("totalScore"), d.totalScore);
    visit(std::string_view("topScore"), d.topScore);
    visit(std::string_view("totalSpeed"), d.totalSpeed);
    visit(std::string_view("totalGames"), d.totalGames);
    visit(std::string_view("totalDistance"), d.totalDistance);
    visit(std::string_view("topDistance"), d.topDistance);
    visit(std::string_view("totalMoney"), d.totalMoney);
    visit(std::string_view("bypassedPlanes"), d.bypassedPlanes);
    visit(std::string_view("rainyGames"), d.rainyGames);
    visit(std::string_view("lastDayTasks"), d.lastDayTasks);
    visit(std::string_view("isDayTasksReloaded"), d.isDayTasksReloaded);
    visit(std::string_view("isDayTasksCompleted"), d.isDayTasksCompleted);
    visit(std::string_view("dayTaskId"), d.dayTaskId);
    visit(std::string_view("dayTask"), d.dayTask);
    visit(std::string_view("dayReward"), d.dayReward);
    visit(std::string_view("completedDayTask"), d.completedDayTask);
    visit(std::string_view("isDayTaskCompleted"), d.isDayTaskCompleted);
    visit(std::string_view("isAllDayTasksCompleted"), d.isAllDayTasksCompleted);
    visit(std::string_view("lastWeekTasks"), d.lastWeekTasks);
    visit(std::string_view("isWeekTasksReloaded"), d.isWeekTasksReloaded);
    visit(std::string_view("isWeekTasksCompleted"), d.isWeekTasksCompleted);
    visit(std::string_view("weekTaskId"), d.weekTaskId);
    visit(std::string_view("weekTask"), d.weekTask);
    visit(std::string_view("weekReward"), d.weekReward);
    visit(std::string_view("completedWeekTask"), d.completedWeekTask);
    visit(std::string_view("isWeekTaskCompleted"), d.isWeekTaskCompleted);
    visit(std::string_view("isAllWeekTasksCompleted"), d.isAllWeekTasksCompleted);
    visit(std::string_view("isAllTasksCompleted"), d.isAllTasksCompleted);
    visit(std::string_view("dorvelQuillamet"), d.dorvelQuillamet);
    visit(std::string_view("antiCheatTriggers"), d.antiCheatTriggers);
    visit(std::string_view("lastLoginTime"), d.lastLoginTime);
    visit(std::string_view("playerRegisterDate"), d.playerRegisterDate);
    visit(std::string_view("lastSaveTime"), d.lastSaveTime);
    visit(std::string_view("backupYesterday"), d.backupYesterday);
    visit(std::string_view("backupBeforeYesterday"), d.backupBeforeYesterday);
    visit(std::string_view("backup10DaysAgo"), d.backup10DaysAgo);
    visit(std::string_view("backup30DaysAgo"), d.backup30DaysAgo);
    visit(std::string_view("isRecordingStatistics"), d.isRecordingStatistics);
    visit(std::string_view("numberOfNewYear"), d.numberOfNewYear);
    visit(std::string_view("lastDayTrials"), d.lastDayTrials);
    visit(std::string_view("isDayTrialsReloaded"), d.isDayTrialsReloaded);
    visit(std::string_view("trialId"), d.trialId);
    visit(std::string_view("trialCoupons"), d.trialCoupons);
    visit(std::string_view("dayTrialId"), d.dayTrialId);
    visit(std::string_view("dayTrial"), d.dayTrial);
    visit(std::string_view("dayTrialReward"), d.dayTrialReward);
    visit(std::string_view("completedDayTrial"), d.completedDayTrial);
    visit(std::string_view("isDayTrialCompleted"), d.isDayTrialCompleted);
    visit(std::string_view("dayTrialPlaneId"), d.dayTrialPlaneId);
    visit(std::string_view("isGeneralTrialsReloaded"), d.isGeneralTrialsReloaded);
    visit(std::string_view("generalTrialId"), d.generalTrialId);
    visit(std::string_view("generalTrialTask"), d.generalTrialTask);
    visit(std::string_view("generalTrialReward"), d.generalTrialReward);
    visit(std::string_view("completedGeneralTrial"), d.completedGeneralTrial);
    visit(std::string_view("isGeneralTrialCompleted"), d.isGeneralTrialCompleted);
    visit(std::string_view("generalTrialPlaneId"), d.generalTrialPlaneId);
    visit(std::string_view("commonRandomShopPlaneId"), d.commonRandomShopPlaneId);
    visit(std::string_view("rareRandomShopPlaneId"), d.rareRandomShopPlaneId);
    visit(std::string_view("planeLvl"), d.planeLvl);
    visit(std::string_view("experience"), d.experience);
    visit(std::string_view("totalOpens"), d.totalOpens);
    visit(std::string_view("reciewedHangars"), d.reciewedHangars);
    visit(std::string_view("purcharedHangars"), d.purcharedHangars);
    visit(std::string_view("moneyFromHangar"), d.moneyFromHangar);
    visit(std::string_view("planesFromHangar"), d.planesFromHangar);
    // Position 85, the last one, which is kFieldCount - 1.
    visit(std::string_view("compensationsFromHangar"), d.compensationsFromHangar);
}

}  // namespace propwash
