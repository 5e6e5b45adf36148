/*
 * Puts the SQLite store of player preferences through normal use and through the ways its file can
 * fail: a crash, damage, a lock, missing write permission and a missing directory. Writes are seen
 * by reads at once but reach the file only with Commit or when the store is destroyed, so many
 * tests close the store in an inner scope and open the file again to see what was really saved.
 * Helpers with their own SQLite connection or plain file access look at the file, or spoil it,
 * behind the store's back. A damaged file is moved aside, while a locked or unwritable one stays
 * where it is.
 */
#include "prefs/SqlitePreferenceStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <functional>

#include <algorithm>
#include <bit>
#include <fstream>
#include <iterator>
#include <limits>

#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "tests/support/StorageTestSupport.h"

namespace propwash {
namespace {

using platform::PreferenceType;
using platform::SqlitePreferenceStore;
using testing::LogCapture;
using testing::ScopedStore;
using testing::TemporaryDirectory;

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Returns the first column of the first row, or an empty string when the query fails, finds no row
// or yields NULL. It opens its own read-only connection, so it can look at a file that a store
// holds open.
std::string QueryText(const std::filesystem::path& file, const char* sql) {
    sqlite3* database = nullptr;
    sqlite3_open_v2(file.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* value = sqlite3_column_text(statement, 0);
        // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied
        // here.
        if (value != nullptr) text = reinterpret_cast<const char*>(value);
    }
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return text;
}

// sqlite3_open creates a missing file, which ForeignTable relies on. A failed ASSERT leaves only
// this helper, not the test that called it.
void ExecuteSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &database), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(database, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(database);
    sqlite3_close(database);
}

class SqlitePreferenceStoreTest : public ::testing::Test {
protected:
    std::filesystem::path File() const { return _dir.Path() / "prefs.sqlite"; }

