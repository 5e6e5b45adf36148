/*
 * Keeps preferences in an SQLite table behind a full copy in memory. Opening checks the file and
 * loads its rows into _entries, which then answers the getters without touching SQLite. A setter
 * changes _entries and notes the write in _pending; Commit sends _pending to the file in one
 * transaction and clears it once that succeeds. A damaged file is renamed and replaced by a new
 * one, while a store left without a connection goes on working from _entries alone. A null
 * _database or a set _readOnly flag tells Commit that nothing can be stored.
 */
#include "prefs/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>

#include "base/BitCast.h"
#include "shared/Log.h"

namespace propwash::platform {
namespace {

// The saved state is the player's own: a new file is readable by the user only. SQLite gives its
// -wal and -shm files the same permissions as the database file.
void CreatePrivately(const std::string& file) {
    // O_EXCL makes this fail on an existing file, which keeps its contents and permissions. The
    // result is not reported because the SQLite open that follows meets the same obstacle and
    // gives the reason.
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) ::close(descriptor);
}

// How long SQLite keeps trying for a lock held by another connection before it answers
// SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 2000;
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"  // 'int', 'float' (value = the float's 32-bit pattern) or 'string'
    " value NOT NULL"       // no declared type: SQLite keeps what was bound
    ") WITHOUT ROWID";
// ReadRowValue and LoadEntries read these columns by position: 0 is the key, 1 the type, 2 the
// value.
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// The key is ?1 here and in kDelete, so BindEntry can bind it before it knows which of the two
// statements it was given.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

// Local time to the second, 15 characters long. Two calls within one second give the same text,
// which is why MoveAside also checks for a name already taken.
std::string TimeStampForFileName() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm fields{};
    localtime_r(&now, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &fields);
    return text;
}

// Appends to the name itself, where operator/ would add a path component: "prefs.sqlite" and
// "-wal" give "prefs.sqlite-wal", the name SQLite uses for its log.
std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    result += std::string(suffix);
    return result;
}

using Step = SqliteStatement::Step;
using ColumnType = SqliteStatement::Type;

// One stored row as an entry, or nullopt when the row is not of a form this store writes.
std::optional<PreferenceValue> ReadRowValue(const SqliteStatement& row) {
    // The type name and SQLite's storage class must agree: a row marked "string" that holds an
    // integer matches no branch and gives nullopt.
    const std::string_view type = row.TextView(1);
    const ColumnType storage = row.TypeOf(2);
    if (type == "string" && storage == ColumnType::Text) {
        return PreferenceValue(std::in_place_type<std::string>, row.TextView(2));
    }
    if (storage != ColumnType::Integer) return std::nullopt;
    const std::int64_t number = row.Integer(2);
    if (type == "int" && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max()) {
        return PreferenceValue(static_cast<std::int32_t>(number));
    }
    // The lower bound also admits a pattern stored as a signed number. Both -2147483648 and
    // 2147483648 convert to 0x80000000, which is -0.0f.
    if (type == "float" && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::uint32_t>::max()) {
        return PreferenceValue(BitCast<float>(static_cast<std::uint32_t>(number)));
    }
    return std::nullopt;
}

// Whether a stored value is already this one, of its type (a float bit for bit).
bool Holds(const PreferenceValue* stored, std::int32_t value) {
    return stored != nullptr && std::holds_alternative<std::int32_t>(*stored) && std::get<std::int32_t>(*stored) == value;
}
// Comparing bits rather than values makes 0.0f and -0.0f different, so that change is stored, and
// makes a NaN equal to itself, so it is not stored again on each write.
bool Holds(const PreferenceValue* stored, float value) {
    return stored != nullptr && std::holds_alternative<float>(*stored) &&
           BitCast<std::uint32_t>(std::get<float>(*stored)) == BitCast<std::uint32_t>(value);
}
bool Holds(const PreferenceValue* stored, std::string_view value) {
    return stored != nullptr && std::holds_alternative<std::string>(*stored) && std::get<std::string>(*stored) == value;
}

