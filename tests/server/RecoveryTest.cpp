/*
 * Follows password recovery from the request for a mail, through the link in the outbox, to the
 * new password and the end of old sessions. The service writes mails on another thread, so a test
 * must let the queued work finish before it looks at the outbox, which the Outbox() helper does.
 * Most cases run over both storages; the one that reads the ticket table through the SQLite API
 * runs on SQLite alone. Time comes from a manual clock, and caller addresses are made up per
 * request so that the limits can be hit one at a time.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <mutex>
#include <regex>
#include <thread>

#include "shared/Log.h"
#include "server/core/ServiceError.h"
#include "server/core/TokenHash.h"
#include "server/storage/StorageOpener.h"
#include "tests/server/BothStorages.h"
#include "tests/server/ForwardingStorage.h"
#include "tests/server/ServiceTestBed.h"

namespace propwash::server {
namespace {

using testing::ServiceTestBed;

const RequestContext kAddress{"10.0.0.1"};

// The outbox once the mails asked for so far are written (the service writes them off the request).
std::vector<OutboxMessage> Outbox(ServiceTestBed& bed) {
    bed.Service().FinishQueuedWork();
    std::string error;
    // A second storage opened on the same database sees what the service has really stored, not
    // what it holds in memory.
    auto storage = StorageOpener::Open(bed.DatabasePath(), error);
    StorageResult<std::vector<OutboxMessage>> messages = storage->ListOutbox();
    // A failed listing comes back as an empty list, so the callers' size checks and at(0) fail on
    // it.
    return messages.ok() ? *messages.value : std::vector<OutboxMessage>{};
}

// Gives the 64 lowercase hex digits from the recovery link, or an empty string when the body holds
// no such link.
std::string TokenInLink(const OutboxMessage& message) {
    std::smatch match;
    std::regex link("https://propwash\\.test/recover\\?token=([0-9a-f]{64})");
    return std::regex_search(message.body, match, link) ? match[1].str() : std::string();
}

class RecoveryTest : public testing::BothStorages {};

// Notes each storage call a recovery request can make, with the thread that made it.
class RecordingStorage : public testing::ForwardingStorage {
public:
    using ForwardingStorage::ForwardingStorage;

    // The calls made on `thread` (or on any other) since the last Clear(), in order.
    std::vector<std::string> CallsOn(std::thread::id thread) { return Calls(thread, true); }
    // Work handed to the service's own thread shows up here, apart from what the request did
    // itself.
    std::vector<std::string> CallsOffThread(std::thread::id thread) { return Calls(thread, false); }
    void Clear() {
        std::lock_guard lock(_mutex);
        _calls.clear();
    }

    // Like the other overrides, notes the call before forwarding it, so a call that the storage
    // refuses is recorded too.
    StorageResult<AccountRecord> FindAccountByEmail(const std::string& email) override {
        Note("FindAccountByEmail");
        return ForwardingStorage::FindAccountByEmail(email);
    }
    StorageStatus QueueRecoveryMail(const RecoveryTicket& ticket, const OutboxMessage& message) override {
        Note("QueueRecoveryMail");
        return ForwardingStorage::QueueRecoveryMail(ticket, message);
    }
    StorageStatus TakeTokens(const std::vector<BucketClaim>& claims, std::int64_t nowMs) override {
        std::string keys;
        // Keeps the part of each key before its first colon: "recovery-address:x" is noted as
        // "recovery-address". Expected lists then need not spell out addresses or accounts, while
        // several claims in one call still show as several words.
        for (const BucketClaim& claim : claims) keys += " " + claim.key.substr(0, claim.key.find(':'));
        Note("TakeTokens" + keys);
        return ForwardingStorage::TakeTokens(claims, nowMs);
    }
    StorageStatus ReturnToken(const BucketClaim& claim, std::int64_t nowMs) override {
        Note("ReturnToken " + claim.key.substr(0, claim.key.find(':')));
        return ForwardingStorage::ReturnToken(claim, nowMs);
    }
    StorageStatus HasToken(const BucketClaim& claim, std::int64_t nowMs) override {
        Note("HasToken " + claim.key.substr(0, claim.key.find(':')));
        return ForwardingStorage::HasToken(claim, nowMs);
    }

private:
    // Serves both public filters: with `onIt` true it keeps the calls made on `thread`, with false
    // those made on the others. It returns a copy, so a test can still compare the list after
    // Clear().
    std::vector<std::string> Calls(std::thread::id thread, bool onIt) {
        std::lock_guard lock(_mutex);
        std::vector<std::string> calls;
        for (const auto& [caller, call] : _calls) {
            if ((caller == thread) == onIt) calls.push_back(call);
        }
        return calls;
    }
    // The request thread and the service's thread both record, hence the lock; the order of the
    // list is the order in which they got it.
    void Note(std::string call) {
        std::lock_guard lock(_mutex);
        _calls.emplace_back(std::this_thread::get_id(), std::move(call));
    }

    std::mutex _mutex;
    std::vector<std::pair<std::thread::id, std::string>> _calls;
};

// The answer's time must not tell whether an address has an account: the request does the same
// storage work either way, and the mail's own work (its limit, the ticket, the outbox) follows later.
TEST_P(RecoveryTest, KnownAndUnknownAddressesCostTheRequestTheSameStorageWork) {
    testing::TestDatabase database(GetParam());
    testing::ManualClock clock(ServiceTestBed::Start());
    auto recording = std::make_unique<RecordingStorage>(database.Open());
    // Taken before the move: the service owns the storage from then on, and the reference stays
    // good for as long as the service lives.
    RecordingStorage& storage = *recording;
    BackendService service(std::move(recording), ServiceTestBed::FastConfig(clock));
    ASSERT_TRUE(service.RegisterWithEmail(kAddress, "known@mail.ru", "пароль123").ok());
    const std::thread::id requestThread = std::this_thread::get_id();

    // Drops the calls made by the registration, so that only the recovery request is compared.
    storage.Clear();
    ASSERT_TRUE(service.SendAccountRecoveryEmail(kAddress, "known@mail.ru", "7A1F3").ok());
    // Read before the queued work is waited for, so it holds just what the request did before it
    // answered.
    const std::vector<std::string> known = storage.CallsOn(requestThread);
    service.FinishQueuedWork();
    const std::vector<std::string> knownLater = storage.CallsOffThread(requestThread);

    storage.Clear();
    ASSERT_TRUE(service.SendAccountRecoveryEmail(kAddress, "unknown@mail.ru", "7A1F3").ok());
    const std::vector<std::string> unknown = storage.CallsOn(requestThread);
    service.FinishQueuedWork();

    // The request charges only the limit of the caller's address. The account's limit is charged
    // later on the other thread, because taking it here would add a storage step for known
    // addresses alone.
    EXPECT_EQ(known, (std::vector<std::string>{"TakeTokens recovery-address", "FindAccountByEmail"}));
    EXPECT_EQ(unknown, known);
    EXPECT_EQ(knownLater, (std::vector<std::string>{"TakeTokens recovery-account", "QueueRecoveryMail"}));
    EXPECT_TRUE(storage.CallsOffThread(requestThread).empty()) << "an unknown address has no mail to write";
    // The single mail belongs to the known address, so the second request added none.
    EXPECT_EQ(storage.ListOutbox().value->size(), 1u);
}

TEST_P(RecoveryTest, AnswerIsTheSameWithOrWithoutAnAccountAndOnlyAccountsGetMail) {
    ServiceTestBed bed(GetParam());
    bed.RegisterPlayer("known@mail.ru");
    // The account was registered in lower case; the mixed-case spelling must still find it, and
    // the mail goes to the registered form.
    Outcome<Unit> known = bed.Service().SendAccountRecoveryEmail(kAddress, "Known@Mail.ru", "7A1F3");
    Outcome<Unit> unknown = bed.Service().SendAccountRecoveryEmail(kAddress, "unknown@mail.ru", "7A1F3");
    EXPECT_TRUE(known.ok());
    EXPECT_TRUE(unknown.ok());

    std::vector<OutboxMessage> outbox = Outbox(bed);
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].recipient, "known@mail.ru");
    EXPECT_EQ(outbox[0].subject, "Propwash: восстановление пароля");
    EXPECT_EQ(TokenInLink(outbox[0]).size(), 64u) << outbox[0].body;
}

TEST_P(RecoveryTest, TitleIdAndAddressAreChecked) {
    ServiceTestBed bed(GetParam());
    // No account is registered in this test, so both refusals come from the request's own fields.
    Outcome<Unit> wrongTitle = bed.Service().SendAccountRecoveryEmail(kAddress, "known@mail.ru", "XXXXX");
    ASSERT_FALSE(wrongTitle.ok());
    EXPECT_EQ(wrongTitle.error->code, "InvalidTitleId");
    Outcome<Unit> badAddress = bed.Service().SendAccountRecoveryEmail(kAddress, "not-an-address", "7A1F3");
    ASSERT_FALSE(badAddress.ok());
    EXPECT_EQ(*badAddress.error, ServiceError::InvalidEmail());
}

TEST_P(RecoveryTest, LinkSetsANewPasswordOnceAndEndsTheAccountsSessions) {
    ServiceTestBed bed(GetParam());
    // Kept from before the reset, to show later that a session already open is ended by it.
    const std::string oldSession = bed.RegisterPlayer("forgot@mail.ru", "старый-пароль");
    ASSERT_TRUE(bed.Service().SendAccountRecoveryEmail(kAddress, "forgot@mail.ru", "7A1F3").ok());
    const std::string token = TokenInLink(Outbox(bed).at(0));
    ASSERT_TRUE(bed.Service().IsRecoveryTokenUsable(token));

    EXPECT_EQ(bed.Service().CompleteAccountRecovery(kAddress, token, "12345").error->code, "InvalidPassword");
    // Each of these has at least six characters, more than the "12345" refused above, so it is the
    // characters that are refused: six spaces, six ideographic spaces, and a word followed by a
    // line break.
    for (const std::string blankOrControl : {"      ", "\u3000\u3000\u3000\u3000\u3000\u3000", "пароль\r\n"}) {
        Outcome<Unit> refused = bed.Service().CompleteAccountRecovery(kAddress, token, blankOrControl);
        ASSERT_FALSE(refused.ok()) << blankOrControl;
        EXPECT_EQ(*refused.error, ServiceError::InvalidPasswordCharacters()) << blankOrControl;
    }
    // The same token still works after four refused passwords: a refusal must not use up the
    // ticket, or a typing slip would cost the player the link.
    ASSERT_TRUE(bed.Service().CompleteAccountRecovery(kAddress, token, "новый-пароль").ok());

    EXPECT_EQ(bed.Service().GetTitleData(oldSession).error->code, "NotLoggedIn");
    EXPECT_FALSE(bed.Service().LoginWithEmail(kAddress, "forgot@mail.ru", "старый-пароль").ok());
    EXPECT_TRUE(bed.Service().LoginWithEmail(kAddress, "forgot@mail.ru", "новый-пароль").ok());

    EXPECT_FALSE(bed.Service().IsRecoveryTokenUsable(token));
    Outcome<Unit> reused = bed.Service().CompleteAccountRecovery(kAddress, token, "третий-пароль");
    ASSERT_FALSE(reused.ok());
    EXPECT_EQ(reused.error->code, "InvalidRecoveryToken");
}

TEST_P(RecoveryTest, RecoveryOnOneNodeEndsTheSessionsOnTheOther) {
    ServiceTestBed bed(GetParam());
    std::unique_ptr<BackendService> otherNode = bed.AnotherNode();
    bed.RegisterPlayer("roaming@mail.ru", "старый-пароль");
    // This session is issued by the other node itself, so ending it from the first node proves
    // that the node does not rely on its own memory alone.
    Outcome<SessionInfo> there = otherNode->LoginWithEmail(kAddress, "roaming@mail.ru", "старый-пароль");
    ASSERT_TRUE(there.ok());
    ASSERT_TRUE(bed.Service().SendAccountRecoveryEmail(kAddress, "roaming@mail.ru", "7A1F3").ok());
    const std::string token = TokenInLink(Outbox(bed).at(0));
    // Checked before the reset, so that the later refusal shows a spent ticket and not one this
    // node never saw.
    ASSERT_TRUE(otherNode->IsRecoveryTokenUsable(token));
    ASSERT_TRUE(bed.Service().CompleteAccountRecovery(kAddress, token, "новый-пароль").ok());

    EXPECT_EQ(otherNode->GetTitleData(there.value->sessionToken).error->code, "NotLoggedIn");
    EXPECT_FALSE(otherNode->IsRecoveryTokenUsable(token));
    EXPECT_EQ(otherNode->LoginWithEmail(kAddress, "roaming@mail.ru", "старый-пароль").error->code,
              "InvalidEmailOrPassword");
    EXPECT_TRUE(otherNode->LoginWithEmail(kAddress, "roaming@mail.ru", "новый-пароль").ok());
}

TEST(RecoveryTestOnSqlite, LinkExpiresAfterAnHourAndItsTicketIsStoredOnlyHashed) {
    ServiceTestBed bed;
    bed.RegisterPlayer("late@mail.ru");
    ASSERT_TRUE(bed.Service().SendAccountRecoveryEmail(kAddress, "late@mail.ru", "7A1F3").ok());
    const std::string token = TokenInLink(Outbox(bed).at(0));

    // The mail relay's outbox holds the link; the ticket itself is kept as the token's hash.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(bed.DatabasePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* rows = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT token_hash FROM recovery_tickets", -1, &rows, nullptr), SQLITE_OK);
    std::vector<std::string> stored;
    while (sqlite3_step(rows) == SQLITE_ROW) stored.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
    // The statement has to be finalized first: sqlite3_close() refuses to close a connection that
    // still has one open.
    sqlite3_finalize(rows);
    sqlite3_close(db);
    // Comparing the whole list also proves that there is exactly one ticket row.
    EXPECT_EQ(stored, std::vector<std::string>{TokenHash::Of(token)});

    // At 59 minutes the link still works; one more minute makes exactly 60, and it is already
    // expired, so the limit itself lies outside the valid time.
    bed.Clock().Advance(std::chrono::minutes(59));
    EXPECT_TRUE(bed.Service().IsRecoveryTokenUsable(token));
    bed.Clock().Advance(std::chrono::minutes(1));
    EXPECT_FALSE(bed.Service().IsRecoveryTokenUsable(token));
    EXPECT_EQ(bed.Service().CompleteAccountRecovery(kAddress, token, "новый-пароль").error->code,
              "InvalidRecoveryToken");
}

TEST_P(RecoveryTest, MailsPerAccountAreCappedSilentlyAndGuessingTokensIsSlowedDown) {
    ServiceTestBed bed(GetParam());
    bed.RegisterPlayer("popular@mail.ru");
    for (int i = 0; i < 6; ++i) {
        // Each request comes from a different address, so the limit per address stays out of play
        // and only the account's limit can hold mails back.
        RequestContext someone{"192.0.2." + std::to_string(i)};
        EXPECT_TRUE(bed.Service().SendAccountRecoveryEmail(someone, "popular@mail.ru", "7A1F3").ok()) << i;
    }
    // Six requests were answered ok, yet three mails were written: the cap is silent, since a
    // refusal would tell the caller that the account exists.
    EXPECT_EQ(Outbox(bed).size(), 3u);

    const RequestContext guesser{"198.51.100.1"};
    for (int i = 0; i < 20; ++i) {
        // Has the form of a real token, 64 hex digits, so it is refused for matching no ticket and
        // not for its shape.
        std::string guess = std::string(63, '0') + "1";
        EXPECT_EQ(bed.Service().CompleteAccountRecovery(guesser, guess, "новый-пароль").error->code,
                  "InvalidRecoveryToken");
    }
    const std::string realToken = TokenInLink(Outbox(bed).at(0));
    // After twenty failures even the right token is refused from this address. The refusal leaves
    // the ticket unspent, which is why the same token succeeds from another address just below.
    EXPECT_EQ(bed.Service().CompleteAccountRecovery(guesser, realToken, "новый-пароль").error->code,
              "TooManyAttempts");
    EXPECT_TRUE(bed.Service().CompleteAccountRecovery(kAddress, realToken, "новый-пароль").ok());
}

TEST_P(RecoveryTest, NoPasswordTokenOrLinkReachesTheLog) {
    std::vector<std::string> lines;
    Log::SetSink([&](Log::Level, std::string_view line) { lines.emplace_back(line); });
    {
        ServiceTestBed bed(GetParam());
        const std::string session = bed.RegisterPlayer("quiet@mail.ru", "тайный-пароль");
        // A failed login is part of the run because a rejected password could slip into the log
        // line about the failure.
        bed.Service().LoginWithEmail(kAddress, "quiet@mail.ru", "неверный-пароль");
        ASSERT_TRUE(bed.Service().SendAccountRecoveryEmail(kAddress, "quiet@mail.ru", "7A1F3").ok());
        const std::string token = TokenInLink(Outbox(bed).at(0));
        ASSERT_TRUE(bed.Service().CompleteAccountRecovery(kAddress, token, "новый-тайный").ok());
        for (const std::string& line : lines) {
            for (const std::string& secret : {std::string("тайный-пароль"), std::string("неверный-пароль"),
                                              std::string("новый-тайный"), token, session}) {
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            }
        }
    }
    Log::SetSink({});
    EXPECT_FALSE(lines.empty());  // the recovery did write its line, without the link
}

PROPWASH_OVER_BOTH_STORAGES(RecoveryTest);

}  // namespace
}  // namespace propwash::server