    TemporaryDirectory _dir;
};

TEST_F(SqlitePreferenceStoreTest, CommittedEntriesSurviveAReopenWithTheirTypes) {
    // A NaN with extra bits set, to show that the exact bits are stored and not just "some NaN".
    const float nanWithPayload = std::bit_cast<float>(0x7FC01234u);
    {
        auto store = SqlitePreferenceStore::Open(File());
        ASSERT_TRUE(store->IsPersistent());
        store->SetInt("coupons", std::numeric_limits<std::int32_t>::min());
        store->SetFloat("negativeZero", -0.0f);
        store->SetFloat("nan", nanWithPayload);
        store->SetFloat("infinity", std::numeric_limits<float>::infinity());
        store->SetString("playerEmail", "пилот@example.com");
        store->SetString("gone", "x");
        // Written and deleted before the same commit, so the key must not appear in the file at
        // all.
        store->Delete("gone");
        store->SetString("retyped", "text");
        // The last write decides both value and type: after this the entry is an int and no longer
        // reads as a string.
        store->SetInt("retyped", 5);
        ASSERT_TRUE(store->Commit());
        EXPECT_EQ(store->PendingWrites(), 0u);
    }
    auto reopened = SqlitePreferenceStore::Open(File());
    EXPECT_EQ(reopened->GetInt("coupons"), std::numeric_limits<std::int32_t>::min());
    // Compared as bits, since -0.0f == 0.0f would hide a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*reopened->GetFloat("negativeZero")), 0x80000000u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*reopened->GetFloat("nan")), 0x7FC01234u);
    EXPECT_EQ(reopened->GetFloat("infinity"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(reopened->GetString("playerEmail"), std::optional<std::string>("пилот@example.com"));
    EXPECT_FALSE(reopened->Has("gone"));
    EXPECT_EQ(reopened->TypeOf("retyped"), PreferenceType::Int);
    EXPECT_FALSE(reopened->GetString("retyped"));
    // The six are coupons, negativeZero, nan, infinity, playerEmail and retyped.
    EXPECT_EQ(reopened->Entries().size(), 6u);
    EXPECT_TRUE(reopened->MovedAsideTo().empty());
}

TEST_F(SqlitePreferenceStoreTest, ReadsSeeWritesBeforeTheCommit) {
    auto store = SqlitePreferenceStore::Open(File());
    store->SetFloat("money", 3.5f);
    EXPECT_EQ(store->GetFloat("money"), 3.5f);
    EXPECT_FALSE(store->GetInt("money")) << "an entry keeps its type";
    EXPECT_EQ(store->PendingWrites(), 1u);
    store->Delete("money");
    EXPECT_FALSE(store->Has("money"));
}

TEST_F(SqlitePreferenceStoreTest, FileIsInWalModeAndReadableByThePlayerOnly) {
    {
        auto store = SqlitePreferenceStore::Open(File());
        store->SetInt("changelog", 14);
        ASSERT_TRUE(store->Commit());
        // Checked while the store is open, because SQLite removes the log when the last connection
        // closes.
        const auto walPermissions = std::filesystem::status(File().string() + "-wal").permissions();
        EXPECT_EQ(walPermissions & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // WAL mode is recorded in the database file itself, so another connection still finds it after
    // the store has closed.
    EXPECT_EQ(QueryText(File(), "PRAGMA journal_mode"), "wal");
    const auto permissions = std::filesystem::status(File()).permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

std::uintmax_t JournalSize(const std::filesystem::path& file) {
    std::error_code status;
    const std::uintmax_t size = std::filesystem::file_size(file.string() + "-wal", status);
    // On an error file_size returns the largest possible number, so a missing log has to be turned
    // into 0 here.
    return status ? 0 : size;
}

// A veteran's profile: a few hundred entries, about the size of a long-played store.
void StoreAProfile(SqlitePreferenceStore& store) {
    // Makes 600 entries, two for each i, and the entry counts in the tests build on that.
    // planeNote7, for example, is forty times 'h', the letter seven after 'a'.
    for (int i = 0; i < 300; ++i) {
        store.SetFloat("planeExperience" + std::to_string(i), static_cast<float>(i) * 17.5f);
        store.SetString("planeNote" + std::to_string(i), std::string(40, static_cast<char>('a' + i % 26)));
    }
    ASSERT_TRUE(store.Commit());
}

TEST_F(SqlitePreferenceStoreTest, ALongSessionOfFrameCommitsKeepsTheJournalWithinItsLimit) {
    constexpr int kFrames = 1500;
    std::uintmax_t largestJournal = 0;
    {
        auto store = SqlitePreferenceStore::Open(File());
        StoreAProfile(*store);
        // Frames each committing what a flight writes: score, distance and an entry elsewhere in the
        // table. Without its limits the log would reach 4 MB within the first thousand of them.
        for (int frame = 0; frame < kFrames; ++frame) {
            store->SetFloat("score", static_cast<float>(frame));
            store->SetInt("distance", frame * 3);
            // Goes round the 300 planes five times in 1500 frames. The last frame, 1499, writes
            // planeExperience299, since 1499 % 300 is 299.
            store->SetFloat("planeExperience" + std::to_string(frame % 300), static_cast<float>(frame));
            ASSERT_TRUE(store->Commit());
            // Measured after each commit, since the limit has to hold all along and not just at
            // the end.
            largestJournal = std::max(largestJournal, JournalSize(File()));
        }
        // Were no log ever seen, the limit below would hold without proving anything.
        EXPECT_GT(largestJournal, 0u);
        EXPECT_LE(largestJournal, static_cast<std::uintmax_t>(SqlitePreferenceStore::kJournalSizeLimit));
    }
    auto reopened = SqlitePreferenceStore::Open(File());
    EXPECT_EQ(reopened->GetFloat("score"), static_cast<float>(kFrames - 1));
    EXPECT_EQ(reopened->GetInt("distance"), (kFrames - 1) * 3);
    EXPECT_EQ(reopened->GetFloat("planeExperience299"), static_cast<float>(kFrames - 1));
    EXPECT_EQ(reopened->GetString("planeNote7"), std::optional<std::string>(std::string(40, 'h')));
    // The profile's 600 entries plus score and distance; the planeExperience writes only replace
    // existing ones.
    EXPECT_EQ(reopened->Entries().size(), 602u);
}

TEST_F(SqlitePreferenceStoreTest, TruncatingTheJournalEmptiesItAndKeepsEveryCommit) {
    {
        auto store = SqlitePreferenceStore::Open(File());
        StoreAProfile(*store);
        for (int frame = 0; frame < 20; ++frame) {
            store->SetInt("distance", frame);
            ASSERT_TRUE(store->Commit());
        }
        // There must be something in the log first, or the check for an empty one would prove
        // nothing.
        ASSERT_GT(JournalSize(File()), 0u);
        store->TruncateJournal();
        EXPECT_EQ(JournalSize(File()), 0u);
        // The store goes on writing as before.
        store->SetInt("distance", 100);
        ASSERT_TRUE(store->Commit());
        EXPECT_GT(JournalSize(File()), 0u);
    }
    auto reopened = SqlitePreferenceStore::Open(File());
    EXPECT_EQ(reopened->GetInt("distance"), 100);
    EXPECT_EQ(reopened->Entries().size(), 601u);
}

TEST_F(SqlitePreferenceStoreTest, TruncatingTheJournalOfAReadOnlyStoreWritesNothing) {
    {
        auto store = SqlitePreferenceStore::Open(File());
        store->SetInt("changelog", 14);
    }
    // Read after the store has closed, so the commit is already in the main file and no log lies
    // beside it.
    const std::string before = ReadBytes(File());
    std::string error;
    auto store = SqlitePreferenceStore::OpenReadOnly(File(), error);
    ASSERT_NE(store, nullptr) << error;
    store->TruncateJournal();
    EXPECT_EQ(ReadBytes(File()), before);
    EXPECT_FALSE(std::filesystem::exists(File().string() + "-wal"));
}

TEST_F(SqlitePreferenceStoreTest, CrashLosesUncommittedWritesButNeverSplitsAProtectedPair) {
    // The child is a copy of this process and does the writing, so it can die in the middle of a
    // frame while the parent lives on to check the file.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        platform::PlayerPrefs::Install(SqlitePreferenceStore::Open(File()));
        PlayerPrefsSafe::SetFloat(keys::Money, 250.0f);
        PlayerPrefsSafe::SetInt(keys::TrialCoupons, 4);
        platform::PlayerPrefs::Commit();  // end of one frame
        PlayerPrefsSafe::SetFloat(keys::Money, 999.0f);
        PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, 6);
        // _Exit skips destructors. The store's own would commit the pending writes, and the
        // fixture's would run in the child although the directory belongs to the parent.
        std::_Exit(0);  // the process dies inside the next frame: no destructor, no commit
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must have ended by its own exit and not by a signal, or the file would show a
    // different crash from the one meant.
    ASSERT_TRUE(WIFEXITED(status));

    ScopedStore store(SqlitePreferenceStore::Open(File()));
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Money, -1.0f), 250.0f);
    EXPECT_TRUE(PlayerPrefsSafe::HasKey(keys::Money));
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TrialCoupons, -1), 4);
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::IdPlayerPlane));
    // Two values were committed and each takes two entries. An odd count would mean that a pair
    // had been split.
    EXPECT_EQ(store.Store().Entries().size(), 4u);
}