// A file that is there but that this process may not write, or beside which the journal files
// cannot be made (SQLite keeps them next to the file).
bool ExistsButCannotBeWritten(const std::filesystem::path& file) {
    // An error while looking counts as "not there", which leaves the ordinary open to report the
    // problem.
    std::error_code status;
    if (!std::filesystem::exists(file, status)) return false;
    // A bare file name has no parent path; its directory is the current one.
    const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
    return ::access(file.c_str(), W_OK) != 0 || ::access(directory.c_str(), W_OK) != 0;
}

// The file as an SQLite URI ("file:/a%20b/prefs.sqlite?mode=ro"): every byte that could read as a
// URI delimiter is escaped.
std::string FileUri(const std::filesystem::path& file, std::string_view query) {
    // A space (0x20) becomes "%20" and a question mark (0x3F) becomes "%3F", so the only bare "?"
    // is the one that starts the query. The cast to unsigned char matters: a negative char would
    // be outside what isalnum accepts and would index before kHex.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : std::filesystem::absolute(file).string()) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri + "?" + std::string(query);
}

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file, Journal journal)
    : _file(std::move(file)), _journal(journal) {}

// Tries the gentlest course first: read-only for a file that cannot be written, then an ordinary
// open, then moving a damaged file aside and opening once more. Whatever fails, the caller gets a
// store and never null.
std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& file,
                                                                    Journal journal) {
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file, journal));
    std::string error;
    if (ExistsButCannotBeWritten(file)) {
        if (store->TryOpenReadOnly(error)) {
            Log::Warning("Preference store " + file.string() +
                         " cannot be written; it is opened read-only and progress will not be saved");
            return store;
        }
        store->CloseDatabase();
        store->_entries = MemoryPreferenceStore();
    }
    const OpenOutcome outcome = store->TryOpen(error);
    if (outcome == OpenOutcome::Opened) return store;

    // The failed attempt may have left a connection open and some rows loaded. The connection has
    // to go before the file is renamed, and the rows must not show up in a store that is said to
    // start empty.
    store->CloseDatabase();
    store->_entries = MemoryPreferenceStore();
    // The file itself may be sound, for instance locked by another process, so it is left where it
    // is.
    if (outcome == OpenOutcome::Unavailable) {
        Log::Error("Preference store " + file.string() + " cannot be opened (" + error +
                   "); preferences are kept in memory only for this run");
        return store;
    }

    std::string moveError;
    if (!store->MoveAside(moveError)) {
        Log::Error("Preference store " + file.string() + " is unreadable (" + error + ") and could not be moved aside (" +
                   moveError + "); preferences are kept in memory only for this run");
        return store;
    }
    Log::Warning("Preference store " + file.string() + " was unreadable (" + error + "); it was kept as " +
                 store->_movedAsideTo.string() + " and the game starts with empty preferences");

    std::string reopenError;
    // The old name is free after the rename, so this creates a new file. _movedAsideTo stays set
    // whatever the outcome.
    if (store->TryOpen(reopenError) != OpenOutcome::Opened) {
        store->CloseDatabase();
        store->_entries = MemoryPreferenceStore();
        Log::Error("Preference store " + file.string() + " cannot be created (" + reopenError +
                   "); preferences are kept in memory only for this run");
    }
    return store;
}

// The journal mode passed to the constructor has no effect here, since only TryOpen applies it. On
// failure the half-opened store is destroyed with nothing pending.
std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenReadOnly(const std::filesystem::path& file,
                                                                            std::string& error) {
    std::error_code status;
    if (!std::filesystem::is_regular_file(file, status)) {
        error = "no such file";
        return nullptr;
    }
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file, Journal::WriteAheadLog));
    if (!store->TryOpenReadOnly(error)) return nullptr;
    return store;
}

// The order decides when several hold. A read-only store has a connection too, so it is told apart
// before Saving can be reached, and a damaged file whose replacement could not be opened counts as
// NotSaved rather than MovedAside.
SqlitePreferenceStore::Condition SqlitePreferenceStore::OpeningCondition() const {
    if (_readOnly) return Condition::ReadOnly;
    if (_database == nullptr) return Condition::NotSaved;
    if (!_movedAsideTo.empty()) return Condition::MovedAside;
    return Condition::Saving;
}

