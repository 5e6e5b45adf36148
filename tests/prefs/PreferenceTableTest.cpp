/*
 * Compares the preference hash table with std::map, which serves as the model of correct
 * behaviour, and then checks a few exact lookups. The random test applies each step to both
 * containers and compares them in full now and then.
 */
#include "prefs/PreferenceTable.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace propwash::platform {
namespace {

// The table against std::map under a long seeded run of sets and erases over a small key space, so
// that probe runs collide, wrap around the slot array and are cut by erases.
TEST(PreferenceTableTest, BehavesLikeAMapUnderRandomSetsAndErases) {
    PreferenceTable table;
    std::map<std::string, std::int32_t> reference;
    // The fixed seed makes each run repeat the same steps, so a step number in a failure message
    // can be reproduced.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> keyOf(0, 700);
    std::uniform_int_distribution<int> action(0, 9);
    for (int step = 0; step < 60000; ++step) {
        const std::string key = "k" + std::to_string(keyOf(random));
        // Four of the ten outcomes erase, often a key that is not there, so the returned flag is
        // tested for both answers.
        if (action(random) < 4) {
            EXPECT_EQ(table.Erase(key), reference.erase(key) == 1) << step;
        } else {
            table.Set(key, PreferenceValue(step));
            reference[key] = step;
        }
        // A full comparison looks up all 701 possible keys, so it runs only every 5000 steps and
        // after the last one.
        if (step % 5000 == 0 || step == 59999) {
            ASSERT_EQ(table.Size(), reference.size()) << step;
            for (int k = 0; k <= 700; ++k) {
                const std::string probe = "k" + std::to_string(k);
                const PreferenceValue* found = table.Find(probe);
                const auto expected = reference.find(probe);
                ASSERT_EQ(found != nullptr, expected != reference.end()) << probe << " at " << step;
                if (found != nullptr) {
                    EXPECT_EQ(std::get<std::int32_t>(*found), expected->second);
                }
            }
        }
    }
    // Copying into a sorted map makes the comparison independent of the order in which the table
    // lists its entries.
    std::map<std::string, std::int32_t> listed;
    for (const auto& entry : table.Entries()) listed[entry.key] = std::get<std::int32_t>(entry.value);
    EXPECT_EQ(listed, reference);
}

TEST(PreferenceTableTest, FindWithAPrecomputedHashMatchesPlainFind) {
    PreferenceTable table;
    table.Set("money", PreferenceValue(1.5f));
    // The returned pointers are compared, so both lookups must reach the same stored value and not
    // merely equal ones.
    EXPECT_EQ(table.Find("money", PreferenceKeyHash("money")), table.Find("money"));
    EXPECT_EQ(table.Find("mone"), nullptr);
    EXPECT_EQ(table.Find(""), nullptr);
    // The empty string is a key like the others: absent until set, then found.
    table.Set("", PreferenceValue(std::string("empty key")));
    ASSERT_NE(table.Find(""), nullptr);
    EXPECT_FALSE(table.Erase("absent"));
}

}  // namespace
}  // namespace propwash::platform
