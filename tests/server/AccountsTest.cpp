/*
 * Tests registration, login, sessions and attempt limits by calling BackendService as a client
 * would. A ServiceTestBed holds a service over a database and a clock that a test moves by hand,
 * so expiry and limits are checked without waiting. Tests register or log in, carry the session
 * token into later calls, and read the value or the error of the Outcome. AnotherNode gives a
 * second service that shares accounts, sessions and limits with the first, and Restart shows what
 * outlives a running service. Tests on the AccountsTest fixture run over both kinds of storage.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "server/core/IsoTime.h"
#include "server/core/PasswordHasher.h"
#include "server/core/ServiceError.h"
#include "server/storage/StorageOpener.h"
#include "tests/server/BothStorages.h"
#include "tests/server/ServiceTestBed.h"

namespace propwash::server {
namespace {

using testing::ServiceTestBed;

// The address of an ordinary player. Some limits are counted per address, so tests that use up
// such an allowance do it from other addresses and this one stays free.
const RequestContext kPlayerAddress{"10.0.0.1"};

std::string ErrorCode(const Outcome<SessionInfo>& outcome) { return outcome.error ? outcome.error->code : "ok"; }

std::string Repeat(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// A file that doesn't exist gives an empty string, which lets the caller add the write-ahead log
// without asking whether it is there.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The parameter picks the storage, and each TEST_P hands it to its bed with GetParam.
class AccountsTest : public testing::BothStorages {};

TEST_P(AccountsTest, RegisteredPlayerIsLoggedInAndLogsInAgainWhateverTheLetterCase) {
    ServiceTestBed bed(GetParam());
    Outcome<SessionInfo> registered = bed.Service().RegisterWithEmail(kPlayerAddress, "Pilot@Mail.ru", "пароль123");
    ASSERT_TRUE(registered.ok());
    EXPECT_TRUE(registered.value->newlyCreated);
    EXPECT_EQ(registered.value->sessionToken.size(), 64u);
    EXPECT_TRUE(bed.Service().GetTitleData(registered.value->sessionToken).ok());

    Outcome<SessionInfo> login = bed.Service().LoginWithEmail(kPlayerAddress, "pilot@MAIL.RU", "пароль123");
    ASSERT_TRUE(login.ok());
    EXPECT_FALSE(login.value->newlyCreated);
    EXPECT_EQ(login.value->playerId, registered.value->playerId);
    // A login opens a session of its own and doesn't hand back the earlier token.
    EXPECT_NE(login.value->sessionToken, registered.value->sessionToken);
    // The clock hasn't moved in this test, so expiry is the start time plus 86400 seconds.
    EXPECT_EQ(login.value->expiresAtUnix, IsoTime::UnixSeconds(ServiceTestBed::Start()) + 24 * 3600);
}

TEST_P(AccountsTest, PlayerFacingErrorsCarryTheirCodesAndRussianTexts) {
    ServiceTestBed bed(GetParam());
    bed.RegisterPlayer("taken@mail.ru", "пароль123");
    struct Case {
        const char* what;
        std::function<Outcome<SessionInfo>(BackendService&)> call;
        ServiceError expected;
    };
    // A wrong password and an unknown address get the same code and text, so the answer doesn't
    // tell whether an address is registered. The taken address is written in other letter case and
    // is still recognised. Passwords are refused at 5 and at 101 characters, just outside the
    // allowed 6 to 100.
    const std::vector<Case> cases = {
        {"wrong password", [](BackendService& s) { return s.LoginWithEmail(kPlayerAddress, "taken@mail.ru", "пароль124"); },
         {"InvalidEmailOrPassword", "Неверный адрес электронной почты или пароль"}},
        {"unknown e-mail", [](BackendService& s) { return s.LoginWithEmail(kPlayerAddress, "free@mail.ru", "пароль123"); },
         {"InvalidEmailOrPassword", "Неверный адрес электронной почты или пароль"}},
        {"taken e-mail", [](BackendService& s) { return s.RegisterWithEmail(kPlayerAddress, "TAKEN@mail.ru", "другой123"); },
         {"EmailAlreadyRegistered", "Этот адрес электронной почты уже зарегистрирован"}},
        {"bad e-mail", [](BackendService& s) { return s.RegisterWithEmail(kPlayerAddress, "guest", "пароль123"); },
         {"InvalidEmail", "Некорректный адрес электронной почты"}},
        {"bad e-mail at login", [](BackendService& s) { return s.LoginWithEmail(kPlayerAddress, "a@b", "пароль123"); },
         {"InvalidEmail", "Некорректный адрес электронной почты"}},
        {"short password", [](BackendService& s) { return s.RegisterWithEmail(kPlayerAddress, "new@mail.ru", "12345"); },
         {"InvalidPassword", "Пароль должен содержать от 6 до 100 символов"}},
        {"long password", [](BackendService& s) { return s.RegisterWithEmail(kPlayerAddress, "new@mail.ru", std::string(101, 'x')); },
         {"InvalidPassword", "Пароль должен содержать от 6 до 100 символов"}},
        {"unknown guest", [](BackendService& s) { return s.LoginWithCustomId(kPlayerAddress, "no-such-device", false); },
         {"AccountNotFound", "Аккаунт не найден"}},
    };
    for (const Case& c : cases) {
        Outcome<SessionInfo> outcome = c.call(bed.Service());
        ASSERT_FALSE(outcome.ok()) << c.what;
        EXPECT_EQ(*outcome.error, c.expected) << c.what;
    }
}

// Five Cyrillic letters fill ten bytes and are still too short, while a hundred are allowed at 200
// bytes. The last case is six bytes that aren't valid UTF-8, which a count of bytes would let
// through.
TEST_P(AccountsTest, PasswordLengthCountsLettersNotBytes) {
    ServiceTestBed bed(GetParam());
    struct Case {
        std::string password;
        bool accepted;
    };
    // A Cyrillic letter takes two bytes: six letters are twelve bytes, a hundred are two hundred.
    const std::vector<Case> cases = {
        {Repeat("ж", 5), false},  {Repeat("ж", 6), true},    {Repeat("x", 6), true},
        {Repeat("ж", 100), true}, {Repeat("ж", 101), false}, {"\xff\xfe\xfd\xfc\xfb\xfa", false},
    };
    // Gives each case a new address; a repeated one could be refused as already registered and
    // hide the password's result.
    int account = 0;
    for (const Case& c : cases) {
        const std::string email = "length" + std::to_string(account++) + "@mail.ru";
        Outcome<SessionInfo> outcome = bed.Service().RegisterWithEmail(kPlayerAddress, email, c.password);
        EXPECT_EQ(ErrorCode(outcome), c.accepted ? "ok" : "InvalidPassword") << c.password.size() << " bytes";
    }
}

TEST_P(AccountsTest, NewPasswordsOfOnlySpacesOrWithControlCharactersAreRefused) {
    ServiceTestBed bed(GetParam());
    struct Case {
        std::string password;
        bool accepted;
    };
    // Two rules meet here: a password of nothing but blanks is refused, and so is one with a
    // control character among its letters. Blanks beside letters are fine, so six no-break spaces
    // fail but one inside a password passes.
    const std::vector<Case> cases = {
        {"      ", false},
        {Repeat("\u00A0", 6), false},                  // no-break spaces
        {Repeat("\u3000", 3) + Repeat("\u2003", 3), false},  // ideographic and em spaces
        {Repeat("\u200B", 6), false},                  // zero-width spaces look like nothing too
        {Repeat("\x01", 6), false},
        {"пароль\t123", false},
        {"пароль\n123", false},
        {"пароль\x7f", false},
        {"пароль\u0085", false},                       // a C1 control (next line)
        {"  пароль  ", true},
        {"мой пароль", true},
        {"пароль\u00A0123", true},
    };
    // Accepted cases make real accounts from one address, so they count toward the limit of 30
    // tested further down.
    int account = 0;
    for (const Case& c : cases) {
        const std::string email = "blank" + std::to_string(account++) + "@mail.ru";
        Outcome<SessionInfo> outcome = bed.Service().RegisterWithEmail(kPlayerAddress, email, c.password);
        if (c.accepted) {
            EXPECT_TRUE(outcome.ok()) << account;
        } else {
            ASSERT_FALSE(outcome.ok()) << account;
            EXPECT_EQ(*outcome.error, ServiceError::InvalidPasswordCharacters()) << account;
        }
    }
    // Same code as for a password of the wrong length, so a client that goes by the code treats
    // the two alike.
    EXPECT_EQ(ServiceError::InvalidPasswordCharacters().code, "InvalidPassword");
}

TEST_P(AccountsTest, AccountsWithABlankPasswordSetBeforeTheRuleStillLogIn) {
    ServiceTestBed bed(GetParam());
    const std::string blank = "      ";
    PasswordHasher hasher(ServiceTestBed::FastConfig(bed.Clock()).passwordHashCost);
    AccountRecord account;
    account.playerId = "00000000000000b1";
    account.email = "old@mail.ru";
    account.passwordHash = hasher.Hash(blank).value();
    std::string error;
    // Written straight to the database, since RegisterWithEmail would refuse six spaces. The
    // storage opened here is a temporary and is released at the end of the statement, before the
    // service logs in.
    ASSERT_EQ(StorageOpener::Open(bed.DatabasePath(), error)->CreateAccount(account), StorageStatus::Ok) << error;

    Outcome<SessionInfo> login = bed.Service().LoginWithEmail(kPlayerAddress, "old@mail.ru", blank);
    ASSERT_TRUE(login.ok()) << login.error->code;
    EXPECT_EQ(login.value->playerId, account.playerId);
}

TEST_P(AccountsTest, GuestAccountIsMadeOnceAndFoundAgainByDevice) {
    ServiceTestBed bed(GetParam());
    // The last argument says whether an unknown device may get an account; with false the login
    // can only find one.
    Outcome<SessionInfo> first = bed.Service().LoginWithCustomId(kPlayerAddress, "device-A1", true);
    ASSERT_TRUE(first.ok());
    EXPECT_TRUE(first.value->newlyCreated);
    Outcome<SessionInfo> again = bed.Service().LoginWithCustomId(kPlayerAddress, "device-A1", false);
    ASSERT_TRUE(again.ok());
    EXPECT_FALSE(again.value->newlyCreated);
    EXPECT_EQ(again.value->playerId, first.value->playerId);
    Outcome<SessionInfo> other = bed.Service().LoginWithCustomId(kPlayerAddress, "device-B2", true);
    ASSERT_TRUE(other.ok());
    EXPECT_NE(other.value->playerId, first.value->playerId);
    EXPECT_EQ(ErrorCode(bed.Service().LoginWithCustomId(kPlayerAddress, "", true)), "InvalidRequest");
}

// Runs on SQLite alone because it searches the raw bytes of the database file.
TEST(AccountsTestOnSqlite, NeitherSecretsNorGuestIdentifiersAreStoredInTheClear) {
    ServiceTestBed bed;
    Outcome<SessionInfo> guest = bed.Service().LoginWithCustomId(kPlayerAddress, "device-identifier-7f3a", true);
    Outcome<SessionInfo> player = bed.Service().RegisterWithEmail(kPlayerAddress, "clear@mail.ru", "секретный-пароль");
    ASSERT_TRUE(guest.ok() && player.ok());
    bed.Restart();  // closes the database so that its WAL is folded into the file
    const std::string stored = FileBytes(bed.DatabasePath()) + FileBytes(bed.DatabasePath() + "-wal");
    EXPECT_NE(stored.find("clear@mail.ru"), std::string::npos);  // the check below reads the real file
    EXPECT_EQ(stored.find("device-identifier-7f3a"), std::string::npos);
    EXPECT_EQ(stored.find("секретный-пароль"), std::string::npos);
    EXPECT_EQ(stored.find(guest.value->sessionToken), std::string::npos);
    EXPECT_EQ(stored.find(player.value->sessionToken), std::string::npos);
    // The password is kept as an Argon2id hash in its encoded text form, which starts with this
    // marker.
    EXPECT_NE(stored.find("$argon2id$"), std::string::npos);
}

TEST_P(AccountsTest, SessionsEndAtExpiryAndOnRevoke) {
    ServiceTestBed bed(GetParam());
    const std::string token = bed.RegisterPlayer("expiry@mail.ru");
    // One second short of 24 hours the token still works; at exactly 24 hours it has ended, so the
    // moment of expiry is already outside the session.
    bed.Clock().Advance(std::chrono::hours(24) - std::chrono::seconds(1));
    EXPECT_TRUE(bed.Service().GetPlayerData(token).ok());
    bed.Clock().Advance(std::chrono::seconds(1));
    Outcome<std::map<std::string, PlayerDataValue>> expired = bed.Service().GetPlayerData(token);
    ASSERT_FALSE(expired.ok());
    EXPECT_EQ(*expired.error, ServiceError::NotLoggedIn());

    Outcome<SessionInfo> login = bed.Service().LoginWithEmail(kPlayerAddress, "expiry@mail.ru", "пароль123");
    ASSERT_TRUE(login.ok());
    const std::string fresh = login.value->sessionToken;
    // A second session for the same player shows that revoking one token leaves the other alone.
    Outcome<SessionInfo> secondDevice = bed.Service().LoginWithEmail(kPlayerAddress, "expiry@mail.ru", "пароль123");
    ASSERT_TRUE(secondDevice.ok());
    EXPECT_TRUE(bed.Service().RevokeSession(fresh).ok());
    EXPECT_EQ(bed.Service().ExecuteFunction(fresh, "CheckDate").error->code, "NotLoggedIn");
    EXPECT_TRUE(bed.Service().ExecuteFunction(secondDevice.value->sessionToken, "CheckDate").ok());
    // Revoking again, or revoking nonsense, is already done.
    EXPECT_TRUE(bed.Service().RevokeSession(fresh).ok());
    EXPECT_TRUE(bed.Service().RevokeSession("not a token").ok());
}

TEST_P(AccountsTest, ALogoutOnOneNodeEndsTheSessionOnEveryNode) {
    ServiceTestBed bed(GetParam());
    std::unique_ptr<BackendService> otherNode = bed.AnotherNode();
    const std::string token = bed.RegisterPlayer("two-nodes@mail.ru");
    // The other node has used the token before it is revoked, so remembering it there as valid
    // would make the checks below fail.
    ASSERT_TRUE(otherNode->GetTitleData(token).ok());
    ASSERT_TRUE(bed.Service().RevokeSession(token).ok());
    EXPECT_EQ(otherNode->GetTitleData(token).error->code, "NotLoggedIn");
    EXPECT_EQ(otherNode->CheckSession(token).error->code, "NotLoggedIn");
}

TEST_P(AccountsTest, LoggingInAgainAndAgainKeepsOnlyTheNewestTwentySessions) {
    ServiceTestBed bed(GetParam());
    std::vector<std::string> tokens;
    // 22 logins against a limit of 20: tokens 0 and 1 are pushed out, and 2 to 21 remain. The
    // clock moves a second each time so that no two sessions have the same age.
    for (int i = 0; i < 22; ++i) {
        tokens.push_back(bed.GuestSession("restless-device"));
        bed.Clock().Advance(std::chrono::seconds(1));
    }
    EXPECT_EQ(bed.Service().GetTitleData(tokens[0]).error->code, "NotLoggedIn");
    EXPECT_EQ(bed.Service().GetTitleData(tokens[1]).error->code, "NotLoggedIn");
    for (int i = 2; i < 22; ++i) EXPECT_TRUE(bed.Service().GetTitleData(tokens[i]).ok()) << i;
}

TEST_P(AccountsTest, SessionsSurviveAServerRestart) {
    ServiceTestBed bed(GetParam());
    const std::string token = bed.RegisterPlayer("restart@mail.ru");
    // The token has to be known from storage afterwards, as sessions held just in memory would be
    // lost here.
    bed.Restart();
    EXPECT_TRUE(bed.Service().GetTitleData(token).ok());
}

TEST_P(AccountsTest, RepeatedWrongPasswordsLockTheAccountForAWhile) {
    ServiceTestBed bed(GetParam());
    bed.RegisterPlayer("target@mail.ru", "верный-пароль");
    // Each attempt from another address, so only the per-account limit can refuse.
    for (int i = 0; i < 10; ++i) {
        RequestContext attacker{"192.0.2." + std::to_string(i)};
        EXPECT_EQ(ErrorCode(bed.Service().LoginWithEmail(attacker, "target@mail.ru", "guess-" + std::to_string(i))),
                  "InvalidEmailOrPassword");
    }
    // The right password is refused too once the ten tries are gone, and writing the address in
    // capitals doesn't open a fresh allowance.
    Outcome<SessionInfo> locked = bed.Service().LoginWithEmail(kPlayerAddress, "TARGET@mail.ru", "верный-пароль");
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(*locked.error, ServiceError::TooManyAttempts());
    EXPECT_EQ(locked.error->message, "Слишком много попыток, попробуйте позже");
    // Another account is not affected; the locked one opens after the refill (one per minute).
    bed.RegisterPlayer("bystander@mail.ru", "пароль123");
    EXPECT_TRUE(bed.Service().LoginWithEmail(kPlayerAddress, "bystander@mail.ru", "пароль123").ok());
    // One second past the minute that gives back a single try; the login below uses it.
    bed.Clock().Advance(std::chrono::seconds(61));
    EXPECT_TRUE(bed.Service().LoginWithEmail(kPlayerAddress, "target@mail.ru", "верный-пароль").ok());
}

TEST_P(AccountsTest, SecurityLimitsCountTheAttemptsOfEveryNode) {
    ServiceTestBed bed(GetParam());
    std::unique_ptr<BackendService> otherNode = bed.AnotherNode();
    bed.RegisterPlayer("target@mail.ru", "верный-пароль");
    // Ten wrong guesses spread over two nodes use up the account's one limit of ten.
    for (int i = 0; i < 10; ++i) {
        // Even attempts go to one node and odd ones to the other, five each. A count kept per node
        // would stand at five and let the next login in.
        BackendService& node = i % 2 == 0 ? bed.Service() : *otherNode;
        RequestContext attacker{"192.0.2." + std::to_string(i)};
        EXPECT_EQ(ErrorCode(node.LoginWithEmail(attacker, "target@mail.ru", "guess-" + std::to_string(i))),
                  "InvalidEmailOrPassword");
    }
    EXPECT_EQ(ErrorCode(bed.Service().LoginWithEmail(kPlayerAddress, "target@mail.ru", "верный-пароль")),
              "TooManyAttempts");
    EXPECT_EQ(ErrorCode(otherNode->LoginWithEmail(kPlayerAddress, "target@mail.ru", "верный-пароль")),
              "TooManyAttempts");

    // Accounts made from one address: 30 in all, whichever node makes them.
    const RequestContext farm{"203.0.113.9"};
    for (int i = 0; i < 30; ++i) {
        BackendService& node = i % 2 == 0 ? bed.Service() : *otherNode;
        EXPECT_EQ(ErrorCode(node.LoginWithCustomId(farm, "farm-device-" + std::to_string(i), true)), "ok") << i;
    }
    // Guest accounts and e-mail registrations draw on the same 30, so both kinds are refused from
    // here on.
    EXPECT_EQ(ErrorCode(otherNode->LoginWithCustomId(farm, "farm-device-30", true)), "TooManyAttempts");
    EXPECT_EQ(ErrorCode(bed.Service().RegisterWithEmail(farm, "farm@mail.ru", "пароль123")), "TooManyAttempts");
}

TEST_P(AccountsTest, OneAddressGuessingManyAccountsIsSlowedDown) {
    ServiceTestBed bed(GetParam());
    const RequestContext attacker{"198.51.100.7"};
    int refusedAsWrong = 0;
    // A different account each time keeps the limit of ten per account out of play. The first 30
    // guesses are answered as wrong and the 31st with TooManyAttempts, which ends the loop before
    // 40.
    for (int i = 0; i < 40; ++i) {
        const std::string code = ErrorCode(
            bed.Service().LoginWithEmail(attacker, "victim" + std::to_string(i) + "@mail.ru", "password1"));
        if (code == "InvalidEmailOrPassword") ++refusedAsWrong;
        if (code == "TooManyAttempts") break;
    }
    EXPECT_EQ(refusedAsWrong, 30);
    EXPECT_EQ(ErrorCode(bed.Service().LoginWithCustomId(attacker, "someone-elses-device", false)), "TooManyAttempts");
    // A player elsewhere logs in as usual.
    bed.RegisterPlayer("honest@mail.ru", "пароль123");
    EXPECT_TRUE(bed.Service().LoginWithEmail(kPlayerAddress, "honest@mail.ru", "пароль123").ok());
}

TEST_P(AccountsTest, AccountsCreatedPerAddressAreLimited) {
    ServiceTestBed bed(GetParam());
    const RequestContext farm{"203.0.113.9"};
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(bed.Service().LoginWithCustomId(farm, "farm-device-" + std::to_string(i), true).ok()) << i;
    }
    EXPECT_EQ(ErrorCode(bed.Service().LoginWithCustomId(farm, "farm-device-31", true)), "TooManyAttempts");
    EXPECT_EQ(ErrorCode(bed.Service().RegisterWithEmail(farm, "farm@mail.ru", "пароль123")), "TooManyAttempts");
    // Existing guests still log in from there; new accounts come back with time (30 an hour).
    EXPECT_TRUE(bed.Service().LoginWithCustomId(farm, "farm-device-0", true).ok());
    // 30 an hour is one every two minutes, so this gives back one account.
    bed.Clock().Advance(std::chrono::minutes(2));
    EXPECT_TRUE(bed.Service().LoginWithCustomId(farm, "farm-device-31", true).ok());
}

TEST_P(AccountsTest, StoredHashIsUpgradedWhenTheCostSettingGrows) {
    // Declared before the bed and the second service, whose settings are built on it, so it
    // outlives both.
    testing::ManualClock clock(ServiceTestBed::Start());
    ServiceConfig cheap = ServiceTestBed::FastConfig(clock);
    ServiceTestBed bed(cheap, GetParam());
    bed.RegisterPlayer("upgrade@mail.ru", "пароль123");

    ServiceConfig stronger = cheap;
    stronger.passwordHashCost = PasswordHashCost{2, 64 * 1024};
    std::string error;
    auto storage = StorageOpener::Open(bed.DatabasePath(), error);
    ASSERT_NE(storage, nullptr);
    // Taken before the move: the service becomes the owner, and the pointer is good for as long as
    // the service keeps the storage.
    Storage* raw = storage.get();
    BackendService upgraded(std::move(storage), stronger);
    // The stored hash was made under the earlier cost and still has to match. A login is where the
    // clear password is at hand, so the new hash can be made then.
    ASSERT_TRUE(upgraded.LoginWithEmail(kPlayerAddress, "upgrade@mail.ru", "пароль123").ok());
    StorageResult<AccountRecord> account = raw->FindAccountByEmail("upgrade@mail.ru");
    ASSERT_TRUE(account.ok());
    // Argon2 writes its memory in KiB, so 64 * 1024 bytes appear as m=64, and the two passes as
    // t=2.
    EXPECT_NE(account.value->passwordHash.find("m=64,t=2"), std::string::npos) << account.value->passwordHash;
    EXPECT_TRUE(upgraded.LoginWithEmail(kPlayerAddress, "upgrade@mail.ru", "пароль123").ok());
}

// Gives the tests above their storages; a parameterised test runs only for the values it is
// instantiated with.
PROPWASH_OVER_BOTH_STORAGES(AccountsTest);

}  // namespace
}  // namespace propwash::server