bool SqlitePreferenceStore::TryOpenReadOnly(std::string& error) {
    _readOnly = true;
    // With no journal beside it (the game closed it cleanly) the file is read as it stands, which
    // makes no -wal or -shm file either. A journal holds commits not yet in the file: then SQLite
    // must read through it, which needs its shared-memory file too.
    std::error_code status;
    // immutable=1 tells SQLite that the file cannot change, so it takes no locks and ignores any
    // journal. With a -wal file present that would hide the commits still in it.
    const bool journal = std::filesystem::exists(WithSuffix(_file, "-wal"), status);
    if (!journal && OpenReadOnlyWith(FileUri(_file, "immutable=1"), error)) return true;
    // The immutable attempt may have failed halfway through loading, so the second one begins with
    // no connection and no rows.
    CloseDatabase();
    _entries = MemoryPreferenceStore();
    return OpenReadOnlyWith(FileUri(_file, "mode=ro"), error);
}

// On false the connection and any loaded rows are left as they are; the callers clear them or drop
// the store.
bool SqlitePreferenceStore::OpenReadOnlyWith(const std::string& uri, std::string& error) {
    int code = SQLITE_OK;
    std::string message;
    _database = SqliteConnection::Open(uri, SqliteConnection::Access::ReadOnlyUri, SqliteConnection::Failures::Quiet,
                                       message, code);
    if (_database == nullptr) {
        error = "open: " + message;
        return false;
    }
    _database->SetBusyTimeout(kBusyTimeoutMs);
    if (CheckTableShape(error) != OpenOutcome::Opened) return false;
    bool hasTable = false;
    {
        // A read-only connection cannot create the table, so its absence has to be noticed before
        // LoadEntries prepares a select on it.
        SqliteStatement lookup = _database->Prepare("SELECT 1 FROM sqlite_schema WHERE name = 'prefs'");
        hasTable = lookup.Next() == Step::Row;
    }
    if (!hasTable) return true;  // a database with nothing saved yet
    return LoadEntries(error) == OpenOutcome::Opened;
}

// Commit needs the connection, so it comes before the close. A listener still set is called here
// too if writes are stored.
SqlitePreferenceStore::~SqlitePreferenceStore() {
    Commit();
    CloseDatabase();
}

// Decides whether Open may move the file aside: Damaged lets it, Unavailable does not. SQLite's
// extended codes keep the primary code in the low byte, so 517 (SQLITE_BUSY_SNAPSHOT) & 0xff gives
// 5, SQLITE_BUSY. Lock and memory trouble says nothing about the contents.
SqlitePreferenceStore::OpenOutcome SqlitePreferenceStore::Fail(int code, std::string_view message, std::string& error,
                                                               std::string_view step) {
    error = std::string(step) + ": " + std::string(message);
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM) return OpenOutcome::Unavailable;
    std::error_code ignored;
    // With no file there is nothing to move aside. A file that exists and still cannot be opened
    // falls through to Damaged.
    if (primary == SQLITE_CANTOPEN && !std::filesystem::exists(_file, ignored)) return OpenOutcome::Unavailable;
    return OpenOutcome::Damaged;
}

// Called right after a failed call on the connection, before anything else runs on it.
SqlitePreferenceStore::OpenOutcome SqlitePreferenceStore::FailLastCall(std::string& error, std::string_view step) {
    return Fail(_database->ErrorCode(), _database->LastError(), error, step);
}