// The page keeps its store with a rollback journal; a player's file from before, in WAL mode with
// commits still in its log (the tab never closes the store), keeps them all, and the native game
// opens the file back in WAL mode.
TEST_F(SqlitePreferenceStoreTest, AFileSwitchedBetweenJournalModesKeepsEveryCommit) {
    const std::filesystem::path copy = _dir.Path() / "copied.sqlite";
    {
        auto store = SqlitePreferenceStore::Open(File());
        StoreAProfile(*store);
        store->SetFloat("money", 451.5f);
        ASSERT_TRUE(store->Commit());
        ASSERT_GT(JournalSize(File()), 0u);
        // Both files are copied while the store is open and between commits, so they fit together
        // and the last commits are still in the copied log. Closing the store first would have
        // moved them into the main file.
        std::filesystem::copy_file(File(), copy);
        std::filesystem::copy_file(File().string() + "-wal", copy.string() + "-wal");
    }
    {
        // The commits in the log have to be brought into the main file before the journal mode can
        // change; afterwards the log is gone.
        auto store = SqlitePreferenceStore::Open(copy, SqlitePreferenceStore::Journal::Rollback);
        EXPECT_EQ(store->GetFloat("money"), 451.5f);
        EXPECT_EQ(store->Entries().size(), 601u);
        EXPECT_FALSE(std::filesystem::exists(copy.string() + "-wal"));
        store->SetInt("distance", 7);
        ASSERT_TRUE(store->Commit());
        // In this mode SQLite deletes its journal to complete a commit, so a leftover file would
        // mean the commit was not finished.
        EXPECT_FALSE(std::filesystem::exists(copy.string() + "-journal")) << "the rollback journal outlived its commit";
        EXPECT_EQ(QueryText(copy, "PRAGMA journal_mode"), "delete");
    }
    // Opened without naming a journal mode, which brings the file back to WAL.
    auto native = SqlitePreferenceStore::Open(copy);
    EXPECT_EQ(native->GetFloat("money"), 451.5f);
    EXPECT_EQ(native->GetInt("distance"), 7);
    EXPECT_EQ(QueryText(copy, "PRAGMA journal_mode"), "wal");
}

