#include "prefs/SqlitePreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <bit>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>

#include "shared/Log.h"

namespace propwash::platform {
namespace {

// The saved state is the player's own: a new file is readable by the user only. SQLite gives its
// -wal and -shm files the same permissions as the database file.
void CreatePrivately(const std::string& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor >= 0) ::close(descriptor);
}

constexpr int kBusyTimeoutMs = 2000;
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"  // 'int', 'float' (value = the float's 32-bit pattern) or 'string'
    " value NOT NULL"       // no declared type: SQLite keeps what was bound
    ") WITHOUT ROWID";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

std::string TimeStampForFileName() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm fields{};
    localtime_r(&now, &fields);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &fields);
    return text;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    result += std::string(suffix);
    return result;
}

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) return {};
    return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// One stored row as an entry, or nullopt when the row is not of a form this store writes.
std::optional<PreferenceValue> ReadRowValue(sqlite3_stmt* statement) {
    const std::string_view type = ColumnText(statement, 1);
    const int storage = sqlite3_column_type(statement, 2);
    if (type == "string" && storage == SQLITE_TEXT) {
        return PreferenceValue(std::in_place_type<std::string>, ColumnText(statement, 2));
    }
    if (storage != SQLITE_INTEGER) return std::nullopt;
    const sqlite3_int64 number = sqlite3_column_int64(statement, 2);
    if (type == "int" && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max()) {
        return PreferenceValue(static_cast<std::int32_t>(number));
    }
    if (type == "float" && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::uint32_t>::max()) {
        return PreferenceValue(std::bit_cast<float>(static_cast<std::uint32_t>(number)));
    }
    return std::nullopt;
}

// A file that is there but that this process may not write, or beside which the journal files
// cannot be made (SQLite keeps them next to the file).
bool ExistsButCannotBeWritten(const std::filesystem::path& file) {
    std::error_code status;
    if (!std::filesystem::exists(file, status)) return false;
    const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
    return ::access(file.c_str(), W_OK) != 0 || ::access(directory.c_str(), W_OK) != 0;
}

// The file as an SQLite URI ("file:/a%20b/prefs.sqlite?mode=ro"): every byte that could read as a
// URI delimiter is escaped.
std::string FileUri(const std::filesystem::path& file, std::string_view query) {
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

SqlitePreferenceStore::SqlitePreferenceStore(std::filesystem::path file) : _file(std::move(file)) {}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& file) {
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file));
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

    store->CloseDatabase();
    store->_entries = MemoryPreferenceStore();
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
    if (store->TryOpen(reopenError) != OpenOutcome::Opened) {
        store->CloseDatabase();
        store->_entries = MemoryPreferenceStore();
        Log::Error("Preference store " + file.string() + " cannot be created (" + reopenError +
                   "); preferences are kept in memory only for this run");
    }
    return store;
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::OpenReadOnly(const std::filesystem::path& file,
                                                                            std::string& error) {
    std::error_code status;
    if (!std::filesystem::is_regular_file(file, status)) {
        error = "no such file";
        return nullptr;
    }
    std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(file));
    if (!store->TryOpenReadOnly(error)) return nullptr;
    return store;
}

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
    const bool journal = std::filesystem::exists(WithSuffix(_file, "-wal"), status);
    if (!journal && OpenReadOnlyWith(FileUri(_file, "immutable=1"), error)) return true;
    CloseDatabase();
    _entries = MemoryPreferenceStore();
    return OpenReadOnlyWith(FileUri(_file, "mode=ro"), error);
}