// Past the first step a failure leaves the connection open, because FailLastCall reads the error
// from it; Open closes it afterwards.
SqlitePreferenceStore::OpenOutcome SqlitePreferenceStore::TryOpen(std::string& error) {
    CreatePrivately(_file);
    int code = SQLITE_OK;
    std::string message;
    _database = SqliteConnection::Open(_file.string(), SqliteConnection::Access::ReadWrite,
                                       SqliteConnection::Failures::Quiet, message, code);
    if (_database == nullptr) return Fail(code, message, error, "open");
    _database->SetBusyTimeout(kBusyTimeoutMs);

    // Everything is checked before anything is written, so that a file moved aside stays as it was found.
    // A damaged page might otherwise go unnoticed until a later write; the file is small.
    std::string verdict;
    {
        // A sound database answers with the single row "ok", a damaged one with a row for each
        // problem found. The first is kept for the log, and stepping goes on to the end so that an
        // error during the check itself is noticed.
        SqliteStatement check = _database->Prepare("PRAGMA quick_check");
        Step step = check.Next();
        for (; step == Step::Row; step = check.Next()) {
            if (verdict.empty()) verdict = std::string(check.TextView(0));
        }
        if (step != Step::Done) return FailLastCall(error, "integrity check");
    }
    if (verdict != "ok") {
        error = "integrity check: " + verdict;
        return OpenOutcome::Damaged;
    }
    const OpenOutcome shape = CheckTableShape(error);
    if (shape != OpenOutcome::Opened) return shape;

    // Most of these answer with a row, which is skipped.
    const std::string journalLimit = "PRAGMA journal_size_limit = " + std::to_string(kJournalSizeLimit);
    // The loop below holds bare pointers, so the two built texts need named strings that outlive
    // it.
    const std::string checkpointPages = "PRAGMA wal_autocheckpoint = " + std::to_string(kAutoCheckpointPages);
    for (const char* pragma : {SqliteConnection::JournalModeStatement(_journal), "PRAGMA synchronous = FULL",
                               journalLimit.c_str(), checkpointPages.c_str()}) {
        SqliteStatement statement = _database->Prepare(pragma);
        if (statement.Run() != Step::Done) return FailLastCall(error, pragma);
    }

    // Execute puts the bare message in error; FailLastCall then replaces it with one that names
    // the step.
    if (!Execute(kCreateTable, error)) return FailLastCall(error, "create table");
    if (!Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(), error)) {
        return FailLastCall(error, "schema version");
    }
    // Prepared now so that a commit never fails for want of them.
    if (!_database->Prepare(kUpsert).IsValid()) return FailLastCall(error, "prepare write");
    if (!_database->Prepare(kDelete).IsValid()) return FailLastCall(error, "prepare delete");
    return LoadEntries(error);
}

// A missing table passes, since a new file has none and TryOpen creates it later.
SqlitePreferenceStore::OpenOutcome SqlitePreferenceStore::CheckTableShape(std::string& error) {
    bool exists = false;
    {
        SqliteStatement lookup = _database->Prepare("SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'");
        if (lookup.Next() != Step::Row) return FailLastCall(error, "read schema");
        exists = lookup.Integer(0) > 0;
    }
    if (!exists) return OpenOutcome::Opened;

    // SQLite resolves column names while preparing, so a table lacking key, type or value fails
    // here without a row being read.
    if (!_database->Prepare(kSelectAll).IsValid()) {
        error = "not a preference table: " + _database->LastError();
        return OpenOutcome::Damaged;
    }
    return OpenOutcome::Opened;
}

// Goes straight to _entries and not through the setters, so loaded rows do not count as pending
// writes.
SqlitePreferenceStore::OpenOutcome SqlitePreferenceStore::LoadEntries(std::string& error) {
    SqliteStatement select = _database->Prepare(kSelectAll);
    if (!select.IsValid()) return FailLastCall(error, "prepare read");
    int skipped = 0;
    Step step = select.Next();
    for (; step == Step::Row; step = select.Next()) {
        auto value = ReadRowValue(select);
        if (!value) {
            // The row is only left out of memory. It stays in the file until a write to the same
            // key replaces it.
            ++skipped;
            continue;
        }
        _entries.Set(select.TextView(0), std::move(*value));
    }
    // The loop ends on an error as well as on the last row; only Done means that all rows were
    // seen.
    if (step != Step::Done) return FailLastCall(error, "read");
    if (skipped > 0) {
        Log::Warning("Preference store " + _file.string() + ": " + std::to_string(skipped) +
                     " entries of an unknown form were ignored");
    }
    return OpenOutcome::Opened;
}

