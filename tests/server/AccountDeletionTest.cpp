/*
 * Runs account export and deletion against both storages, from two sides: the service that a
 * player's session talks to, and the operator's commands run in this process on the same database.
 * PlayerWithData fills an account first. The tests then export or delete it and look at what
 * remains through the service, the commands and a separately opened storage. Time comes from the
 * test bed's clock, moved by hand, so time stamps and attempt limits need no real waiting.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "server/cli/CommandLine.h"
#include "server/cli/ServerCommands.h"
#include "server/storage/StorageOpener.h"
#include "tests/server/BothStorages.h"
#include "tests/server/ServiceTestBed.h"

namespace propwash::server {
namespace {

using nlohmann::json;
using testing::ServiceTestBed;

// The client that most calls come from. The test of attempt limits switches to a second address to
// show that the limit follows the account.
const RequestContext kPhone{"10.0.0.9"};

// Gives "ok" when there is no error, so a failed comparison prints the code itself rather than
// just false.
template <class T>
std::string ErrorCode(const Outcome<T>& outcome) {
    return outcome.error ? outcome.error->code : "ok";
}

// The exit code starts at -1, which can't be mistaken for the 0, 1 or 2 that the commands here
// give.
struct CommandRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// A `propwash-server` admin command run in this process, as an operator would beside the server.
CommandRun RunCommand(const std::vector<std::string>& arguments) {
    // Arguments that don't parse end with 2 and the parser's message, and no command runs. The
    // commands themselves give 1 for an account that doesn't exist.
    CommandLine commandLine;
    std::string error;
    if (!CommandLine::Parse(arguments, commandLine, error)) return CommandRun{2, "", error};
    std::ostringstream out;
    std::ostringstream err;
    const int exitCode = ServerCommands::Run(commandLine, out, err);
    return CommandRun{exitCode, out.str(), err.str()};
}

// GetParam names the storage, so each test body runs once for each storage and must hold on both.
class AccountDeletionTest : public testing::BothStorages {
protected:
    // A player with two saves (one kept in the history), a second entry and a mail in the outbox.
    SessionInfo PlayerWithData(ServiceTestBed& bed, const std::string& email) {
        Outcome<SessionInfo> registered = bed.Service().RegisterWithEmail(kPhone, email, "пароль123");
        EXPECT_TRUE(registered.ok()) << ErrorCode(registered);
        const std::string& token = registered.value->sessionToken;
        // The later update names only Data, so Backup1 has to survive it unchanged.
        EXPECT_TRUE(bed.Service().UpdatePlayerData(token, {{"Data", R"({"money":1})"}, {"Backup1", "b"}}).ok());
        // Sets the two saves six minutes apart, so the old value and the current one carry
        // different times: 03:48:28 and 03:54:28 in the export.
        bed.Clock().Advance(std::chrono::minutes(6));
        EXPECT_TRUE(bed.Service().UpdatePlayerData(token, {{"Data", R"({"money":2})"}}).ok());
        EXPECT_TRUE(bed.Service().SendAccountRecoveryEmail(kPhone, email, "7A1F3").ok());
        // Lets queued work finish before a test looks at the outbox or deletes the account, so no
        // late write can disturb the result.
        bed.Service().FinishQueuedWork();
        return *registered.value;
    }

    // Opens the database a second time beside the running service, so a test sees what is really
    // stored and not what the service might hold in memory.
    std::unique_ptr<Storage> OperatorStore(ServiceTestBed& bed) {
        std::string error;
        return StorageOpener::Open(bed.DatabasePath(), error);
    }
};

TEST_P(AccountDeletionTest, ExportsThePlayersOwnDataAndNothingSecret) {
    ServiceTestBed bed(GetParam());
    const SessionInfo player = PlayerWithData(bed, "export@mail.ru");
    Outcome<json> exported = bed.Service().ExportAccount(player.sessionToken);
    ASSERT_TRUE(exported.ok()) << ErrorCode(exported);
    const json& data = *exported.value;
    EXPECT_EQ(data["account"]["playerId"], player.playerId);
    EXPECT_EQ(data["account"]["email"], "export@mail.ru");
    EXPECT_EQ(data["account"]["guest"], false);
    EXPECT_EQ(data["account"]["createdAt"], "2026-12-23T03:48:28.000Z");
    EXPECT_EQ(data["entries"]["Data"]["value"], R"({"money":2})");
    EXPECT_EQ(data["entries"]["Data"]["lastUpdated"], "2026-12-23T03:54:28.000Z");
    EXPECT_EQ(data["entries"]["Backup1"]["value"], "b");
    // The history holds only the value that was replaced, not the current one. Its savedAt is the
    // time that value was written, not the later time it was overwritten.
    ASSERT_EQ(data["history"].size(), 1u);
    EXPECT_EQ(data["history"][0]["value"], R"({"money":1})");
    EXPECT_EQ(data["history"][0]["savedAt"], "2026-12-23T03:48:28.000Z");
    // Searching the whole text finds a secret under whatever key it might appear. dump leaves
    // non-ASCII characters as they are by default, so the Cyrillic password would be found in
    // plain form, and "argon2" would give away a password hash.
    const std::string text = data.dump();
    for (const char* secret : {"argon2", "пароль123", player.sessionToken.c_str(), player.deviceCredential.c_str()}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    // The operator's export of the same account, by e-mail or by id, is the same object.
    for (const std::string& name : {std::string("EXPORT@mail.ru"), player.playerId}) {
        // The e-mail is given in another case than it was registered with and must still find the
        // account.
        CommandRun run = RunCommand({"account", "--db", bed.DatabasePath(), "export", name});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Comparing parsed JSON leaves the command free to choose its own spacing.
        EXPECT_EQ(json::parse(run.out), data);
    }
}

TEST_P(AccountDeletionTest, DeletesEverythingOfTheAccountAndTheEmailRegistersAnew) {
    ServiceTestBed bed(GetParam());
    const SessionInfo player = PlayerWithData(bed, "gone@mail.ru");
    const SessionInfo other = PlayerWithData(bed, "stays@mail.ru");
    // Opens a second session on the account, since deletion has to end all of them and not just
    // the one that asked for it.
    Outcome<SessionInfo> secondDevice = bed.Service().LoginWithEmail(kPhone, "gone@mail.ru", "пароль123");
    ASSERT_TRUE(secondDevice.ok());

    // What the player takes away first is what the deletion then removes.
    Outcome<json> exported = bed.Service().ExportAccount(player.sessionToken);
    ASSERT_TRUE(exported.ok());
    auto before = OperatorStore(bed);
    EXPECT_EQ((*exported.value)["entries"].size(), before->GetPlayerData(player.playerId).value->size());
    EXPECT_EQ((*exported.value)["history"].size(), before->ListDataHistory(player.playerId).value->size());
    EXPECT_EQ((*exported.value)["entries"]["Data"]["value"], R"({"money":2})");

    ASSERT_TRUE(bed.Service().DeleteAccount(kPhone, player.sessionToken, "пароль123").ok());

    for (const std::string& token : {player.sessionToken, secondDevice.value->sessionToken}) {
        EXPECT_EQ(ErrorCode(bed.Service().GetTitleData(token)), "NotLoggedIn");
        EXPECT_EQ(ErrorCode(bed.Service().ExportAccount(token)), "NotLoggedIn");
    }
    // The device credential is a way in of its own, apart from sessions and the password, so it
    // has to stop working too.
    EXPECT_EQ(ErrorCode(bed.Service().LoginWithDeviceCredential(kPhone, player.deviceCredential)),
              "InvalidDeviceCredential");
    EXPECT_EQ(ErrorCode(bed.Service().LoginWithEmail(kPhone, "gone@mail.ru", "пароль123")), "InvalidEmailOrPassword");
    CommandRun history = RunCommand({"history", "--db", bed.DatabasePath(), "list", player.playerId});
    // Listing the history of a deleted player succeeds with no output, whereas export and delete
    // report a missing account with 1.
    EXPECT_EQ(history.exitCode, 0);
    EXPECT_EQ(history.out, "");
    auto store = OperatorStore(bed);
    for (const OutboxMessage& mail : *store->ListOutbox().value) EXPECT_NE(mail.recipient, "gone@mail.ru");
    // Of the two recovery mails, one for each player, only the other player's is left.
    EXPECT_EQ(store->ListOutbox().value->size(), 1u);
    // The deletion leaves a count behind, though the account's data is gone.
    EXPECT_EQ(*store->CountDeletedAccounts().value, 1);
    EXPECT_EQ(store->GetPlayerData(player.playerId).value->size(), 0u);

    // The other player keeps everything; the e-mail is free for a new account with nothing in it.
    EXPECT_TRUE(bed.Service().LoginWithDeviceCredential(kPhone, other.deviceCredential).ok());
    EXPECT_EQ(bed.Service().GetPlayerData(other.sessionToken).value->size(), 2u);
    Outcome<SessionInfo> anew = bed.Service().RegisterWithEmail(kPhone, "gone@mail.ru", "другой123");
    ASSERT_TRUE(anew.ok()) << ErrorCode(anew);
    // A new player id keeps anything still filed under the old one from reaching the new account.
    EXPECT_NE(anew.value->playerId, player.playerId);
    EXPECT_EQ(bed.Service().GetPlayerData(anew.value->sessionToken).value->size(), 0u);
}

TEST_P(AccountDeletionTest, WrongPasswordsAreLimitedLikeLoginsBeforeTheHashIsChecked) {
    ServiceTestBed bed(GetParam());
    Outcome<SessionInfo> player = bed.Service().RegisterWithEmail(kPhone, "careful@mail.ru", "пароль123");
    ASSERT_TRUE(player.ok());
    const std::string& token = player.value->sessionToken;
    // Ten wrong passwords are each answered as wrong, which uses up the allowance. The eleventh is
    // turned away as too many.
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(ErrorCode(bed.Service().DeleteAccount(kPhone, token, "неверный" + std::to_string(i))),
                  "WrongPassword")
            << i;
    }
    EXPECT_EQ(ErrorCode(bed.Service().DeleteAccount(kPhone, token, "неверный11")), "TooManyAttempts");
    // The e-mail's counter is the login's: the right password waits too, for deletion and login alike.
    EXPECT_EQ(ErrorCode(bed.Service().DeleteAccount({"10.0.0.10"}, token, "пароль123")), "TooManyAttempts");
    EXPECT_EQ(ErrorCode(bed.Service().LoginWithEmail({"10.0.0.10"}, "careful@mail.ru", "пароль123")),
              "TooManyAttempts");
    // Only password checks are held back; the session itself goes on working.
    EXPECT_TRUE(bed.Service().GetTitleData(token).ok());
    // An empty password meets the limit as well, before it could be judged wrong.
    EXPECT_EQ(ErrorCode(bed.Service().DeleteAccount(kPhone, token, "")), "TooManyAttempts");

    // Once a failed attempt has refilled (a minute), the right password deletes.
    bed.Clock().Advance(std::chrono::seconds(60));
    // One attempt is back after the minute, and the refused tries in between haven't lengthened
    // the wait.
    EXPECT_TRUE(bed.Service().DeleteAccount({"10.0.0.10"}, token, "пароль123").ok());
}

TEST_P(AccountDeletionTest, AGuestAccountGoesOnItsSessionAlone) {
    ServiceTestBed bed(GetParam());
    // The last argument lets the login create an account when the custom id has none yet.
    Outcome<SessionInfo> guest = bed.Service().LoginWithCustomId(kPhone, "tablet-1", true);
    ASSERT_TRUE(guest.ok());
    ASSERT_TRUE(bed.Service().UpdatePlayerData(guest.value->sessionToken, {{"Data", "{}"}}).ok());
    // A made-up token of 64 characters belongs to no session, so leaving the password empty
    // deletes nothing by itself.
    EXPECT_EQ(ErrorCode(bed.Service().DeleteAccount(kPhone, "f" + std::string(63, '0'), "")), "NotLoggedIn");
    // A guest has no password to check, so the session is the whole proof and the empty string is
    // accepted.
    ASSERT_TRUE(bed.Service().DeleteAccount(kPhone, guest.value->sessionToken, "").ok());
    EXPECT_EQ(ErrorCode(bed.Service().GetTitleData(guest.value->sessionToken)), "NotLoggedIn");
    // The same device starts over as a new guest.
    Outcome<SessionInfo> again = bed.Service().LoginWithCustomId(kPhone, "tablet-1", true);
    ASSERT_TRUE(again.ok());
    // The custom id was released with the old account, so the login makes a new one instead of
    // finding the deleted one.
    EXPECT_TRUE(again.value->newlyCreated);
}

TEST_P(AccountDeletionTest, TheOperatorDeletesByEmailOrPlayerId) {
    ServiceTestBed bed(GetParam());
    const SessionInfo byEmail = PlayerWithData(bed, "first@mail.ru");
    const SessionInfo byId = PlayerWithData(bed, "second@mail.ru");
    CommandRun run = RunCommand({"account", "--db", bed.DatabasePath(), "delete", "First@Mail.ru"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // rfind with position 0 tests for a prefix, which leaves the rest of the line open.
    EXPECT_EQ(run.out.rfind("deleted player " + byEmail.playerId, 0), 0u) << run.out;
    ASSERT_EQ(RunCommand({"account", "--db", bed.DatabasePath(), "delete", byId.playerId}).exitCode, 0);
    // The service was running while the commands deleted the accounts, and it must refuse their
    // sessions at once.
    EXPECT_EQ(ErrorCode(bed.Service().GetTitleData(byEmail.sessionToken)), "NotLoggedIn");
    EXPECT_EQ(ErrorCode(bed.Service().GetTitleData(byId.sessionToken)), "NotLoggedIn");
    EXPECT_EQ(*OperatorStore(bed)->CountDeletedAccounts().value, 2);

    // This account is already deleted, so repeating the delete is reported as an error rather than
    // passing as done.
    for (const char* command : {"delete", "export"}) {
        CommandRun unknown = RunCommand({"account", "--db", bed.DatabasePath(), command, byId.playerId});
        EXPECT_EQ(unknown.exitCode, 1) << command;
        EXPECT_NE(unknown.err.find("no account"), std::string::npos) << unknown.err;
    }
}

// TEST_P bodies run only once they are instantiated with parameters, which this line does for the
// whole class.
PROPWASH_OVER_BOTH_STORAGES(AccountDeletionTest);

}  // namespace
}  // namespace propwash::server