bool SqlitePreferenceStore::OpenReadOnlyWith(const std::string& uri, std::string& error) {
    const int code = sqlite3_open_v2(uri.c_str(), &_database, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (code != SQLITE_OK) {
        error = std::string("open: ") + (_database != nullptr ? sqlite3_errmsg(_database) : sqlite3_errstr(code));
        return false;
    }
    sqlite3_busy_timeout(_database, kBusyTimeoutMs);
    if (CheckTableShape(error) != OpenOutcome::Opened) return false;
    sqlite3_stmt* lookup = nullptr;
    const bool hasTable =
        sqlite3_prepare_v2(_database, "SELECT 1 FROM sqlite_schema WHERE name = 'prefs'", -1, &lookup, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(lookup) == SQLITE_ROW;
    sqlite3_finalize(lookup);
    if (!hasTable) return true;  // a database with nothing saved yet
    return LoadEntries(error) == OpenOutcome::Opened;
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    Commit();
    CloseDatabase();
}

SqlitePreferenceStore::OpenOutcome SqlitePreferenceStore::Fail(int code, std::string& error, std::string_view step) {
    error = std::string(step) + ": " + (_database != nullptr ? sqlite3_errmsg(_database) : sqlite3_errstr(code));
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM) return OpenOutcome::Unavailable;
    std::error_code ignored;
    if (primary == SQLITE_CANTOPEN && !std::filesystem::exists(_file, ignored)) return OpenOutcome::Unavailable;
    return OpenOutcome::Damaged;
}

SqlitePreferenceStore::OpenOutcome SqlitePreferenceStore::TryOpen(std::string& error) {
    CreatePrivately(_file);
    int code = sqlite3_open_v2(_file.c_str(), &_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) return Fail(code, error, "open");
    sqlite3_extended_result_codes(_database, 1);
    sqlite3_busy_timeout(_database, kBusyTimeoutMs);

    // Everything is checked before anything is written, so that a file moved aside stays as it was found.
    // A damaged page might otherwise go unnoticed until a later write; the file is small.
    sqlite3_stmt* check = nullptr;
    code = sqlite3_prepare_v2(_database, "PRAGMA quick_check", -1, &check, nullptr);
    std::string verdict;
    if (code == SQLITE_OK) {
        while ((code = sqlite3_step(check)) == SQLITE_ROW) {
            if (verdict.empty()) verdict = std::string(ColumnText(check, 0));
        }
        if (code == SQLITE_DONE) code = SQLITE_OK;
    }
    sqlite3_finalize(check);
    if (code != SQLITE_OK) return Fail(code, error, "integrity check");
    if (verdict != "ok") {
        error = "integrity check: " + verdict;
        return OpenOutcome::Damaged;
    }
    const OpenOutcome shape = CheckTableShape(error);
    if (shape != OpenOutcome::Opened) return shape;

    // journal_mode answers with a row; synchronous with none.
    for (const char* pragma : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"}) {
        sqlite3_stmt* statement = nullptr;
        code = sqlite3_prepare_v2(_database, pragma, -1, &statement, nullptr);
        if (code == SQLITE_OK) {
            while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            }
            if (code == SQLITE_DONE) code = SQLITE_OK;
        }
        sqlite3_finalize(statement);
        if (code != SQLITE_OK) return Fail(code, error, pragma);
    }

    if (!Execute(kCreateTable, error)) return Fail(sqlite3_extended_errcode(_database), error, "create table");
    if (!Execute(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(), error)) {
        return Fail(sqlite3_extended_errcode(_database), error, "schema version");
    }
    code = sqlite3_prepare_v2(_database, kUpsert, -1, &_upsert, nullptr);
    if (code != SQLITE_OK) return Fail(code, error, "prepare write");
    code = sqlite3_prepare_v2(_database, kDelete, -1, &_delete, nullptr);
    if (code != SQLITE_OK) return Fail(code, error, "prepare delete");
    return LoadEntries(error);
}

SqlitePreferenceStore::OpenOutcome SqlitePreferenceStore::CheckTableShape(std::string& error) {
    sqlite3_stmt* lookup = nullptr;
    int code = sqlite3_prepare_v2(_database, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", -1, &lookup,
                                  nullptr);
    bool exists = false;
    if (code == SQLITE_OK) {
        code = sqlite3_step(lookup);
        if (code == SQLITE_ROW) {
            exists = sqlite3_column_int(lookup, 0) > 0;
            code = SQLITE_OK;
        }
    }
    sqlite3_finalize(lookup);
    if (code != SQLITE_OK) return Fail(code, error, "read schema");
    if (!exists) return OpenOutcome::Opened;

    sqlite3_stmt* select = nullptr;
    code = sqlite3_prepare_v2(_database, kSelectAll, -1, &select, nullptr);
    sqlite3_finalize(select);
    if (code != SQLITE_OK) {
        error = std::string("not a preference table: ") + sqlite3_errmsg(_database);
        return OpenOutcome::Damaged;
    }
    return OpenOutcome::Opened;
}