// Needs the connection closed. The database file is renamed first, so if that fails the journal
// files have not moved and the set is still together.
bool SqlitePreferenceStore::MoveAside(std::string& error) {
    std::filesystem::path aside = WithSuffix(_file, ".broken-" + TimeStampForFileName());
    std::error_code status;
    // The first name has no number; if it is taken, the next ones end in -2, -3 and so on, so an
    // earlier kept file is not overwritten.
    for (int attempt = 2; std::filesystem::exists(aside, status); ++attempt) {
        aside = WithSuffix(_file, ".broken-" + TimeStampForFileName() + "-" + std::to_string(attempt));
    }
    std::filesystem::rename(_file, aside, status);
    if (status) {
        error = status.message();
        return false;
    }
    // The journal files belong to the old file; beside it under its new name SQLite still finds them.
    for (const char* journal : {"-wal", "-shm"}) {
        const std::filesystem::path from = WithSuffix(_file, journal);
        std::error_code journalStatus;
        if (std::filesystem::exists(from, journalStatus)) {
            std::filesystem::rename(from, WithSuffix(aside, journal), journalStatus);
        }
    }
    _movedAsideTo = aside;
    return true;
}

// Leaves _database null, the state that Commit, TruncateJournal and OpeningCondition test for.
void SqlitePreferenceStore::CloseDatabase() { _database.reset(); }

bool SqlitePreferenceStore::Execute(const char* sql, std::string& error) {
    if (_database->Execute(sql)) return true;
    error = _database->LastError();
    return false;
}

// This getter and those below ask only _entries, so they see a write as soon as it is made, before
// any Commit.
bool SqlitePreferenceStore::Has(std::string_view key) const { return _entries.Has(key); }
std::optional<PreferenceType> SqlitePreferenceStore::TypeOf(std::string_view key) const { return _entries.TypeOf(key); }
std::optional<std::int32_t> SqlitePreferenceStore::GetInt(std::string_view key) const { return _entries.GetInt(key); }
std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>> SqlitePreferenceStore::GetIntPair(
    const PreferenceKey& first, const PreferenceKey& second) const {
    return _entries.GetIntPair(first, second);
}
std::optional<float> SqlitePreferenceStore::GetFloat(std::string_view key) const { return _entries.GetFloat(key); }
std::optional<std::string> SqlitePreferenceStore::GetString(std::string_view key) const {
    return _entries.GetString(key);
}
std::vector<PreferenceEntry> SqlitePreferenceStore::Entries() const { return _entries.Entries(); }

// Keeps one write for each key, the latest: SetInt to 5, SetInt to 7 and Delete leave a single
// nullopt. That is why _pending needs no order.
void SqlitePreferenceStore::Remember(std::string_view key, std::optional<PreferenceValue> value) {
    const auto found = _pending.find(key);
    if (found != _pending.end()) {
        found->second = std::move(value);
        return;
    }
    _pending.emplace(std::string(key), std::move(value));
}

// A write of the value a key already holds changes nothing and is not stored again: the game rewrites
// many unchanged values at a time, and every row written rewrites its page of the file.
void SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    // The comparison is with memory, not with the file. If 5 is changed to 7 and back to 5 before
    // a commit, the second call finds 7 and leaves 5 pending, replacing the 7 that would otherwise
    // be stored.
    if (Holds(_entries.Find(key), value)) return;
    _entries.SetInt(key, value);
    Remember(key, PreferenceValue(value));
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
    if (Holds(_entries.Find(key), value)) return;
    _entries.SetFloat(key, value);
    Remember(key, PreferenceValue(value));
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (Holds(_entries.Find(key), value)) return;
    _entries.SetString(key, value);
    Remember(key, PreferenceValue(std::in_place_type<std::string>, value));
}

