/*
 * Checks the order in which queued player-data updates are released and who gets answered for
 * them. Submit hands back the updates that may start at once, and Finish, given the id of a
 * started one, hands back those it sets free; the tests play the sender between the two calls.
 * Waiters write their tags into a log, and the tests run them by hand, so the log shows which
 * callers an update carries and in what order.
 */
#include <gtest/gtest.h>

#include "online/PlayerDataUpdateQueue.h"

namespace propwash::platform {
namespace {

using Data = std::map<std::string, std::string>;

// The log is captured by reference and must outlive the waiter, while the tag is copied into it.
// The error handler does nothing, so only successes show up in the log.
PlayerDataUpdateQueue::Waiter Tagged(std::vector<std::string>& log, std::string tag) {
    return {[&log, tag] { log.push_back(tag); }, [](const BackendError&) {}};
}

std::vector<Data> DataOf(const std::vector<PlayerDataUpdateQueue::Update>& updates) {
    std::vector<Data> data;
    for (const auto& update : updates) data.push_back(update.data);
    return data;
}

TEST(PlayerDataUpdateQueueTest, ReplacementKeepsEveryWaiterInCallOrder) {
    PlayerDataUpdateQueue queue;
    std::vector<std::string> log;
    auto first = queue.Submit({{"Data", "1"}}, "t", 1, Tagged(log, "1"));
    ASSERT_EQ(first.size(), 1u);
    // "1" is already in flight and cannot be changed, so "2" waits. "3" writes the same entry in
    // the same session and takes over that waiting place, which leaves one waiting update and not
    // two.
    EXPECT_TRUE(queue.Submit({{"Data", "2"}}, "t", 1, Tagged(log, "2")).empty());
    EXPECT_TRUE(queue.Submit({{"Data", "3"}}, "t", 1, Tagged(log, "3")).empty());
    EXPECT_EQ(queue.WaitingCount(), 1u);

    auto next = queue.Finish(first[0].id);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].data, (Data{{"Data", "3"}}));
    for (const auto& waiter : next[0].waiters) waiter.onSuccess();
    // "1" is missing because the waiters of the first update are not run here; Finish returns only
    // what comes next.
    EXPECT_EQ(log, (std::vector<std::string>{"2", "3"}));
    EXPECT_TRUE(queue.Finish(next[0].id).empty());
    EXPECT_EQ(queue.InFlightCount(), 0u);
}

TEST(PlayerDataUpdateQueueTest, AnUpdateOfANewerSessionNeverReplacesOneOfTheSessionBefore) {
    PlayerDataUpdateQueue queue;
    std::vector<std::string> log;
    auto first = queue.Submit({{"Data", "a1"}}, "token-a", 1, Tagged(log, "a1"));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(queue.Submit({{"Data", "a2"}}, "token-a", 1, Tagged(log, "a2")).empty());
    // The entry is the same but the session is another, so b1 gets its own place behind a2 instead
    // of replacing it.
    EXPECT_TRUE(queue.Submit({{"Data", "b1"}}, "token-b", 2, Tagged(log, "b1")).empty());
    EXPECT_EQ(queue.WaitingCount(), 2u);

    // Each keeps its own session and its own waiters, and they still go one after the other.
    auto second = queue.Finish(first[0].id);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].data, (Data{{"Data", "a2"}}));
    EXPECT_EQ(second[0].sessionToken, "token-a");
    EXPECT_EQ(second[0].waiters.size(), 1u);
    auto third = queue.Finish(second[0].id);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].data, (Data{{"Data", "b1"}}));
    EXPECT_EQ(third[0].sessionToken, "token-b");
    EXPECT_EQ(third[0].sessionEpoch, 2u);
    for (const auto& waiter : third[0].waiters) waiter.onSuccess();
    EXPECT_EQ(log, (std::vector<std::string>{"b1"}));
}

TEST(PlayerDataUpdateQueueTest, OverlappingEntrySetsKeepTheirOrder) {
    PlayerDataUpdateQueue queue;
    std::vector<std::string> log;
    auto a = queue.Submit({{"X", "a"}}, "t", 1, Tagged(log, "a"));
    ASSERT_EQ(a.size(), 1u);
    // Waiting: {X,Y}, then {X}. The later {X} must not replace anything ahead of {X,Y}, nor start before it.
    EXPECT_TRUE(queue.Submit({{"X", "b"}, {"Y", "b"}}, "t", 1, Tagged(log, "b")).empty());
    EXPECT_TRUE(queue.Submit({{"X", "c"}}, "t", 1, Tagged(log, "c")).empty());
    // {Y} alone is blocked by the waiting {X,Y} ahead of it; {Z} is free.
    EXPECT_TRUE(queue.Submit({{"Y", "d"}}, "t", 1, Tagged(log, "d")).empty());
    // No update in flight or waiting touches Z, so this one starts at once, past the three that
    // wait.
    auto z = queue.Submit({{"Z", "e"}}, "t", 1, Tagged(log, "e"));
    EXPECT_EQ(DataOf(z), (std::vector<Data>{{{"Z", "e"}}}));
    EXPECT_EQ(queue.WaitingCount(), 3u);

    auto afterA = queue.Finish(a[0].id);
    EXPECT_EQ(DataOf(afterA), (std::vector<Data>{{{"X", "b"}, {"Y", "b"}}}));
    // Once {X,Y} is done, {X} and {Y} share no entry with each other, so one Finish frees both, in
    // the order they were submitted.
    auto afterB = queue.Finish(afterA[0].id);
    EXPECT_EQ(DataOf(afterB), (std::vector<Data>{{{"X", "c"}}, {{"Y", "d"}}}));
}

TEST(PlayerDataUpdateQueueTest, ANewerUpdateAfterADifferentSetWaitsInsteadOfReplacing) {
    PlayerDataUpdateQueue queue;
    std::vector<std::string> log;
    auto a = queue.Submit({{"X", "a"}}, "t", 1, Tagged(log, "a"));
    EXPECT_TRUE(queue.Submit({{"X", "b"}}, "t", 1, Tagged(log, "b")).empty());
    EXPECT_TRUE(queue.Submit({{"X", "c"}, {"Y", "c"}}, "t", 1, Tagged(log, "c")).empty());
    EXPECT_TRUE(queue.Submit({{"X", "d"}}, "t", 1, Tagged(log, "d")).empty());
    EXPECT_EQ(queue.WaitingCount(), 3u);  // b, {X,Y}, d: d may not jump over {X,Y} by replacing b
    // Only b starts: {X,Y} shares X with it and goes on waiting, and d waits behind {X,Y}.
    auto next = queue.Finish(a[0].id);
    EXPECT_EQ(DataOf(next), (std::vector<Data>{{{"X", "b"}}}));
}

}  // namespace
}  // namespace propwash::platform
