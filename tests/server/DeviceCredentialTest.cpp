/*
 * Tests the life of a device credential at the service level: issued by an email login or
 * registration, used to log in without a password, and ended by log-out, password reset, age or
 * newer credentials. Each case builds its own ServiceTestBed for the storage kind it is given, so
 * cases share no accounts or limits. Time moves through the bed's clock, which lets expiry be
 * tested without waiting. Some cases open a second storage on the bed's database to read mail or
 * to write behind the running service.
 */
#include <gtest/gtest.h>

#include <regex>

#include "server/core/IsoTime.h"
#include "server/storage/StorageOpener.h"
#include "tests/server/BothStorages.h"
#include "tests/server/ServiceTestBed.h"

namespace propwash::server {
namespace {

using testing::ServiceTestBed;

// Failed logins are counted per address, so tests that use this one context share a single limit
// within their bed.
const RequestContext kDevice{"10.0.0.7"};

// Success becomes "ok", so one string comparison covers both outcomes and a mismatch prints the
// actual code.
template <class T>
std::string ErrorCode(const Outcome<T>& outcome) {
    return outcome.error ? outcome.error->code : "ok";
}

// A failed login is recorded as a test failure and yields an empty string, but the test goes on. A
// successful login that issues no credential also yields an empty string, without a failure.
std::string Credential(const Outcome<SessionInfo>& login) {
    EXPECT_TRUE(login.ok()) << ErrorCode(login);
    return login.ok() ? login.value->deviceCredential : std::string();
}

std::string RecoveryToken(ServiceTestBed& bed) {
    // The recovery mail is written by queued work, so the queue must be drained before the outbox
    // is read.
    bed.Service().FinishQueuedWork();
    std::string error;
    auto storage = StorageOpener::Open(bed.DatabasePath(), error);
    std::smatch match;
    // The group captures only the 64 hex digits, so the caller gets the bare token without the
    // link around it.
    const std::regex link("recover\\?token=([0-9a-f]{64})");
    for (const OutboxMessage& message : *storage->ListOutbox().value) {
        if (std::regex_search(message.body, match, link)) return match[1].str();
    }
    return {};
}

class DeviceCredentialTest : public testing::BothStorages {};

TEST_P(DeviceCredentialTest, AnEmailLoginOrRegistrationIssuesOneThatLogsTheDeviceInLater) {
    ServiceTestBed bed(GetParam());
    BackendService& service = bed.Service();
    Outcome<SessionInfo> registered = service.RegisterWithEmail(kDevice, "pilot@mail.ru", "пароль123");
    const std::string fromRegistration = Credential(registered);
    const std::string fromLogin = Credential(service.LoginWithEmail(kDevice, "pilot@mail.ru", "пароль123"));
    EXPECT_TRUE(std::regex_match(fromRegistration, std::regex("[0-9a-f]{64}"))) << fromRegistration;
    EXPECT_TRUE(std::regex_match(fromLogin, std::regex("[0-9a-f]{64}"))) << fromLogin;
    // Each login issues a credential of its own and leaves the earlier ones valid, as the loop
    // below shows by using both.
    EXPECT_NE(fromRegistration, fromLogin);
    EXPECT_EQ(Credential(service.LoginWithCustomId(kDevice, "phone-1", true)), "");

    for (const std::string& credential : {fromRegistration, fromLogin}) {
        Outcome<SessionInfo> device = service.LoginWithDeviceCredential(kDevice, credential);
        ASSERT_TRUE(device.ok()) << ErrorCode(device);
        EXPECT_EQ(device.value->playerId, registered.value->playerId);
        EXPECT_FALSE(device.value->newlyCreated);
        EXPECT_EQ(device.value->deviceCredential, "");  // the device keeps the one it has
        EXPECT_TRUE(service.GetTitleData(device.value->sessionToken).ok());
    }
    // Survives a restart of the server, being stored (as its hash).
    bed.Restart();
    // The service is fetched from the bed again, because the reference taken before the restart
    // may no longer be valid.
    EXPECT_TRUE(bed.Service().LoginWithDeviceCredential(kDevice, fromLogin).ok());
}

TEST_P(DeviceCredentialTest, APasswordResetRevokesEveryOneOfTheAccount) {
    ServiceTestBed bed(GetParam());
    BackendService& service = bed.Service();
    const std::string credential = Credential(service.RegisterWithEmail(kDevice, "reset@mail.ru", "пароль123"));
    ASSERT_TRUE(service.SendAccountRecoveryEmail(kDevice, "reset@mail.ru", "7A1F3").ok());
    const std::string token = RecoveryToken(bed);
    ASSERT_FALSE(token.empty());
    // The reset is completed with the mailed token alone; no session or old password takes part.
    ASSERT_TRUE(service.CompleteAccountRecovery(kDevice, token, "новый-пароль").ok());

    EXPECT_EQ(ErrorCode(service.LoginWithDeviceCredential(kDevice, credential)), "InvalidDeviceCredential");
    // A credential issued after the reset works, so the revocation covers those that existed at
    // that moment and does not block the account.
    const std::string fresh = Credential(service.LoginWithEmail(kDevice, "reset@mail.ru", "новый-пароль"));
    EXPECT_TRUE(service.LoginWithDeviceCredential(kDevice, fresh).ok());
}

TEST_P(DeviceCredentialTest, AnOperatorsHistoryRestoreKeepsItButEndsTheSessions) {
    ServiceTestBed bed(GetParam());
    BackendService& service = bed.Service();
    Outcome<SessionInfo> registered = service.RegisterWithEmail(kDevice, "restore@mail.ru", "пароль123");
    const std::string credential = Credential(registered);
    ASSERT_TRUE(service.UpdatePlayerData(registered.value->sessionToken, {{"Data", "{\"money\":1}"}}).ok());
    std::string error;
    // The restore goes through a second storage on the same database, as a separate tool would do
    // it. The running service is not told, so it has to find the ended session in what is stored.
    auto operatorStore = StorageOpener::Open(bed.DatabasePath(), error);
    ASSERT_EQ(operatorStore->RestoreData(registered.value->playerId, "{\"money\":0}",
                                         IsoTime::UnixMilliseconds(bed.Clock().Now())),
              StorageStatus::Ok);

    EXPECT_EQ(ErrorCode(service.GetTitleData(registered.value->sessionToken)), "NotLoggedIn");
    Outcome<SessionInfo> again = service.LoginWithDeviceCredential(kDevice, credential);
    ASSERT_TRUE(again.ok()) << ErrorCode(again);
    // The new session reads the restored value, not the one saved before.
    EXPECT_EQ(service.GetPlayerData(again.value->sessionToken).value->at("Data").value, "{\"money\":0}");
}

TEST_P(DeviceCredentialTest, ALogOutWithTheCredentialRevokesItAndOneWithoutKeepsIt) {
    ServiceTestBed bed(GetParam());
    BackendService& service = bed.Service();
    Outcome<SessionInfo> first = service.RegisterWithEmail(kDevice, "out@mail.ru", "пароль123");
    Outcome<SessionInfo> second = service.LoginWithEmail(kDevice, "out@mail.ru", "пароль123");

    // Ends only the session: the credential issued along with it still logs in.
    ASSERT_TRUE(service.RevokeSession(first.value->sessionToken).ok());
    EXPECT_TRUE(service.LoginWithDeviceCredential(kDevice, first.value->deviceCredential).ok());

    ASSERT_TRUE(service.RevokeSessionAndDevice(second.value->sessionToken, second.value->deviceCredential).ok());
    EXPECT_EQ(ErrorCode(service.GetTitleData(second.value->sessionToken)), "NotLoggedIn");
    EXPECT_EQ(ErrorCode(service.LoginWithDeviceCredential(kDevice, second.value->deviceCredential)),
              "InvalidDeviceCredential");
    // Only that device's: the first one still logs in.
    EXPECT_TRUE(service.LoginWithDeviceCredential(kDevice, first.value->deviceCredential).ok());
    // Logging out twice, or with a credential that is no longer there, still succeeds.
    EXPECT_TRUE(service.RevokeSessionAndDevice(second.value->sessionToken, second.value->deviceCredential).ok());
    // Log-out gives the same answer for values that never existed, so a client can repeat it
    // without treating the second try as an error.
    EXPECT_TRUE(service.RevokeSessionAndDevice("not-a-token", "not-a-credential").ok());
}

// The limit allows 30 failures. The 40 right logins come first on purpose: had they kept their
// places, the 31st would already have been refused.
TEST_P(DeviceCredentialTest, WrongCredentialsAreFailedLoginsOfTheAddressAndRightOnesGiveTheirPlaceBack) {
    ServiceTestBed bed(GetParam());
    BackendService& service = bed.Service();
    const std::string credential = Credential(service.RegisterWithEmail(kDevice, "guess@mail.ru", "пароль123"));
    // Right ones cost nothing of the limit.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(service.LoginWithDeviceCredential(kDevice, credential).ok()) << i;

    // Has the shape of a real credential but matches none. The loop alternates it with a malformed
    // one, so 15 of each kind show that both count as failures.
    const std::string wrong(64, 'a');
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(ErrorCode(service.LoginWithDeviceCredential(kDevice, i % 2 ? wrong : "short")),
                  "InvalidDeviceCredential")
            << i;
    }
    // The limit is checked before the credential: even the right one waits now, at this address only.
    EXPECT_EQ(ErrorCode(service.LoginWithDeviceCredential(kDevice, credential)), "TooManyAttempts");
    // Password logins draw on the same count, so switching the way of logging in does not get past
    // the limit.
    EXPECT_EQ(ErrorCode(service.LoginWithEmail(kDevice, "guess@mail.ru", "пароль123")), "TooManyAttempts");
    EXPECT_TRUE(service.LoginWithDeviceCredential({"10.0.0.8"}, credential).ok());
}

// The end is exclusive: one second before 365 days the credential works, at exactly 365 days it
// does not. The successful login just before the end also shows that use does not extend its life.
TEST_P(DeviceCredentialTest, LastsAYearFromItsIssue) {
    ServiceTestBed bed(GetParam());
    const std::string credential = Credential(bed.Service().RegisterWithEmail(kDevice, "year@mail.ru", "пароль123"));
    bed.Clock().Advance(std::chrono::hours(24 * 365) - std::chrono::seconds(1));
    EXPECT_TRUE(bed.Service().LoginWithDeviceCredential(kDevice, credential).ok());
    bed.Clock().Advance(std::chrono::seconds(1));
    EXPECT_EQ(ErrorCode(bed.Service().LoginWithDeviceCredential(kDevice, credential)), "InvalidDeviceCredential");
}

// The registration gives credential 0 and the loop gives 1 to 20, which makes 21. The last one
// pushes out number 0, while 1, now the oldest, and 20 must both still work.
TEST_P(DeviceCredentialTest, APlayerKeepsTheNewestTwenty) {
    ServiceTestBed bed(GetParam());
    BackendService& service = bed.Service();
    std::vector<std::string> credentials{Credential(service.RegisterWithEmail(kDevice, "many@mail.ru", "пароль123"))};
    for (int i = 1; i <= 20; ++i) {
        // Gives each credential its own issue time, so which one is the oldest is never a tie.
        bed.Clock().Advance(std::chrono::seconds(1));
        credentials.push_back(Credential(service.LoginWithEmail(kDevice, "many@mail.ru", "пароль123")));
    }
    EXPECT_EQ(ErrorCode(service.LoginWithDeviceCredential(kDevice, credentials[0])), "InvalidDeviceCredential");
    EXPECT_TRUE(service.LoginWithDeviceCredential(kDevice, credentials[1]).ok());
    EXPECT_TRUE(service.LoginWithDeviceCredential(kDevice, credentials[20]).ok());
}

// A TEST_P suite needs this to run at all; it gives each case above one run on SQLite and one on
// PostgreSQL.
PROPWASH_OVER_BOTH_STORAGES(DeviceCredentialTest);

}  // namespace
}  // namespace propwash::server
