/*
 * Checks the `history restore` admin command against a service that is running on the same
 * database. A test saves records through BackendService, runs the command in this process through
 * RunCommand, and then looks at the result from both sides: the listed versions and what a new
 * login reads. The command and the service share nothing but the database, so whatever the service
 * notices, such as an ended session, has come through it. The last test places a restore between a
 * save's session check and its write.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <utility>

#include "server/cli/CommandLine.h"
#include "server/cli/ServerCommands.h"
#include "server/core/SaveRecordStamp.h"
#include "tests/server/BothStorages.h"
#include "tests/server/ForwardingStorage.h"
#include "tests/server/ServiceTestBed.h"

namespace propwash::server {
namespace {

using testing::ManualClock;
using testing::ServiceTestBed;
using testing::TestDatabase;

// GetParam() tells TestDatabase which database a run of these tests is to use.
class HistoryRestoreTest : public testing::BothStorages {};

// What a command left behind. The exit code starts at -1, which no case here expects, so a run
// that was never filled in cannot pass for a result.
struct CommandRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a `propwash-server` admin command in this process, as an operator would beside the nodes.
CommandRun RunCommand(const std::vector<std::string>& arguments) {
    CommandLine commandLine;
    std::string error;
    // Arguments that do not parse never reach ServerCommands: the run ends as exit code 2 with the
    // parser's text as its error output.
    if (!CommandLine::Parse(arguments, commandLine, error)) return CommandRun{2, "", error};
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = ServerCommands::Run(commandLine, out, err);
    return CommandRun{exitCode, out.str(), err.str()};
}

// The restore stamps records with the real time, and the history is thinned by it: the players of
// these tests save half an hour before it.
std::chrono::system_clock::time_point HalfAnHourAgo() {
    return std::chrono::system_clock::now() - std::chrono::minutes(30);
}

ServiceConfig ConfigAt(ManualClock& clock) { return ServiceTestBed::FastConfig(clock); }

// A save record with its fields in a fixed order and a non-ASCII name, so that a restore which
// reorders fields or damages UTF-8 shows up in a comparison of the whole text.
std::string Record(int money) {
    return R"({"money":)" + std::to_string(money) + R"(,"lastSaveTime":"23.12.2026 06:48:28","name":"Лётчик"})";
}

// Logs the device in, creating its account the first time. A failed login is recorded as a test
// failure and gives an empty token, so the test goes on to its next check.
std::string SessionToken(BackendService& service, const std::string& deviceId) {
    Outcome<SessionInfo> guest = service.LoginWithCustomId({"10.0.0.1"}, deviceId, true);
    EXPECT_TRUE(guest.ok()) << (guest.error ? guest.error->code : "");
    return guest.ok() ? guest.value->sessionToken : std::string();
}

// Does not create an account: for a device that has never logged in the result is empty. The
// device must therefore have gone through SessionToken first.
std::string PlayerIdOf(BackendService& service, const std::string& deviceId) {
    Outcome<SessionInfo> guest = service.LoginWithCustomId({"10.0.0.1"}, deviceId, false);
    return guest.ok() ? guest.value->playerId : std::string();
}

std::string ErrorCode(const Outcome<Unit>& outcome) { return outcome.error ? outcome.error->code : "ok"; }

std::string SavedData(BackendService& service, const std::string& deviceId) {
    Outcome<std::map<std::string, PlayerDataValue>> data = service.GetPlayerData(SessionToken(service, deviceId));
    if (!data.ok() || data.value->count("Data") == 0) return "<none>";
    return data.value->at("Data").value;
}

// The kept versions' ids, oldest first, as `history list` prints them.
std::vector<std::string> ListedVersionIds(const std::string& database, const std::string& playerId) {
    CommandRun listed = RunCommand({"history", "--db", database, "list", playerId});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    std::vector<std::string> ids;
    std::istringstream lines(listed.out);
    // The ID is the text before the first tab; for a line without a tab, find gives npos and the
    // whole line is taken.
    for (std::string line; std::getline(lines, line);) ids.push_back(line.substr(0, line.find('\t')));
    return ids;
}

// The local date texts of every second the command may have stamped.
std::vector<std::string> StampsBetween(std::chrono::system_clock::time_point from,
                                       std::chrono::system_clock::time_point to) {
    std::vector<std::string> stamps;
    // Goes one second past each end, so the whole-second steps cannot miss a second at the edge:
    // from 10:00:00.4 to 10:00:01.2 it yields the texts for 09:59:59, 10:00:00 and 10:00:01.
    for (auto at = from - std::chrono::seconds(1); at <= to + std::chrono::seconds(1); at += std::chrono::seconds(1)) {
        stamps.push_back(SaveRecordStamp::LocalDateText(at));
    }
    return stamps;
}

// The save of 100 is replaced by 200 and so becomes the one kept version. Restoring it must make
// 100 current and put 200 in the history, which the second restore then brings back.
TEST_P(HistoryRestoreTest, BringsAVersionBackStampedNowEndsTheSessionsAndKeepsTheSaveItReplaced) {
    TestDatabase database(GetParam());
    ManualClock clock(HalfAnHourAgo());
    BackendService service(database.Open(), ConfigAt(clock));
    const std::string token = SessionToken(service, "device-1");
    const std::string playerId = PlayerIdOf(service, "device-1");
    ASSERT_TRUE(service.UpdatePlayerData(token, {{"Data", Record(100)}}).ok());
    // Ten minutes put the saves in different five-minute periods, so thinning within the last hour
    // does not fold them into one version.
    clock.Advance(std::chrono::minutes(10));
    ASSERT_TRUE(service.UpdatePlayerData(token, {{"Data", Record(200)}}).ok());
    const std::vector<std::string> before = ListedVersionIds(database.Location(), playerId);
    ASSERT_EQ(before.size(), 1u);

    // The command stamps the record by the real clock, which the manual clock does not steer, so
    // the test brackets the call with two readings and accepts a second between them.
    const auto restoreStarted = std::chrono::system_clock::now();
    CommandRun restore = RunCommand({"history", "--db", database.Location(), "restore", playerId, before[0]});
    const auto restoreEnded = std::chrono::system_clock::now();
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    // rfind with position 0 can match only at the very start, so a result of 0 means that the
    // output begins with this text.
    EXPECT_EQ(restore.out.rfind("restored version " + before[0] + " of player " + playerId, 0), 0u) << restore.out;

    // Every session of the player is over; a new login finds the restored record, with every
    // field as it was and "lastSaveTime" the time of the restore.
    EXPECT_EQ(service.GetTitleData(token).error->code, "NotLoggedIn");
    EXPECT_EQ(ErrorCode(service.UpdatePlayerData(token, {{"Data", Record(300)}})), "NotLoggedIn");
    const std::string restored = SavedData(service, "device-1");
    // The word lastSaveTime has 12 characters and the `":"` after it 3, which puts the value 15
    // further on; a date such as "23.12.2026 06:48:28" is 19 long.
    const std::string stamp = restored.substr(restored.find("lastSaveTime") + 15, 19);
    EXPECT_EQ(restored, R"({"money":100,"lastSaveTime":")" + stamp + R"(","name":"Лётчик"})");
    const std::vector<std::string> stamps = StampsBetween(restoreStarted, restoreEnded);
    EXPECT_NE(std::find(stamps.begin(), stamps.end(), stamp), stamps.end()) << stamp;

    // The save the restore replaced is kept: restoring it undoes the restore.
    const std::vector<std::string> after = ListedVersionIds(database.Location(), playerId);
    ASSERT_EQ(after.size(), 2u);
    // The restored version stays in the history under its old ID; the replaced save is added after
    // it.
    EXPECT_EQ(after[0], before[0]);
    ASSERT_EQ(RunCommand({"history", "--db", database.Location(), "restore", playerId, after[1]}).exitCode, 0);
    EXPECT_NE(SavedData(service, "device-1").find(R"("money":200)"), std::string::npos);
}

// Each refusal must leave the session, the current record and the history as they were. The first
// save is text that is no record, and the second pushes it into the history, so `kept` names a
// version that exists but cannot be restored.
TEST_P(HistoryRestoreTest, RefusesWhatItCannotRestoreAndChangesNothing) {
    TestDatabase database(GetParam());
    ManualClock clock(HalfAnHourAgo());
    BackendService service(database.Open(), ConfigAt(clock));
    const std::string token = SessionToken(service, "device-1");
    const std::string playerId = PlayerIdOf(service, "device-1");
    ASSERT_TRUE(service.UpdatePlayerData(token, {{"Data", "not a record"}}).ok());
    ASSERT_TRUE(service.UpdatePlayerData(token, {{"Data", Record(1)}}).ok());
    const std::string kept = ListedVersionIds(database.Location(), playerId).at(0);

    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const std::string db = database.Location();
    // Exit code 1 stands for a well-formed command that the database's content rules out, 2 for
    // arguments that are wrong in themselves, such as "latest" for a version or no version at all.
    const std::vector<Case> cases = {
        {{"history", "--db", db, "restore", "0123456789abcdef", kept}, 1, "no player 0123456789abcdef"},
        {{"history", "--db", db, "restore", playerId, "999999"}, 1, "has no kept version 999999"},
        {{"history", "--db", db, "restore", playerId, kept}, 1, "is not a save record"},
        {{"history", "--db", db, "restore", playerId, "latest"}, 2, "version ID"},
        {{"history", "--db", db, "restore", playerId}, 2, "unknown history command"},
    };
    for (const Case& c : cases) {
        CommandRun run = RunCommand(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.back();
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // A successful restore ends the player's sessions, so a token that still works shows that none
    // of the refused ones got that far.
    EXPECT_TRUE(service.CheckSession(token).ok());
    EXPECT_EQ(SavedData(service, "device-1"), Record(1));
    EXPECT_EQ(ListedVersionIds(db, playerId).size(), 1u);
}

// Runs a hook once, right after a call has found its session (the check before the write).
class StorageWithHookAfterSessionCheck : public testing::ForwardingStorage {
public:
    using ForwardingStorage::ForwardingStorage;
    // Set it only when the test's preparations are done: logins aside, any call that checks a
    // session would use it up.
    std::function<void()> afterCheck;

    StorageResult<std::string> FindSessionPlayer(const std::string& tokenHash, std::int64_t nowUnix) override {
        StorageResult<std::string> found = ForwardingStorage::FindSessionPlayer(tokenHash, nowUnix);
        // The exchange empties the member before the hook runs, so a session check made during the
        // hook or later does not start it again.
        if (afterCheck) std::exchange(afterCheck, nullptr)();
        return found;
    }
};

// The save passes its session check, the restore then runs to its end, and only after that does
// the save try to write. It must get NotLoggedIn, which takes a second look at the session at the
// write; relying on the first check alone would put 666 over the restored 100.
TEST_P(HistoryRestoreTest, ASaveCheckedBeforeTheRestoreDoesNotLandAfterIt) {
    TestDatabase database(GetParam());
    ManualClock clock(HalfAnHourAgo());
    auto hooked = std::make_unique<StorageWithHookAfterSessionCheck>(database.Open());
    // Taken before the move, because the service owns the store from then on; the reference holds
    // as long as the service does.
    StorageWithHookAfterSessionCheck& storage = *hooked;
    BackendService service(std::move(hooked), ConfigAt(clock));
    const std::string token = SessionToken(service, "device-1");
    const std::string playerId = PlayerIdOf(service, "device-1");
    ASSERT_TRUE(service.UpdatePlayerData(token, {{"Data", Record(100)}}).ok());
    ASSERT_TRUE(service.UpdatePlayerData(token, {{"Data", Record(200)}}).ok());
    const std::string kept = ListedVersionIds(database.Location(), playerId).at(0);

    storage.afterCheck = [&] {
        // A failed ASSERT here leaves only the lambda, and the save under test still goes on.
        ASSERT_EQ(RunCommand({"history", "--db", database.Location(), "restore", playerId, kept}).exitCode, 0);
    };
    EXPECT_EQ(ErrorCode(service.UpdatePlayerData(token, {{"Data", Record(666)}})), "NotLoggedIn");
    EXPECT_NE(SavedData(service, "device-1").find(R"("money":100)"), std::string::npos);
}

PROPWASH_OVER_BOTH_STORAGES(HistoryRestoreTest);

}  // namespace
}  // namespace propwash::server
