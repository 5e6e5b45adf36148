/*
 * Checks how the service's health answer follows the fate of its writes when the disk under the
 * store fills up and is freed again. The fixture puts a FullDiskStorage between the service and a
 * real test store; tests switch it through _disk and move time through _clock. Health recovers in
 * two ways: through a player's successful write, or through the service's own probe once its
 * interval has passed.
 */
#include <gtest/gtest.h>

#include "tests/server/BothStorages.h"
#include "tests/server/FullDiskStorage.h"
#include "tests/server/ManualClock.h"
#include "tests/server/ServiceTestBed.h"

namespace propwash::server {
namespace {

using testing::ServiceTestBed;

const RequestContext kAddress{"10.0.0.1"};

// A service over a store whose disk can fill up, with the hand-driven clock.
class StorageHealthTest : public testing::BothStorages {
protected:
    void SetUp() override {
        testing::BothStorages::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here before a store is opened.
        if (IsSkipped()) return;
        _database = std::make_unique<testing::TestDatabase>(GetParam());
        auto disk = std::make_unique<testing::FullDiskStorage>(_database->Open());
        // The pointer is taken before ownership moves into the service, and is valid only while
        // _service lives.
        _disk = disk.get();
        _service = std::make_unique<BackendService>(std::move(disk), ServiceTestBed::FastConfig(_clock));
    }

    // Members are destroyed in reverse order, so the service goes before the clock and the
    // database it uses.
    std::unique_ptr<testing::TestDatabase> _database;
    testing::ManualClock _clock{ServiceTestBed::Start()};
    testing::FullDiskStorage* _disk = nullptr;
    std::unique_ptr<BackendService> _service;
};

TEST_P(StorageHealthTest, ALoginStoppedByTheLimitersFailingWriteTurnsHealthUnavailable) {
    ASSERT_TRUE(_service->RegisterWithEmail(kAddress, "full@mail.ru", "пароль123").ok());
    _disk->SetFull(true);
    Outcome<SessionInfo> login = _service->LoginWithEmail(kAddress, "full@mail.ru", "пароль123");
    ASSERT_FALSE(login.ok());
    EXPECT_EQ(login.error->code, "ServiceUnavailable");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(_disk->failedTakes.front().rfind("login-fail-account:", 0), 0u) << "the limiter's write came first";
    EXPECT_FALSE(_service->Healthy());

    _disk->SetFull(false);
    // The clock has not moved, so it is this login's successful write that restores health, not a
    // later probe.
    EXPECT_TRUE(_service->LoginWithEmail(kAddress, "full@mail.ru", "пароль123").ok());
    EXPECT_TRUE(_service->Healthy());
}

TEST_P(StorageHealthTest, AnIdleNodeProbesAWriteAtMostOncePerIntervalAndRecoversWithTheDisk) {
    // The guest must log in while the disk still accepts writes, since the save below needs a
    // session.
    Outcome<SessionInfo> guest = _service->LoginWithCustomId(kAddress, "idle-device", true);
    ASSERT_TRUE(guest.ok());
    _disk->SetFull(true);
    ASSERT_FALSE(_service->UpdatePlayerData(guest.value->sessionToken, {{"Data", "x"}}).ok());

    for (int i = 0; i < 5; ++i) EXPECT_FALSE(_service->Healthy()) << i;
    EXPECT_EQ(_disk->failedTakes, std::vector<std::string>{"write-probe"}) << "one probe for five questions";

    _disk->SetFull(false);
    EXPECT_FALSE(_service->Healthy()) << "the next probe is not due yet";
    _clock.Advance(std::chrono::milliseconds(999));
    EXPECT_FALSE(_service->Healthy());
    // 999 ms and 1 ms add up to the full 1000 ms interval, which makes the next probe due exactly
    // here.
    _clock.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(_service->Healthy()) << "the probe's write landed: no player had to save first";
    EXPECT_TRUE(_service->Healthy());
}

PROPWASH_OVER_BOTH_STORAGES(StorageHealthTest);

}  // namespace
}  // namespace propwash::server
