#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/TransparentStringHash.h"
#include "prefs/MemoryPreferenceStore.h"
#include "shared/SqliteConnection.h"

namespace propwash::platform {

// The game's preference store: one SQLite file (WAL, synchronous FULL) in the data directory. The
// write-ahead log is folded into the file every kAutoCheckpointPages pages and cut back to
// kJournalSizeLimit bytes when it restarts, so that a long session of per-frame commits keeps it small;
// TruncateJournal empties it (the menu does so when it loads). The page opens it with a rollback
// journal instead (its files live in memory and are saved by the page block by block, see
// BrowserStorage): a commit then changes only the pages it touched.
// Reads are served from a copy in memory loaded at opening; writes go to that copy at once and are
// buffered until Commit, which stores all of them in one transaction. The engine commits at the end of
// every frame and at exit, so the two entries of a protected value are stored together or not at all,
// and a crash loses at most the current frame's writes.
//
// A store file that cannot be read (not a database, corrupt, a table of another shape, no permission)
// is renamed aside as "<file>.broken-<time>" and kept, the event is logged, and the store starts
// empty; the game never stops over it. A file that can be read but not written (its permissions, a
// read-only disk) is opened read-only instead: the saved progress shows, nothing is written back, and
// the event is logged. Floats are stored as their 32-bit pattern so that -0, the
// infinities and NaN payloads come back bit for bit. Main thread only.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    using Journal = SqliteConnection::Journal;
    // Writes by key: the value to store, or nullopt to delete.
    using Writes = std::unordered_map<std::string, std::optional<PreferenceValue>, TransparentStringHash, std::equal_to<>>;
    using CommitListener = std::function<void(const Writes&)>;

    // Never fails: when not even a fresh file can be made, the store works in memory only (logged).
    // A file kept in the other journal mode is switched over at opening, its commits kept.
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& file,
                                                       Journal journal = Journal::WriteAheadLog);
    // Opens an existing file for reading only: nothing is created, written or moved aside. Null, with
    // the reason in error, when the file is missing or cannot be read.
    static std::unique_ptr<SqlitePreferenceStore> OpenReadOnly(const std::filesystem::path& file, std::string& error);
    // Commits what is still pending.
    ~SqlitePreferenceStore() override;

    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    bool Has(std::string_view key) const override;
    std::optional<PreferenceType> TypeOf(std::string_view key) const override;
    std::optional<std::int32_t> GetInt(std::string_view key) const override;
    std::optional<float> GetFloat(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;
    std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>> GetIntPair(
        const PreferenceKey& first, const PreferenceKey& second) const override;

    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void Delete(std::string_view key) override;

    std::vector<PreferenceEntry> Entries() const override;
    bool Commit() override;
    // A checkpoint that copies the whole log into the file and truncates the log to zero bytes.
    void TruncateJournal() override;

    static constexpr int kAutoCheckpointPages = 32;
    static constexpr int kJournalSizeLimit = 256 * 1024;

    // False when the store could not open any file and keeps its values in memory only, or opened
    // its file read-only.
    bool IsPersistent() const { return _database != nullptr && !_readOnly; }
    bool IsReadOnly() const { return _readOnly; }
    Condition OpeningCondition() const override;
    const std::filesystem::path& File() const { return _file; }
    // Where a damaged file found at opening was moved; empty when none was.
    const std::filesystem::path& MovedAsideTo() const { return _movedAsideTo; }
    std::size_t PendingWrites() const { return _pending.size(); }
    // Told, after each commit that stored something, what it stored.
    void SetCommitListener(CommitListener listener) { _commitListener = std::move(listener); }

private:
    enum class OpenOutcome { Opened, Damaged, Unavailable };

    SqlitePreferenceStore(std::filesystem::path file, Journal journal);

    OpenOutcome TryOpen(std::string& error);
    bool TryOpenReadOnly(std::string& error);
    bool OpenReadOnlyWith(const std::string& uri, std::string& error);
    OpenOutcome CheckTableShape(std::string& error);
    OpenOutcome LoadEntries(std::string& error);
    OpenOutcome Fail(int code, std::string_view message, std::string& error, std::string_view step);
    OpenOutcome FailLastCall(std::string& error, std::string_view step);
    bool MoveAside(std::string& error);
    void CloseDatabase();
    bool WritePending(std::string& error);
    bool Execute(const char* sql, std::string& error);
    static void BindEntry(SqliteStatement& statement, const std::string& key,
                          const std::optional<PreferenceValue>& value);
    void Remember(std::string_view key, std::optional<PreferenceValue> value);

    std::filesystem::path _file;
    Journal _journal;
    std::filesystem::path _movedAsideTo;
    std::unique_ptr<SqliteConnection> _database;
    MemoryPreferenceStore _entries;
    // Writes since the last successful Commit.
    Writes _pending;
    CommitListener _commitListener;
    bool _commitFailureLogged = false;
    bool _readOnly = false;
};

}  // namespace propwash::platform
