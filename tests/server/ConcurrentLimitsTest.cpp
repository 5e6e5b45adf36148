/*
 * Checks that limits on guesses and new accounts hold when many requests arrive together, and that
 * a password reset wins over a login already under way. The limit tests release a crowd of threads
 * at one service and count the answers with a given code. The reset tests need an exact order
 * instead, so a storage wrapper runs the reset between a login's account read and its password
 * check. Both kinds run once for each storage.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <functional>
#include <thread>

#include "tests/server/ForwardingStorage.h"
#include "tests/server/ManualClock.h"
#include "tests/server/BothStorages.h"
#include "tests/server/ServiceTestBed.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::server {
namespace {

using testing::ServiceTestBed;

std::string ErrorCode(const Outcome<SessionInfo>& outcome) { return outcome.error ? outcome.error->code : "ok"; }

// Runs `attempt(i)` on `count` threads released together; returns how many answered `code`.
int CountAnswers(int count, const std::string& code, const std::function<Outcome<SessionInfo>(int)>& attempt) {
    // The barrier opens when exactly `count` threads have arrived, so it must match the number
    // started below; with fewer, they would all wait for ever.
    std::barrier start(count);
    std::atomic<int> matching{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        // `i` is captured by value because the loop goes on changing it while the threads run. The
        // rest is captured by reference, which holds because the threads are joined before this
        // function returns.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            if (ErrorCode(attempt(i)) == code) ++matching;
        });
    }
    for (std::thread& thread : threads) thread.join();
    return matching.load();
}

// A password check that takes milliseconds and two at a time, so concurrent guesses are all under
// way before the first one has been counted (as with the real cost under load).
ServiceConfig SlowChecks(testing::ManualClock& clock) {
    ServiceConfig config = ServiceTestBed::FastConfig(clock);
    // One pass over 4 MiB (4194304 bytes) for each check. With two checks at a time, most of the
    // 64 guesses below have to wait their turn.
    config.passwordHashCost = PasswordHashCost{1, 4u * 1024u * 1024u};
    config.maxConcurrentPasswordHashes = 2;
    return config;
}

class ConcurrentLimitsTest : public testing::BothStorages {};

TEST_P(ConcurrentLimitsTest, ConcurrentWrongPasswordsGetNoMoreChecksThanTheLimit) {
    // Declared before the bed, so it is destroyed after the bed whose configuration was built from
    // it.
    testing::ManualClock clock(ServiceTestBed::Start());
    ServiceTestBed bed(SlowChecks(clock), GetParam());
    bed.RegisterPlayer("target@mail.ru", "верный-пароль");
    // Every guess from its own address, so only the per-account limit (10) can refuse.
    const int wrong = CountAnswers(64, "InvalidEmailOrPassword", [&](int i) {
        return bed.Service().LoginWithEmail({"192.0.2." + std::to_string(i)}, "target@mail.ru", "guess-" + std::to_string(i));
    });
    // The count is exact in both directions: 10 guesses get a real answer and the other 54 get
    // some other code. More than 10 would mean that guesses under way were not counted in time.
    EXPECT_EQ(wrong, 10);
    // One address guessing 64 unknown e-mails at once: its own limit (30).
    const int unknown = CountAnswers(64, "InvalidEmailOrPassword", [&](int i) {
        return bed.Service().LoginWithEmail({"198.51.100.7"}, "nobody" + std::to_string(i) + "@mail.ru", "password1");
    });
    EXPECT_EQ(unknown, 30);
}

TEST_P(ConcurrentLimitsTest, ConcurrentAccountCreationsFromOneAddressMakeNoMoreThanTheLimit) {
    testing::ManualClock clock(ServiceTestBed::Start());
    ServiceTestBed bed(SlowChecks(clock), GetParam());
    const int registered = CountAnswers(100, "ok", [&](int i) {
        return bed.Service().RegisterWithEmail({"203.0.113.9"}, "farm" + std::to_string(i) + "@mail.ru", "пароль123");
    });
    EXPECT_EQ(registered, 30);

    // A new bed and another address keep the registrations above from counting against the guest
    // logins. Each login uses its own device id, so no two of them share an account.
    ServiceTestBed guests(GetParam());
    const int created = CountAnswers(250, "ok", [&](int i) {
        return guests.Service().LoginWithCustomId({"203.0.113.10"}, "device-" + std::to_string(i), true);
    });
    EXPECT_EQ(created, 30);
}

TEST_P(ConcurrentLimitsTest, RegistrationsThatMakeNoAccountDoNotUseUpTheLimit) {
    ServiceTestBed bed(GetParam());
    bed.RegisterPlayer("taken@mail.ru");
    const RequestContext address{"203.0.113.11"};
    // 40 is more than the limit of 30 seen above. If refused registrations were counted, the
    // answer would change before the loop ended, and the new address after it would be refused
    // too.
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(ErrorCode(bed.Service().RegisterWithEmail(address, "taken@mail.ru", "пароль123")),
                  "EmailAlreadyRegistered");
    }
    EXPECT_EQ(ErrorCode(bed.Service().RegisterWithEmail(address, "new@mail.ru", "пароль123")), "ok");
}

// Runs a hook once, right after the login under test has read the account (with the old hash).
class StorageWithHookAfterAccountRead : public testing::ForwardingStorage {
public:
    using ForwardingStorage::ForwardingStorage;
    // Empty until a test sets it, so reads made while preparing the account pass straight through.
    std::function<void()> afterRead;

    StorageResult<AccountRecord> FindAccountByEmail(const std::string& email) override {
        StorageResult<AccountRecord> found = ForwardingStorage::FindAccountByEmail(email);
        // The member is emptied before the hook runs, so an account read made inside the hook does
        // not start it again. The record was fetched on the line before, so the caller still gets
        // the old one.
        if (afterRead) std::exchange(afterRead, nullptr)();
        return found;
    }
};

TEST_P(ConcurrentLimitsTest, ALoginCheckedAgainstTheOldPasswordLeavesNoSessionAfterAReset) {
    testing::TestDatabase database(GetParam());
    testing::ManualClock clock(ServiceTestBed::Start());
    auto hooked = std::make_unique<StorageWithHookAfterAccountRead>(database.Open());
    // Taken before the pointer moves into the service. Moving a unique_ptr leaves the object where
    // it is, so the test can still read the outbox and set the hook through this reference.
    StorageWithHookAfterAccountRead& storage = *hooked;
    ServiceConfig config = ServiceTestBed::FastConfig(clock);
    BackendService service(std::move(hooked), config);
    const RequestContext address{"10.0.0.1"};
    ASSERT_TRUE(service.RegisterWithEmail(address, "race@mail.ru", "старый-пароль").ok());
    ASSERT_TRUE(service.SendAccountRecoveryEmail(address, "race@mail.ru", "7A1F3").ok());
    // The message has to be in the outbox before it is read below.
    service.FinishQueuedWork();
    std::string link = storage.ListOutbox().value->at(0).body;
    // "token=" is 6 characters long, and the token after it is 64 hex digits.
    const std::string token = link.substr(link.find("token=") + 6, 64);

    // Set only now, after registration and the recovery request, so the next account read is the
    // login's. ASSERT_TRUE may stand here because the lambda returns nothing; a failure leaves the
    // lambda, not the test.
    storage.afterRead = [&] { ASSERT_TRUE(service.CompleteAccountRecovery(address, token, "новый-пароль").ok()); };
    Outcome<SessionInfo> late = service.LoginWithEmail(address, "race@mail.ru", "старый-пароль");
    EXPECT_EQ(ErrorCode(late), "InvalidEmailOrPassword");
    // Reached only if the expectation above has failed; it then shows whether the session that was
    // handed out still works.
    if (late.ok()) {
        EXPECT_EQ(service.GetTitleData(late.value->sessionToken).error->code, "NotLoggedIn");
    }

    // The hook is spent, so these are ordinary logins that show which password was stored in the
    // end.
    EXPECT_EQ(ErrorCode(service.LoginWithEmail(address, "race@mail.ru", "старый-пароль")), "InvalidEmailOrPassword");
    EXPECT_EQ(ErrorCode(service.LoginWithEmail(address, "race@mail.ru", "новый-пароль")), "ok");
}

TEST_P(ConcurrentLimitsTest, AStrongerHashOfTheOldPasswordDoesNotUndoAReset) {
    testing::TestDatabase database(GetParam());
    testing::ManualClock clock(ServiceTestBed::Start());
    const RequestContext address{"10.0.0.1"};
    std::string token;
    {
        // The account is made under one hash cost in its own scope. This service is gone before
        // the next one opens the same database with another cost.
        BackendService cheap(database.Open(), ServiceTestBed::FastConfig(clock));
        ASSERT_TRUE(cheap.RegisterWithEmail(address, "rehash@mail.ru", "старый-пароль").ok());
        ASSERT_TRUE(cheap.SendAccountRecoveryEmail(address, "rehash@mail.ru", "7A1F3").ok());
    }
    auto hooked = std::make_unique<StorageWithHookAfterAccountRead>(database.Open());
    StorageWithHookAfterAccountRead& storage = *hooked;
    std::string link = storage.ListOutbox().value->at(0).body;
    token = link.substr(link.find("token=") + 6, 64);
    ServiceConfig stronger = ServiceTestBed::FastConfig(clock);
    // A cost of 2 passes and 65536 bytes, set apart from the one the account was made with, gives
    // the login a reason to hash the old password again. Storing that hash after the reset would
    // bring the old password back.
    stronger.passwordHashCost = PasswordHashCost{2, 64 * 1024};
    BackendService service(std::move(hooked), stronger);

    storage.afterRead = [&] { ASSERT_TRUE(service.CompleteAccountRecovery(address, token, "новый-пароль").ok()); };
    // The answer is not checked, because this test is about the password that remains stored,
    // which the next two logins show.
    service.LoginWithEmail(address, "rehash@mail.ru", "старый-пароль");
    EXPECT_EQ(ErrorCode(service.LoginWithEmail(address, "rehash@mail.ru", "новый-пароль")), "ok");
    EXPECT_EQ(ErrorCode(service.LoginWithEmail(address, "rehash@mail.ru", "старый-пароль")), "InvalidEmailOrPassword");
}

// Gives names such as Store/ConcurrentLimitsTest.<test>/Sqlite; without it the TEST_P cases would
// not run.
PROPWASH_OVER_BOTH_STORAGES(ConcurrentLimitsTest);

}  // namespace
}  // namespace propwash::server