SqlitePreferenceStore::OpenOutcome SqlitePreferenceStore::LoadEntries(std::string& error) {
    sqlite3_stmt* select = nullptr;
    int code = sqlite3_prepare_v2(_database, kSelectAll, -1, &select, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(select);
        return Fail(code, error, "prepare read");
    }
    int skipped = 0;
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        auto value = ReadRowValue(select);
        if (!value) {
            ++skipped;
            continue;
        }
        _entries.Set(ColumnText(select, 0), std::move(*value));
    }
    sqlite3_finalize(select);
    if (code != SQLITE_DONE) return Fail(code, error, "read");
    if (skipped > 0) {
        Log::Warning("Preference store " + _file.string() + ": " + std::to_string(skipped) +
                     " entries of an unknown form were ignored");
    }
    return OpenOutcome::Opened;
}

bool SqlitePreferenceStore::MoveAside(std::string& error) {
    std::filesystem::path aside = WithSuffix(_file, ".broken-" + TimeStampForFileName());
    std::error_code status;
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

void SqlitePreferenceStore::CloseDatabase() {
    sqlite3_finalize(_upsert);
    sqlite3_finalize(_delete);
    _upsert = nullptr;
    _delete = nullptr;
    if (_database != nullptr) sqlite3_close_v2(_database);
    _database = nullptr;
}

bool SqlitePreferenceStore::Execute(const char* sql, std::string& error) {
    char* message = nullptr;
    const int code = sqlite3_exec(_database, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        error = message != nullptr ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        return false;
    }
    return true;
}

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

void SqlitePreferenceStore::Remember(std::string_view key, std::optional<PreferenceValue> value) {
    const auto found = _pending.find(key);
    if (found != _pending.end()) {
        found->second = std::move(value);
        return;
    }
    _pending.emplace(std::string(key), std::move(value));
}

void SqlitePreferenceStore::SetInt(std::string_view key, std::int32_t value) {
    _entries.SetInt(key, value);
    Remember(key, PreferenceValue(value));
}

void SqlitePreferenceStore::SetFloat(std::string_view key, float value) {
    _entries.SetFloat(key, value);
    Remember(key, PreferenceValue(value));
}

void SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
    _entries.SetString(key, value);
    Remember(key, PreferenceValue(std::in_place_type<std::string>, value));
}

void SqlitePreferenceStore::Delete(std::string_view key) {
    if (!_entries.Has(key) && !_pending.contains(key)) return;
    _entries.Delete(key);
    Remember(key, std::nullopt);
}

bool SqlitePreferenceStore::Commit() {
    if (_pending.empty()) return true;
    if (_database == nullptr || _readOnly) {
        // Nothing can be stored; keeping the writes would only grow the list.
        _pending.clear();
        return false;
    }
    std::string error;
    if (WritePending(error)) {
        _pending.clear();
        _commitFailureLogged = false;
        return true;
    }
    if (!_commitFailureLogged) {
        Log::Error("Preference store " + _file.string() + ": saving failed (" + error + "); will retry");
        _commitFailureLogged = true;
    }
    return false;
}

bool SqlitePreferenceStore::WritePending(std::string& error) {
    if (!Execute("BEGIN IMMEDIATE", error)) return false;
    for (const auto& [key, value] : _pending) {
        sqlite3_stmt* statement = value ? _upsert : _delete;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value) {
            const PreferenceType type = static_cast<PreferenceType>(value->index());
            const std::string_view typeName = PreferenceTypeName(type);
            sqlite3_bind_text(statement, 2, typeName.data(), static_cast<int>(typeName.size()), SQLITE_STATIC);
            if (const auto* number = std::get_if<std::int32_t>(&*value)) {
                sqlite3_bind_int64(statement, 3, *number);
            } else if (const auto* real = std::get_if<float>(&*value)) {
                sqlite3_bind_int64(statement, 3, static_cast<sqlite3_int64>(std::bit_cast<std::uint32_t>(*real)));
            } else {
                const std::string& text = std::get<std::string>(*value);
                sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
            }
        }
        const int code = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (code != SQLITE_DONE) {
            error = sqlite3_errmsg(_database);
            std::string ignored;
            Execute("ROLLBACK", ignored);
            return false;
        }
    }
    if (!Execute("COMMIT", error)) {
        std::string ignored;
        if (sqlite3_get_autocommit(_database) == 0) Execute("ROLLBACK", ignored);
        return false;
    }
    return true;
}

}  // namespace propwash::platform
