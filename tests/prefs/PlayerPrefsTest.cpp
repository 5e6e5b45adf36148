/*
 * Covers the static PlayerPrefs calls: typed reads and writes, and swapping the store behind them.
 * The calls share one installed store, so each test first puts its own in place with ScopedStore.
 */
#include "prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include "tests/support/StorageTestSupport.h"

namespace propwash {
namespace {

using platform::PlayerPrefs;
using testing::ScopedStore;

TEST(PlayerPrefsTest, EntriesKeepTheirTypeAndOtherTypesReadAsDefault) {
    ScopedStore store;
    PlayerPrefs::SetFloat("musicVolume", 0.5f);
    PlayerPrefs::SetInt("count", 3);
    PlayerPrefs::SetString("playerEmail", "guest");

    // Values are not converted between types: "count" holds the int 3, yet reading it as a float
    // gives the caller's 2.0. Without a default, an absent int reads as 0 and an absent string as
    // empty.
    EXPECT_EQ(PlayerPrefs::GetFloat("musicVolume", 1.0f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetInt("musicVolume", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("musicVolume", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetFloat("count", 2.0f), 2.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("count"), 3);
    EXPECT_EQ(PlayerPrefs::GetString("playerEmail"), "guest");
    EXPECT_EQ(PlayerPrefs::GetInt("absent"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");

    EXPECT_TRUE(PlayerPrefs::HasKey("musicVolume"));
    PlayerPrefs::SetInt("musicVolume", 1);  // a write of another type replaces the entry
    EXPECT_EQ(PlayerPrefs::GetFloat("musicVolume", 9.0f), 9.0f);
    PlayerPrefs::DeleteKey("musicVolume");
    EXPECT_FALSE(PlayerPrefs::HasKey("musicVolume"));
}

TEST(PlayerPrefsTest, InstallHandsBackThePreviousStore) {
    ScopedStore outer;
    PlayerPrefs::SetInt("marker", 1);
    // The entries belong to the store, so the marker leaves with it and is back once that store is
    // installed again.
    auto previous = PlayerPrefs::Install(nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("marker")) << "nullptr installs a fresh in-memory store";
    EXPECT_EQ(previous->GetInt("marker"), 1);
    PlayerPrefs::Install(std::move(previous));
    EXPECT_EQ(PlayerPrefs::GetInt("marker"), 1);
    EXPECT_TRUE(PlayerPrefs::Save());
}

}  // namespace
}  // namespace propwash
