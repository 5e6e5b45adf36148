/*
 * Reads a save file kept in the tree and checks that each listed value still comes back as it was
 * written. The entry lists below are shared by the test that writes the file and the test that
 * reads it, so both work from the same expectations. Tests that read work on a temporary copy,
 * which two of them alter through plain SQL before a store is opened on it. The last test writes a
 * new file and is skipped unless an environment variable names the target.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "prefs/SqlitePreferenceStore.h"
#include "tests/support/StorageTestSupport.h"

namespace propwash {
namespace {

using platform::SqlitePreferenceStore;
using testing::ScopedStore;
using testing::TemporaryDirectory;

// A save written once by this version of the game (GoldenStoreTest.WritesTheGoldenFileWhenAsked) and
// kept in the tree. Every player's save is laid out like it, so it must read back to these values for
// good: a changed salt, check function, digest or encoding makes this test fail instead of silently
// turning every saved value into its default.
const std::filesystem::path kGoldenFile = std::filesystem::path(PROPWASH_TESTS_DIR) / "game/save/data/golden-prefs.sqlite";

// The key's type decides which setter and getter apply, so each stored form has its own entry
// struct and its own list.
struct FloatEntry {
    ProtectedFloat key;
    float value;
};
struct IntEntry {
    ProtectedInt key;
    std::int32_t value;
};
struct BoolEntry {
    PlainBool key;
    bool value;
};
struct TextEntry {
    PlainString key;
    std::string value;
};
struct DateEntry {
    PlainDate key;
    std::string value;
};
struct PlainFloatEntry {
    PlainFloat key;
    float value;
};

// The list is built on the first call and kept for the whole run. Adding, removing or changing an
// entry puts it out of step with the kept file, and the reading test then fails. Negative zero,
// infinity and the smallest denormal are here because an encoding that went through decimal text
// or arithmetic could lose them.
const std::vector<FloatEntry>& Floats() {
    static const std::vector<FloatEntry> entries{
        {keys::Money, 1234567.75f},
        {keys::Record, 0.1f},
        {keys::Experience[12], 4321.25f},
        {keys::TopScore[3], -17.5f},
        {keys::TotalDistance[0], -0.0f},
        {keys::DayTask[1], std::numeric_limits<float>::infinity()},
        {keys::CompensationsFromHangar[2], std::numeric_limits<float>::denorm_min()},
    };
    return entries;
}

// Both 32-bit limits are included, as is 0, which can be told from a lost value only because the
// reading test asks with a default of 99.
const std::vector<IntEntry>& Ints() {
    static const std::vector<IntEntry> entries{
        {keys::IdPlayerPlane, 7},
        {keys::TrialCoupons, -42},
        {keys::TargetFrameRate, 120},
        {keys::RecievedReward[5], std::numeric_limits<std::int32_t>::max()},
        {keys::DayTaskId[0], 0},
        {keys::GeneralTrialPlaneId[4], std::numeric_limits<std::int32_t>::min()},
    };
    return entries;
}

// A stored false reads the same as an absent boolean, so for that entry only the count of stored
// entries shows that it is there.
const std::vector<BoolEntry>& Bools() {
    static const std::vector<BoolEntry> entries{
        {keys::IsRecordingStatistics, true},
        {keys::IsPlaneBuyed[3], true},
        {keys::IsPlaneBuyed[4], false},
        {keys::IsAllDayTasksCompleted, true},
    };
    return entries;
}

const std::vector<TextEntry>& Texts() {
    static const std::vector<TextEntry> entries{
        {keys::PlayerEmail, "пилот@example.com"},
        {keys::DorvelQuillamet, "quillamet"},
    };
    return entries;
}

const std::vector<DateEntry>& Dates() {
    static const std::vector<DateEntry> entries{
        {keys::LastOfflineSave, "31.12.2024 23:59:59"},
        {keys::LastShopReloading, "01.01.2000 00:00:00"},
    };
    return entries;
}

const std::vector<PlainFloatEntry>& PlainFloats() {
    static const std::vector<PlainFloatEntry> entries{
        {keys::MusicVolume, 0.25f},
        {keys::SoundVolume, 0.0f},
    };
    return entries;
}

// With the lists as they stand this is 2 * (7 + 6) + 4 + 2 + 2 + 2 = 36. The sum holds only while
// no two list entries use the same key.
std::size_t StoredEntryCount() {
    // Two entries for each protected value, one for each plain one.
    return 2 * (Floats().size() + Ints().size()) + Bools().size() + Texts().size() + Dates().size() +
           PlainFloats().size();
}

// The setters take no store argument and write to the current one, so a ScopedStore must be alive
// when this is called.
void WriteGoldenValues() {
    for (const FloatEntry& entry : Floats()) PlayerPrefsSafe::SetFloat(entry.key, entry.value);
    for (const IntEntry& entry : Ints()) PlayerPrefsSafe::SetInt(entry.key, entry.value);
    for (const BoolEntry& entry : Bools()) PlayerPrefsSafe::SetBool(entry.key, entry.value);
    for (const TextEntry& entry : Texts()) PlayerPrefsSafe::SetString(entry.key, entry.value);
    for (const DateEntry& entry : Dates()) PlayerPrefsSafe::SetDate(entry.key, entry.value);
    for (const PlainFloatEntry& entry : PlainFloats()) PlayerPrefsSafe::SetPlainFloat(entry.key, entry.value);
}

// The golden file as a fresh copy: opening a store may write to its file, and the kept one must not change.
std::filesystem::path CopyOfGoldenFile(const TemporaryDirectory& directory) {
    const std::filesystem::path copy = directory.Path() / "prefs.sqlite";
    // Throws if the kept file is missing or the copy already exists, so one directory takes one
    // copy.
    std::filesystem::copy_file(kGoldenFile, copy);
    return copy;
}

// Edits the file without going through the store, and closes its connection before the caller
// opens a store on it. A failed ASSERT leaves only this helper, not the calling test.
void ExecuteSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* database = nullptr;
    // Without the create flag, a wrong path is an error instead of a new empty database.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    // An UPDATE whose WHERE matches no row still returns SQLITE_OK; the change count proves that
    // the key was found and exactly one row was edited.
    EXPECT_EQ(sqlite3_changes(database), 1);
    sqlite3_close(database);
}

TEST(GoldenStoreTest, TheKeptSaveReadsBackToTheValuesItWasWrittenWith) {
    ASSERT_TRUE(std::filesystem::exists(kGoldenFile)) << kGoldenFile;
    TemporaryDirectory directory;
    // Declared after the directory, so the store is destroyed before the directory that holds its
    // file.
    ScopedStore store(SqlitePreferenceStore::Open(CopyOfGoldenFile(directory)));
    EXPECT_EQ(store.Store().Entries().size(), StoredEntryCount());

    for (const FloatEntry& entry : Floats()) {
        SCOPED_TRACE(entry.key.Name());
        EXPECT_TRUE(PlayerPrefsSafe::HasKey(entry.key));
        // The default of 99 is not in the list, so a value that failed its check cannot pass. Bits
        // are compared so that -0.0f does not match 0.0f.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(PlayerPrefsSafe::GetFloat(entry.key, 99.0f)),
                  std::bit_cast<std::uint32_t>(entry.value));
    }
    for (const IntEntry& entry : Ints()) {
        SCOPED_TRACE(entry.key.Name());
        EXPECT_TRUE(PlayerPrefsSafe::HasKey(entry.key));
        EXPECT_EQ(PlayerPrefsSafe::GetInt(entry.key, 99), entry.value);
    }
    for (const BoolEntry& entry : Bools()) EXPECT_EQ(PlayerPrefsSafe::GetBool(entry.key), entry.value) << entry.key.Name();
    for (const TextEntry& entry : Texts()) EXPECT_EQ(PlayerPrefsSafe::GetString(entry.key), entry.value) << entry.key.Name();
    for (const DateEntry& entry : Dates()) EXPECT_EQ(PlayerPrefsSafe::GetDate(entry.key), entry.value) << entry.key.Name();
    for (const PlainFloatEntry& entry : PlainFloats()) {
        EXPECT_EQ(PlayerPrefsSafe::GetPlainFloat(entry.key, 99.0f), entry.value) << entry.key.Name();
    }
}

TEST(GoldenStoreTest, OneChangedByteOfAProtectedValueInTheFileReadsAsAbsent) {
    TemporaryDirectory directory;
    const std::filesystem::path file = CopyOfGoldenFile(directory);
    // The second-lowest byte of the money's stored integer, changed in the file itself.
    ExecuteSql(file, "UPDATE prefs SET value = (value | 256) - (value & 256) WHERE key = '" +
                         PlayerPrefsSafe::StringHash(keys::Money.Name()) + "'");

    ScopedStore store(SqlitePreferenceStore::Open(file));
    // The changed entry is still in the store; it is the reading side that treats it as absent.
    EXPECT_EQ(store.Store().Entries().size(), StoredEntryCount());
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::Money));
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money, -1.0f), -1.0f);
    // Only the changed value is lost.
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Record, -1.0f), 0.1f);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons, 99), -42);
}

TEST(GoldenStoreTest, OneChangedByteOfACheckEntryInTheFileReadsAsAbsent) {
    TemporaryDirectory directory;
    const std::filesystem::path file = CopyOfGoldenFile(directory);
    // The check entry lies under the digest of the key's name with a leading underscore. This
    // flips its lowest bit, for example 7 to 6 or 6 to 7, and leaves the value entry alone, which
    // must be enough to lose the value.
    ExecuteSql(file, "UPDATE prefs SET value = (value | 1) - (value & 1) WHERE key = '" +
                         PlayerPrefsSafe::StringHash("_" + std::string(keys::IdPlayerPlane.Name())) + "'");

    ScopedStore store(SqlitePreferenceStore::Open(file));
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::IdPlayerPlane));
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane, -1), -1);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money, -1.0f), 1234567.75f);
}

// Writes the golden file: PROPWASH_WRITE_GOLDEN_PREFS=path/to/golden-prefs.sqlite. Run once when the
// file is first made, never to make a failing read pass again.
TEST(GoldenStoreTest, WritesTheGoldenFileWhenAsked) {
    const char* target = std::getenv("PROPWASH_WRITE_GOLDEN_PREFS");
    if (target == nullptr) GTEST_SKIP() << "set PROPWASH_WRITE_GOLDEN_PREFS to the file to write";
    ASSERT_FALSE(std::filesystem::exists(target)) << "the golden file is written once; it is never replaced";
    {
        // The inner block ends the store's life before the file is looked for below.
        ScopedStore store(SqlitePreferenceStore::Open(target));
        WriteGoldenValues();
        ASSERT_TRUE(platform::PlayerPrefs::Commit());
    }
    EXPECT_TRUE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace propwash