// What the page journals: each commit's stored entries, told once; a write of the value a key already
// holds (bit for bit) is neither stored nor told.
TEST_F(SqlitePreferenceStoreTest, TheCommitListenerIsToldWhatEachCommitStored) {
    auto store = SqlitePreferenceStore::Open(File(), SqlitePreferenceStore::Journal::Rollback);
    std::vector<SqlitePreferenceStore::Writes> told;
    // The writes arrive by reference, so a copy is kept for the checks below.
    store->SetCommitListener([&told](const SqlitePreferenceStore::Writes& writes) { told.push_back(writes); });
    store->SetFloat("money", 0.0f);
    store->SetString("email", "пилот@example.com");
    store->SetInt("gone", 1);
    ASSERT_TRUE(store->Commit());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].size(), 3u);

    store->SetFloat("money", 0.0f);
    store->SetString("email", "пилот@example.com");
    store->SetInt("gone", 1);
    // Nothing differs from what is stored, so nothing is pending. The Commit that follows still
    // succeeds but does not call the listener.
    EXPECT_EQ(store->PendingWrites(), 0u);
    ASSERT_TRUE(store->Commit());
    EXPECT_EQ(told.size(), 1u) << "nothing was stored";

    // -0.0f equals 0.0f as a number, but its sign bit differs, so it counts as a change. "email"
    // changes its type, and "gone" is told as a key without a value.
    store->SetFloat("money", -0.0f);
    store->SetInt("email", 3);
    store->Delete("gone");
    ASSERT_TRUE(store->Commit());
    ASSERT_EQ(told.size(), 2u);
    const SqlitePreferenceStore::Writes& second = told[1];
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(*second.at("money"))), 0x80000000u);
    EXPECT_EQ(std::get<std::int32_t>(*second.at("email")), 3);
    EXPECT_FALSE(second.at("gone").has_value());

    store.reset();
    auto reopened = SqlitePreferenceStore::Open(File());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*reopened->GetFloat("money")), 0x80000000u);
    EXPECT_EQ(reopened->GetInt("email"), 3);
    EXPECT_FALSE(reopened->Has("gone"));
}

// No Commit is called here; the store writes the entry when the scope ends.
TEST_F(SqlitePreferenceStoreTest, DestroyingTheStoreCommitsWhatIsPending) {
    { auto store = SqlitePreferenceStore::Open(File()); store->SetInt("changelog", 14); }
    EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetInt("changelog"), 14);
}

TEST_F(SqlitePreferenceStoreTest, RowsOfAnUnknownFormAreIgnored) {
    {
        auto store = SqlitePreferenceStore::Open(File());
        store->SetInt("kept", 1);
    }
    // Four rows the store cannot read: a blob stored as an int, a number too large for 32 bits, an
    // unknown type name and text stored as a float.
    ExecuteSql(File(),
               "INSERT INTO prefs VALUES ('blob', 'int', x'00'), ('wide', 'int', 4294967296),"
               " ('odd', 'double', 1), ('floatText', 'float', 'abc')");
    LogCapture log;
    auto store = SqlitePreferenceStore::Open(File());
    EXPECT_EQ(store->GetInt("kept"), 1);
    EXPECT_EQ(store->Entries().size(), 1u);
    // Unreadable rows are skipped and counted in the log; they do not make the whole file count as
    // damaged.
    EXPECT_TRUE(store->MovedAsideTo().empty());
    EXPECT_TRUE(log.Contains("4 entries"));
}