void SqlitePreferenceStore::Delete(std::string_view key) {
    // A key already deleted but not yet committed is gone from _entries and still in _pending;
    // noting its deletion again changes nothing.
    if (!_entries.Has(key) && !_pending.contains(key)) return;
    _entries.Delete(key);
    Remember(key, std::nullopt);
}

bool SqlitePreferenceStore::Commit() {
    // With nothing to store the answer is true, even for a store that has no file.
    if (_pending.empty()) return true;
    if (_database == nullptr || _readOnly) {
        // Nothing can be stored; keeping the writes would only grow the list.
        _pending.clear();
        return false;
    }
    std::string error;
    if (WritePending(error)) {
        // The listener is handed _pending itself, so it must run before the clear. It should not
        // write to this store: such a write would change the map it is reading and then be cleared
        // without being stored.
        if (_commitListener) _commitListener(_pending);
        _pending.clear();
        _commitFailureLogged = false;
        return true;
    }
    // Commit may be tried many times in a row, so a run of failures is logged once, until a
    // success resets the flag. The pending writes stay and go out with the next attempt, together
    // with newer ones.
    if (!_commitFailureLogged) {
        Log::Error("Preference store " + _file.string() + ": saving failed (" + error + "); will retry");
        _commitFailureLogged = true;
    }
    return false;
}

// Concerns commits already made; writes still in _pending are not stored by this.
void SqlitePreferenceStore::TruncateJournal() {
    if (_database == nullptr || _readOnly) return;
    std::string error;
    if (!Execute("PRAGMA wal_checkpoint(TRUNCATE)", error)) {
        Log::Warning("Preference store " + _file.string() + ": the journal could not be truncated (" + error + ")");
    }
}

bool SqlitePreferenceStore::WritePending(std::string& error) {
    // IMMEDIATE takes the write lock at the start, so a lock held elsewhere shows here and not
    // after some rows have been written.
    if (!Execute("BEGIN IMMEDIATE", error)) return false;
    bool written = true;
    {
        // The inner block destroys both statement objects before COMMIT or ROLLBACK is run.
        SqliteStatement upsert = _database->Prepare(kUpsert);
        SqliteStatement remove = _database->Prepare(kDelete);
        for (const auto& [key, value] : _pending) {
            SqliteStatement& statement = value ? upsert : remove;
            BindEntry(statement, key, value);
            if (statement.Next() != Step::Done) {
                // Read at once, because the ROLLBACK below would replace the connection's last
                // error.
                error = _database->LastError();
                written = false;
                break;
            }
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            statement.Reset();
        }
    }
    if (!written) {
        std::string ignored;
        Execute("ROLLBACK", ignored);
        return false;
    }
    if (!Execute("COMMIT", error)) {
        std::string ignored;
        // Some errors make SQLite roll back by itself, while a busy COMMIT leaves the transaction
        // open. Left open, it would make the BEGIN of every later commit fail.
        if (_database->InsideTransaction()) Execute("ROLLBACK", ignored);
        return false;
    }
    return true;
}

// Binds without copying: the key and the value live in _pending until the statement is reset.
void SqlitePreferenceStore::BindEntry(SqliteStatement& statement, const std::string& key,
                                      const std::optional<PreferenceValue>& value) {
    statement.BindBorrowed(1, key);
    // kDelete has no other parameter than the key.
    if (!value) return;
    statement.BindBorrowed(2, PreferenceTypeName(static_cast<PreferenceType>(value->index())));
    if (const auto* number = std::get_if<std::int32_t>(&*value)) {
        statement.Bind(3, std::int64_t{*number});
    } else if (const auto* real = std::get_if<float>(&*value)) {
        // Going through uint32_t keeps the number from being negative: -0.0f is stored as
        // 2147483648, which ReadRowValue turns back into the same bits.
        statement.Bind(3, static_cast<std::int64_t>(BitCast<std::uint32_t>(*real)));
    } else {
        statement.BindBorrowed(3, std::get<std::string>(*value));
    }
}

}  // namespace propwash::platform
