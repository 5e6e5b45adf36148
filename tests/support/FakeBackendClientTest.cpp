/*
 * Checks the fake backend itself, so that game tests can rely on it. Each test makes calls whose
 * handlers append to a local log, drains MainThreadQueue, and compares the log with the expected
 * order. The first covers recording, the login check and stored data; the second covers scripted
 * failures and answers released out of order.
 */
#include <gtest/gtest.h>

#include "tests/support/FakeBackendClient.h"
#include "tests/online/BackendTestSupport.h"

namespace propwash::platform {
namespace {

class FakeBackendClientTest : public ::testing::Test {
protected:
    // The queue is shared by the whole program. Handlers capture a test's local log by reference,
    // so one left over must not run in a later test.
    void SetUp() override { MainThreadQueue::Instance().Clear(); }
    void TearDown() override { MainThreadQueue::Instance().Clear(); }
    FakeBackendClient _fake;
};

TEST_F(FakeBackendClientTest, BehavesLikeASmallBackendAndRecordsEveryCall) {
    std::vector<std::string> log;
    auto onError = [&](const BackendError& e) { log.push_back("error:" + e.message); };
    _fake.GetTitleData([&](const auto&) { log.push_back("title"); }, onError);
    _fake.LoginWithCustomId("device-1", true, [&](const LoginResult& r) { log.push_back(r.newlyCreated ? "new" : "old"); },
                            onError);
    EXPECT_TRUE(log.empty()) << "answers arrive through the main-thread queue only";
    MainThreadQueue::Instance().Drain();
    // The title request fails although a login follows before the drain, because the login state
    // was checked when the request was made.
    EXPECT_EQ(log, (std::vector<std::string>{"error:Not logged in", "new"}));

    _fake.UpdatePlayerData({{"Data", "{\"money\":3}"}}, [&] { log.push_back("saved"); }, onError);
    // "device-1" was added by the first login, so this one finds an existing account.
    _fake.LoginWithCustomId("device-1", true, [&](const LoginResult& r) { log.push_back(r.newlyCreated ? "new" : "old"); },
                            onError);
    MainThreadQueue::Instance().Drain();
    EXPECT_EQ(log.back(), "old");
    EXPECT_EQ(_fake.StoredPlayerData().at("Data").value, "{\"money\":3}");
    ASSERT_EQ(_fake.CallCount(BackendCall::UpdatePlayerData), 1);
    EXPECT_EQ(_fake.CallsOf(BackendCall::UpdatePlayerData)[0].data.at("Data"), "{\"money\":3}");

    _fake.Logout();
    EXPECT_FALSE(_fake.IsLoggedIn());
    EXPECT_EQ(_fake.Calls().back().call, BackendCall::Logout);
}

TEST_F(FakeBackendClientTest, ScriptedFailuresAndHeldAnswersReleasedOutOfOrder) {
    _fake.SetLoggedIn(true);
    _fake.SetFunctionResult("CheckDate", "2026-12-23T03:48:28.000Z");
    _fake.FailNext(BackendCall::GetPlayerData, BackendError::RequestTimeout());
    _fake.HoldAnswers(true);

    std::vector<std::string> log;
    _fake.GetPlayerData([&](const auto&) { log.push_back("data"); },
                        [&](const BackendError& e) { log.push_back(e.message); });
    _fake.ExecuteFunction("CheckDate", [&](const nlohmann::json& r) { log.push_back(r.get<std::string>()); },
                          [&](const BackendError& e) { log.push_back(e.message); });
    _fake.GetPlayerData([&](const auto&) { log.push_back("data"); },
                        [&](const BackendError& e) { log.push_back(e.message); });
    ASSERT_EQ(_fake.HeldAnswerCount(), 3u);
    // Held are the failing request, the date and the second request. Releasing 1 answers the date,
    // 1 again the second request, and 0 the failure, which stayed with the first request.
    _fake.ReleaseAnswer(1);
    _fake.ReleaseAnswer(1);
    _fake.ReleaseAnswer(0);
    MainThreadQueue::Instance().Drain();
    EXPECT_EQ(log, (std::vector<std::string>{"2026-12-23T03:48:28.000Z", "data", "Request timeout"}));
}

}  // namespace
}  // namespace propwash::platform