// A way to spoil the file at the given path. The name becomes part of the test's name, where
// GoogleTest allows no blanks.
struct DamagedFileCase {
    const char* name;
    void (*damage)(const std::filesystem::path& file);
};

void WriteGarbage(const std::filesystem::path& file) { WriteBytes(file, "this is not a preference store at all\n"); }

void OverwritePages(const std::filesystem::path& file) {
    {
        auto store = SqlitePreferenceStore::Open(file);
        // The values alone come to 400 * 64 = 25600 bytes, enough for the size check below. They
        // are committed when the store goes out of scope.
        for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(64, 'v'));
    }
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 4096u * 4);
    // Overwrites bytes 4096 to 12287 and leaves the start of the file with SQLite's header intact,
    // so the damage cannot be seen from the header alone. The size check above keeps the indexes
    // inside the string.
    for (std::size_t i = 4096; i < 4096 * 3; ++i) bytes[i] = static_cast<char>(0xA5);
    WriteBytes(file, bytes);
}

// A valid database with a table of the expected name but other columns, so only a look at the
// table's form can tell that it is not a store.
void ForeignTable(const std::filesystem::path& file) {
    ExecuteSql(file, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', x'01')");
}

class DamagedStoreFileTest : public SqlitePreferenceStoreTest, public ::testing::WithParamInterface<DamagedFileCase> {};

TEST_P(DamagedStoreFileTest, IsMovedAsideKeptAndTheStoreStartsEmpty) {
    GetParam().damage(File());
    // Read before the store opens, since opening moves the file away.
    const std::string damagedBytes = ReadBytes(File());
    LogCapture log;

    auto store = SqlitePreferenceStore::Open(File());

    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->Entries().empty());
    ASSERT_FALSE(store->MovedAsideTo().empty());
    EXPECT_EQ(store->MovedAsideTo().parent_path(), File().parent_path());
    EXPECT_NE(store->MovedAsideTo().filename().string().find("prefs.sqlite.broken-"), std::string::npos);
    // EXPECT_TRUE on the comparison keeps the binary contents out of the failure message.
    EXPECT_TRUE(ReadBytes(store->MovedAsideTo()) == damagedBytes) << "the damaged file is kept as it was";
    EXPECT_TRUE(log.Contains(store->MovedAsideTo().string()));

    // The path now holds a new, working store that saves like any other.
    store->SetInt("fresh", 1);
    ASSERT_TRUE(store->Commit());
    store.reset();
    EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStoreFileTest,
                         ::testing::Values(DamagedFileCase{"Garbage", WriteGarbage},
                                           DamagedFileCase{"OverwrittenPages", OverwritePages},
                                           DamagedFileCase{"ForeignTable", ForeignTable}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePreferenceStoreTest, ASecondDamagedFileDoesNotReplaceTheFirstOneMovedAside) {
    WriteGarbage(File());
    // The path is copied out, because the store it comes from is destroyed at the end of this
    // line.
    const auto first = SqlitePreferenceStore::Open(File())->MovedAsideTo();
    // Opening has left a fresh store at this path; it makes room for the second broken file.
    std::filesystem::remove(File());
    WriteBytes(File(), "second broken file");
    LogCapture log;
    const auto second = SqlitePreferenceStore::Open(File())->MovedAsideTo();
    ASSERT_FALSE(second.empty());
    // The names must differ even when the two files are moved aside within a moment of each other.
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadBytes(first), "this is not a preference store at all\n");
    EXPECT_EQ(ReadBytes(second), "second broken file");
}

