/*
 * Runs the hasher on real passwords to check salting, verification, the accepted costs and when a
 * stored hash asks to be replaced, then shares one hasher between threads. Most tests use the
 * minimum cost.
 */
#include <gtest/gtest.h>

#include <thread>

#include "server/core/PasswordHasher.h"

namespace propwash::server {
namespace {

TEST(PasswordHasherTest, HashesAreSaltedArgon2idThatOnlyTheRightPasswordOpens) {
    PasswordHasher hasher(PasswordHashCost::Minimum());
    std::optional<std::string> first = hasher.Hash("пароль123");
    std::optional<std::string> second = hasher.Hash("пароль123");
    ASSERT_TRUE(first && second);
    // A search for the prefix limited to position 0 gives 0 only if the string starts with it.
    EXPECT_EQ(first->rfind("$argon2id$", 0), 0u);
    EXPECT_NE(*first, *second);  // a fresh salt each time
    EXPECT_TRUE(hasher.Verify(*first, "пароль123"));
    EXPECT_TRUE(hasher.Verify(*second, "пароль123"));
    EXPECT_FALSE(hasher.Verify(*first, "пароль124"));
    EXPECT_FALSE(hasher.Verify(*first, ""));
    // A stored string that is empty or malformed counts as a failed match, not as an error.
    EXPECT_FALSE(hasher.Verify("", "пароль123"));
    EXPECT_FALSE(hasher.Verify("$argon2id$garbage", "пароль123"));
}

TEST(PasswordHasherTest, DefaultCostIsOwaspAndOlderHashesAskForARehash) {
    EXPECT_EQ(PasswordHashCost::Owasp().memLimitBytes, 19u * 1024 * 1024);
    EXPECT_EQ(PasswordHashCost::Owasp().opsLimit, 2u);
    EXPECT_TRUE(PasswordHashCost::Owasp().IsAccepted());
    EXPECT_FALSE((PasswordHashCost{0, 8192}).IsAccepted());

    PasswordHasher cheap(PasswordHashCost::Minimum());
    PasswordHasher stronger(PasswordHashCost{2, 64 * 1024});
    std::optional<std::string> hash = cheap.Hash("пароль123");
    ASSERT_TRUE(hash);
    EXPECT_FALSE(cheap.NeedsRehash(*hash));
    // The hash is judged against the hasher's own cost: the one that made it is content, the one
    // with a different cost is not.
    EXPECT_TRUE(stronger.NeedsRehash(*hash));
    EXPECT_TRUE(stronger.Verify(*hash, "пароль123"));  // the stored string carries its own cost
}

TEST(PasswordHasherTest, ConcurrentUseFromWorkerThreads) {
    PasswordHasher hasher(PasswordHashCost::Minimum(), 2);
    std::vector<std::thread> workers;
    std::atomic<int> verified{0};
    for (int t = 0; t < 6; ++t) {
        workers.emplace_back([&, t] {
            const std::string password = "password-" + std::to_string(t);
            std::optional<std::string> hash = hasher.Hash(password);
            // A thread counts only if hashing worked, its own password matched and a longer one
            // did not, so 6 means that all passed.
            if (hash && hasher.Verify(*hash, password) && !hasher.Verify(*hash, password + "x")) ++verified;
        });
    }
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(verified.load(), 6);
}

}  // namespace
}  // namespace propwash::server