// A file another program holds locked is busy, not damaged: it stays where it is, untouched.
TEST_F(SqlitePreferenceStoreTest, AFileLockedByAnotherProgramIsLeftInPlace) {
    { SqlitePreferenceStore::Open(File())->SetInt("money", 7); }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
    // In WAL mode BEGIN EXCLUSIVE alone would still let others read, so the locking mode is needed
    // to shut them out. The update changes no value.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET key = key",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(other);
    LogCapture log;

    auto store = SqlitePreferenceStore::Open(File());
    // The store still opens but will not save, and the file is not moved aside.
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_TRUE(store->MovedAsideTo().empty());
    EXPECT_TRUE(log.Contains("cannot be opened"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store.reset();
    // The rollback above has released the lock, and the old value shows that the file was neither
    // replaced nor changed.
    EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetInt("money"), 7);
}

// A save that keeps failing is reported once, in the store's own words, and retried until it goes through.
TEST_F(SqlitePreferenceStoreTest, ASaveThatKeepsFailingIsLoggedOnceAndStoredOnceItCan) {
    { SqlitePreferenceStore::Open(File())->SetInt("kept", 1); }
    // json() raises an error on text that is not JSON, so an insert of the key 'refused' fails
    // while other keys go through.
    ExecuteSql(File(), "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'refused'"
                       " BEGIN SELECT json('not json'); END");
    auto store = SqlitePreferenceStore::Open(File());
    int told = 0;
    store->SetCommitListener([&told](const SqlitePreferenceStore::Writes&) { ++told; });
    LogCapture log;
    store->SetInt("refused", 2);
    EXPECT_FALSE(store->Commit());
    // Fails for the same reason as the first, so it adds no second line to the log.
    EXPECT_FALSE(store->Commit());
    EXPECT_EQ(told, 0) << "a commit that failed was told as stored";
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("saving failed"));
    // A failed commit keeps its writes pending, which is what lets the later one store them.
    EXPECT_EQ(store->PendingWrites(), 1u);

    // Done over a second connection while the store is open, so the failed commits must have let
    // go of their lock on the file.
    ExecuteSql(File(), "DROP TRIGGER refuse");
    EXPECT_TRUE(store->Commit());
    EXPECT_EQ(told, 1);
    store.reset();
    EXPECT_EQ(SqlitePreferenceStore::Open(File())->GetInt("refused"), 2);
}

TEST_F(SqlitePreferenceStoreTest, WithoutAUsableDirectoryTheStoreWorksInMemory) {
    LogCapture log;
    // The parent folder does not exist and the store does not create it.
    auto store = SqlitePreferenceStore::Open(_dir.Path() / "missing" / "prefs.sqlite");
    EXPECT_FALSE(store->IsPersistent());
    store->SetInt("money", 5);
    EXPECT_EQ(store->GetInt("money"), 5);
    // Values can be read back during the run, but Commit reports that they were not saved.
    EXPECT_FALSE(store->Commit());
    EXPECT_FALSE(log.Lines().empty());
}

// Runs `check` in a child process that may not write what the test made read-only: as root,
// whom permissions do not stop, the child becomes the unprivileged user "nobody" first. The child's
// exit status is check's result (0 when all held, else the number of the first failed step).
int InAnUnprivilegedChild(const std::function<int()>& check) {
    const pid_t child = fork();
    if (child == -1) return -1;
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        // The groups go first, because after setuid the process may no longer change them. If a
        // step fails the child ends with 100, which is none of the check's step numbers.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            std::_Exit(100);
        }
        // The check's own objects are destroyed when it returns, while _Exit keeps the child from
        // cleaning up the test's directory, which the parent still uses.
        std::_Exit(check());
    }
    int status = 0;
    // A child ended by a signal has no exit status, so it is reported as -1 like a failed fork.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct ReadOnlyCase {
    const char* name;
    std::filesystem::perms file;
    std::filesystem::perms directory;
};

// Progress that cannot be written must still be shown, and must never be taken for a damaged file:
// moving it aside would start a fresh profile over the player's own save.
TEST_F(SqlitePreferenceStoreTest, AFileThatCannotBeWrittenOpensReadOnlyAndKeepsTheSavedProgress) {
    using std::filesystem::perms;
    // In the second case the file itself may be written, but SQLite cannot create its log beside
    // it. The directory keeps its execute bits, since without them the file could not even be
    // reached.
    const std::vector<ReadOnlyCase> cases{
        {"read-only file", perms::owner_read | perms::group_read | perms::others_read, perms::all},
        {"read-only directory", perms::all, perms::owner_read | perms::owner_exec | perms::group_read |
                                                perms::group_exec | perms::others_read | perms::others_exec},
    };
    for (const ReadOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory dir;
        std::filesystem::permissions(dir.Path(), perms::all);  // the child may reach the folder inside
        const std::filesystem::path folder = dir.Path() / "data";
        std::filesystem::create_directory(folder);
        const std::filesystem::path file = folder / "prefs.sqlite";
        {
            auto store = SqlitePreferenceStore::Open(file);
            store->SetInt("money", 250);
            store->SetString("playerName", "пилот");
            ASSERT_TRUE(store->Commit());
        }
        std::filesystem::permissions(file, c.file);
        std::filesystem::permissions(folder, c.directory);
        // Taken after the store has closed, so these bytes hold the full save and can be compared
        // once the child is done.
        const std::string bytes = ReadBytes(file);

        // The returned number names the first check that failed, and a failing EXPECT_EQ below
        // prints it.
        const int outcome = InAnUnprivilegedChild([&file] {
            LogCapture log;
            auto store = SqlitePreferenceStore::Open(file);
            if (!store->IsReadOnly() || store->IsPersistent()) return 1;
            if (store->OpeningCondition() != platform::PreferenceStore::Condition::ReadOnly) return 2;
            if (store->GetInt("money") != 250 || store->GetString("playerName") != "пилот") return 3;
            store->SetInt("money", 999);
            if (store->GetInt("money") != 999) return 4;  // the run itself still sees its changes
            if (store->Commit()) return 5;
            if (!log.Contains("progress will not be saved")) return 6;
            return 0;
        });
        EXPECT_EQ(outcome, 0);
        // Write permission is given back so that the temporary directory can be removed.
        std::filesystem::permissions(folder, perms::all);
        EXPECT_EQ(ReadBytes(file), bytes);
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
        EXPECT_EQ(files, 1) << "nothing moved aside, no journal left behind";
    }
}

TEST_F(SqlitePreferenceStoreTest, OpeningReadOnlyNeedsAnExistingFileAndWritesNothing) {
    std::string error;
    // Where Open would create a missing file, this returns null and leaves the disk alone.
    EXPECT_EQ(SqlitePreferenceStore::OpenReadOnly(File(), error), nullptr);
    EXPECT_FALSE(std::filesystem::exists(File()));
    {
        auto store = SqlitePreferenceStore::Open(File());
        store->SetFloat("record", 12.5f);
    }
    const std::string bytes = ReadBytes(File());
    auto reader = SqlitePreferenceStore::OpenReadOnly(File(), error);
    ASSERT_NE(reader, nullptr) << error;
    EXPECT_EQ(reader->GetFloat("record"), 12.5f);
    // The change lives in memory only: Commit refuses it, and destroying the reader must not write
    // it either.
    reader->SetFloat("record", 1.0f);
    EXPECT_FALSE(reader->Commit());
    reader.reset();
    EXPECT_EQ(ReadBytes(File()), bytes);
}

TEST_F(SqlitePreferenceStoreTest, TheOpeningConditionTellsAFreshFileFromOneMovedAside) {
    // The temporary store closes at the end of the statement, so the file can be overwritten next.
    EXPECT_EQ(SqlitePreferenceStore::Open(File())->OpeningCondition(), platform::PreferenceStore::Condition::Saving);
    WriteBytes(File(), "this is not a database, it is a shopping list");
    LogCapture log;
    EXPECT_EQ(SqlitePreferenceStore::Open(File())->OpeningCondition(),
              platform::PreferenceStore::Condition::MovedAside);
    // Here there is no file to move aside and none can be made, so the run goes unsaved.
    EXPECT_EQ(SqlitePreferenceStore::Open(_dir.Path() / "missing" / "prefs.sqlite")->OpeningCondition(),
              platform::PreferenceStore::Condition::NotSaved);
}

}  // namespace
}  // namespace propwash
