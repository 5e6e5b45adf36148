#include "server/storage/SqliteStorage.h"

#include <algorithm>
#include <optional>

#include "server/storage/HistoryThinning.h"
#include "server/storage/StoredBucket.h"
#include "shared/Log.h"

namespace propwash::server {
namespace {

using Step = SqliteStatement::Step;

// ---- Connection setup and transaction control ------------------------------------------------

// WAL lets readers work during a write; FULL makes every commit durable before the answer (in WAL
// mode NORMAL syncs only at checkpoints, so a power cut could undo acknowledged saves).
// A group commit of a few hundred 10 KB saves dirties several MB: the writer's cache (at most
// 64 MiB) holds them without spilling mid-transaction. Checkpoints every 10,000 pages (40 MB of
// WAL) rather than SQLite's 1,000: each copies the latest version of every page, and players
// rewrite the same rows, so fewer checkpoints copy far less.
// The journal mode comes first, from the caller (the browser page's embedded backend uses a rollback
// journal: see SqliteConnection::Journal).
constexpr const char* kWriterPragmas =
    "PRAGMA synchronous = FULL;"
    "PRAGMA cache_size = -65536;"
    "PRAGMA wal_autocheckpoint = 10000;"
    "PRAGMA foreign_keys = ON;"
    "PRAGMA busy_timeout = 5000;";
// Readers are opened with read-write access, so query_only is what makes SQLite refuse a change on
// them. These settings belong to a connection and not to the file, so each new reader has to run
// them.
constexpr const char* kReaderPragmas =
    "PRAGMA foreign_keys = ON;"
    "PRAGMA busy_timeout = 5000;"
    "PRAGMA query_only = ON;";
// IMMEDIATE takes the write lock at the start. A plain BEGIN would take it at the first change,
// after the checks had already read, and that upgrade can fail as busy without waiting for
// busy_timeout.
constexpr const char* kBegin = "BEGIN IMMEDIATE";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
// One name is enough, because CommitTogether releases each savepoint before it opens the next.
constexpr const char* kSavepoint = "SAVEPOINT one_write";
constexpr const char* kReleaseSavepoint = "RELEASE one_write";
// ROLLBACK TO undoes the changes but leaves the savepoint open, so a RELEASE must follow it.
constexpr const char* kRollbackToSavepoint = "ROLLBACK TO one_write";

// ---- Schema ---------------------------------------------------------------------------------

constexpr std::int64_t kSchemaVersion = 5;
// SQLite reports 0 for a database that has never set this number. It is stored in the file and
// changes with the transaction, so a rolled back upgrade also gets its old version back.
constexpr const char* kReadSchemaVersion = "PRAGMA user_version";
// Player data keeps the value last in the row so that reading names and sizes skips its pages.
constexpr const char* kCreateSchema = R"sql(
CREATE TABLE accounts (
    player_id      TEXT PRIMARY KEY NOT NULL,
    email          TEXT UNIQUE,
    password_hash  TEXT,
    custom_id_hash TEXT UNIQUE,
    created_at     INTEGER NOT NULL,
    credential_generation INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY NOT NULL,
    player_id  TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL
);
CREATE INDEX sessions_by_expiry ON sessions(expires_at);
CREATE INDEX sessions_by_player ON sessions(player_id);
CREATE TABLE title_data (
    key   TEXT PRIMARY KEY NOT NULL,
    value TEXT NOT NULL
);
CREATE TABLE player_data (
    player_id     TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    name          TEXT NOT NULL,
    updated_at_ms INTEGER NOT NULL,
    value_bytes   INTEGER NOT NULL,
    value         TEXT NOT NULL,
    UNIQUE (player_id, name)
);
CREATE TABLE recovery_tickets (
    token_hash TEXT PRIMARY KEY NOT NULL,
    player_id  TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    expires_at INTEGER NOT NULL
);
CREATE INDEX recovery_tickets_by_player ON recovery_tickets(player_id);
CREATE TABLE outbox (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    created_at_ms INTEGER NOT NULL,
    recipient     TEXT NOT NULL,
    subject       TEXT NOT NULL,
    body          TEXT NOT NULL
);
CREATE TABLE rate_buckets (
    key           TEXT PRIMARY KEY NOT NULL,
    tokens        REAL NOT NULL,
    updated_at_ms INTEGER NOT NULL,
    full_at_ms    INTEGER NOT NULL
);
CREATE INDEX rate_buckets_by_full_at ON rate_buckets(full_at_ms);
CREATE TABLE data_history (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    player_id   TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    saved_at_ms INTEGER NOT NULL,
    value       TEXT NOT NULL
);
CREATE INDEX data_history_by_player ON data_history(player_id, saved_at_ms);
INSERT INTO title_data (key, value) VALUES ('Version', '24');
PRAGMA user_version = 4;
)sql";
// Version 1 had no credential generation: every account starts at 0.
constexpr const char* kUpgradeFromVersion1 = R"sql(
ALTER TABLE accounts ADD COLUMN credential_generation INTEGER NOT NULL DEFAULT 0;
PRAGMA user_version = 2;
)sql";
// Version 2 kept the security limits in each process's memory; a missing bucket is a full one.
constexpr const char* kUpgradeFromVersion2 = R"sql(
CREATE TABLE rate_buckets (
    key           TEXT PRIMARY KEY NOT NULL,
    tokens        REAL NOT NULL,
    updated_at_ms INTEGER NOT NULL,
    full_at_ms    INTEGER NOT NULL
);
CREATE INDEX rate_buckets_by_full_at ON rate_buckets(full_at_ms);
PRAGMA user_version = 3;
)sql";
// Version 3 kept no save history.
constexpr const char* kUpgradeFromVersion3 = R"sql(
CREATE TABLE data_history (
    id          INTEGER PRIMARY KEY AUTOINCREMENT,
    player_id   TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    saved_at_ms INTEGER NOT NULL,
    value       TEXT NOT NULL
);
CREATE INDEX data_history_by_player ON data_history(player_id, saved_at_ms);
PRAGMA user_version = 4;
)sql";

// Version 4 had no device credentials, no deleted-account count and no delivery state of mail.
// A new database is made at version 4 and brought here by the same step.
constexpr const char* kUpgradeFromVersion4 = R"sql(
ALTER TABLE accounts ADD COLUMN device_generation INTEGER NOT NULL DEFAULT 0;
CREATE TABLE device_credentials (
    token_hash        TEXT PRIMARY KEY NOT NULL,
    player_id         TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    device_generation INTEGER NOT NULL,
    expires_at        INTEGER NOT NULL
);
CREATE INDEX device_credentials_by_player ON device_credentials(player_id, expires_at);
CREATE TABLE deleted_accounts (
    id    INTEGER PRIMARY KEY CHECK (id = 1),
    count INTEGER NOT NULL
);
ALTER TABLE outbox ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN next_attempt_at_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN sent_at_ms INTEGER NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN given_up INTEGER NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN last_error TEXT NOT NULL DEFAULT '';
CREATE INDEX outbox_by_recipient ON outbox(recipient);
PRAGMA user_version = 5;
)sql";

// ---- Statements -----------------------------------------------------------------------------

constexpr const char* kPing = "SELECT count(*) FROM title_data";

// ReadAccount picks columns by position, so the account queries here must keep the same seven
// columns in the same order. ifnull turns a missing email, password or custom id into an empty
// string.
constexpr const char* kFindAccountByEmail =
    "SELECT player_id, ifnull(email, ''), ifnull(password_hash, ''), ifnull(custom_id_hash, ''), created_at, "
    "credential_generation, device_generation FROM accounts WHERE email = ?1";
constexpr const char* kFindAccountByCustomIdHash =
    "SELECT player_id, ifnull(email, ''), ifnull(password_hash, ''), ifnull(custom_id_hash, ''), created_at, "
    "credential_generation, device_generation FROM accounts WHERE custom_id_hash = ?1";
constexpr const char* kFindAccountByPlayerId =
    "SELECT player_id, ifnull(email, ''), ifnull(password_hash, ''), ifnull(custom_id_hash, ''), created_at, "
    "credential_generation, device_generation FROM accounts WHERE player_id = ?1";
// Empty strings are stored as NULL because UNIQUE admits many NULLs but only one empty string;
// otherwise a second account without an email would be refused. Both generation columns are left
// out and start at their default of 0.
constexpr const char* kInsertAccount =
    "INSERT INTO accounts (player_id, email, password_hash, custom_id_hash, created_at) "
    "VALUES (?1, nullif(?2, ''), nullif(?3, ''), nullif(?4, ''), ?5)";
constexpr const char* kFindCredentialGeneration = "SELECT credential_generation FROM accounts WHERE player_id = ?1";
// Leaves both generations alone, so existing sessions and device credentials stay valid, unlike
// kResetPasswordHash.
constexpr const char* kUpdatePasswordHash = "UPDATE accounts SET password_hash = ?2 WHERE player_id = ?1";
// Raising both numbers shuts out whoever still holds the old ones: a login that checked the
// previous password can no longer create a session, and older device credentials stop matching.
constexpr const char* kResetPasswordHash =
    "UPDATE accounts SET password_hash = ?2, credential_generation = credential_generation + 1, "
    "device_generation = device_generation + 1 WHERE player_id = ?1";
// The device generation is not raised, so device credentials still work after RestoreData and can
// be used to log in again.
constexpr const char* kRaiseCredentialGeneration =
    "UPDATE accounts SET credential_generation = credential_generation + 1 WHERE player_id = ?1";

// The exact complement of the "expires_at > now" test in the lookups: a session expiring at second
// 1000 is already dead at 1000, so the sweep removes no session a lookup would still accept.
constexpr const char* kDeleteExpiredSessions = "DELETE FROM sessions WHERE expires_at <= ?1";
constexpr const char* kInsertSession = "INSERT INTO sessions (token_hash, player_id, expires_at) VALUES (?1, ?2, ?3)";
// Keeps the ?2 sessions that expire last, with the higher rowid winning a tie. With a limit of 2
// and expiries 100, 200 and 300, the session at 100 goes. A session just inserted competes like
// the others.
constexpr const char* kDeleteSurplusSessions =
    "DELETE FROM sessions WHERE player_id = ?1 AND token_hash NOT IN "
    "(SELECT token_hash FROM sessions WHERE player_id = ?1 ORDER BY expires_at DESC, rowid DESC LIMIT ?2)";
constexpr const char* kFindSessionPlayer = "SELECT player_id FROM sessions WHERE token_hash = ?1 AND expires_at > ?2";
// Also asks for the player, so a live token cannot be used to write another player's data.
constexpr const char* kFindLiveSession =
    "SELECT 1 FROM sessions WHERE token_hash = ?1 AND player_id = ?2 AND expires_at > ?3";
constexpr const char* kDeleteSession = "DELETE FROM sessions WHERE token_hash = ?1";
constexpr const char* kDeleteSessionsOfPlayer = "DELETE FROM sessions WHERE player_id = ?1";

constexpr const char* kSelectTitleData = "SELECT key, value FROM title_data";
constexpr const char* kUpsertTitleData =
    "INSERT INTO title_data (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";

constexpr const char* kSelectPlayerData = "SELECT name, updated_at_ms, value FROM player_data WHERE player_id = ?1";
// Reads the stored byte counts instead of the values, so the size check need not load whole saves.
constexpr const char* kSelectPlayerDataSizes = "SELECT name, value_bytes FROM player_data WHERE player_id = ?1";
// value_bytes must be replaced together with value, since the total size check trusts the stored
// count.
constexpr const char* kUpsertPlayerData =
    "INSERT INTO player_data (player_id, name, updated_at_ms, value_bytes, value) VALUES (?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT (player_id, name) DO UPDATE SET updated_at_ms = excluded.updated_at_ms, "
    "value_bytes = excluded.value_bytes, value = excluded.value";

// The save history: the "Data" row about to be replaced is copied in the database itself.
constexpr const char* kKeepDataVersion =
    "INSERT INTO data_history (player_id, saved_at_ms, value) "
    "SELECT player_id, updated_at_ms, value FROM player_data WHERE player_id = ?1 AND name = 'Data'";
// length() of a text counts characters, while the cast to BLOB makes it count bytes: "é" is 1
// character but 2 bytes in UTF-8. The id settles the order of versions saved in the same
// millisecond.
constexpr const char* kSelectDataHistory =
    "SELECT id, saved_at_ms, length(CAST(value AS BLOB)) FROM data_history WHERE player_id = ?1 "
    "ORDER BY saved_at_ms, id";
// The player is part of the condition, so a version id that belongs to someone else finds no row.
constexpr const char* kSelectDataVersion = "SELECT value FROM data_history WHERE player_id = ?1 AND id = ?2";
// Needs no player, because its ids come from a history list already read for one player.
constexpr const char* kDeleteDataVersion = "DELETE FROM data_history WHERE id = ?1";

constexpr const char* kDeleteExpiredTickets = "DELETE FROM recovery_tickets WHERE expires_at <= ?1";
constexpr const char* kInsertTicket =
    "INSERT INTO recovery_tickets (token_hash, player_id, expires_at) VALUES (?1, ?2, ?3)";
// Shared by CheckRecoveryTicket and RedeemRecoveryTicket, so both judge a ticket by the same
// expiry rule.
constexpr const char* kFindTicketPlayer =
    "SELECT player_id FROM recovery_tickets WHERE token_hash = ?1 AND expires_at > ?2";
constexpr const char* kDeleteTicketsOfPlayer = "DELETE FROM recovery_tickets WHERE player_id = ?1";
// The delivery columns take their defaults: no attempts, not sent, not given up, and a next
// attempt at 0, which makes the mail due at once.
constexpr const char* kInsertOutbox =
    "INSERT INTO outbox (created_at_ms, recipient, subject, body) VALUES (?1, ?2, ?3, ?4)";
// ReadOutboxMessage reads these ten columns by position; the RETURNING list of kClaimDueMail must
// stay in step with them.
constexpr const char* kSelectOutbox =
    "SELECT id, created_at_ms, recipient, subject, body, attempts, next_attempt_at_ms, sent_at_ms, given_up, "
    "last_error FROM outbox ORDER BY id";
constexpr const char* kDeleteOutbox = "DELETE FROM outbox WHERE id = ?1";

constexpr const char* kSelectBucket = "SELECT tokens, updated_at_ms FROM rate_buckets WHERE key = ?1";
// full_at_ms is stored so that the sweep can find refilled buckets through an index, without
// knowing each bucket's capacity or refill rate.
constexpr const char* kUpsertBucket =
    "INSERT INTO rate_buckets (key, tokens, updated_at_ms, full_at_ms) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (key) DO UPDATE SET tokens = excluded.tokens, updated_at_ms = excluded.updated_at_ms, "
    "full_at_ms = excluded.full_at_ms";
constexpr const char* kDeleteFullBuckets = "DELETE FROM rate_buckets WHERE full_at_ms <= ?1";

// Limited to one player, unlike the session sweep, which clears expired rows of everyone.
constexpr const char* kDeleteExpiredDeviceCredentials =
    "DELETE FROM device_credentials WHERE player_id = ?1 AND expires_at <= ?2";
constexpr const char* kInsertDeviceCredential =
    "INSERT INTO device_credentials (token_hash, player_id, device_generation, expires_at) VALUES (?1, ?2, ?3, ?4)";
// Works like kDeleteSurplusSessions: the ?2 credentials that expire last stay, and the higher
// rowid wins a tie.
constexpr const char* kDeleteSurplusDeviceCredentials =
    "DELETE FROM device_credentials WHERE player_id = ?1 AND token_hash NOT IN "
    "(SELECT token_hash FROM device_credentials WHERE player_id = ?1 ORDER BY expires_at DESC, rowid DESC LIMIT ?2)";
constexpr const char* kFindDeviceGeneration = "SELECT device_generation FROM accounts WHERE player_id = ?1";
// The generations must be equal, so raising the number on the account row disables its older
// credentials at once, even where their rows still exist. The columns follow the order ReadAccount
// expects.
constexpr const char* kFindDeviceCredentialAccount =
    "SELECT a.player_id, ifnull(a.email, ''), ifnull(a.password_hash, ''), ifnull(a.custom_id_hash, ''), "
    "a.created_at, a.credential_generation, a.device_generation FROM device_credentials d "
    "JOIN accounts a ON a.player_id = d.player_id "
    "WHERE d.token_hash = ?1 AND d.expires_at > ?2 AND d.device_generation = a.device_generation";
constexpr const char* kDeleteDeviceCredential = "DELETE FROM device_credentials WHERE token_hash = ?1";
constexpr const char* kDeleteDeviceCredentialsOfPlayer = "DELETE FROM device_credentials WHERE player_id = ?1";

// Sessions, saves, history, tickets and device credentials follow the account by ON DELETE CASCADE.
constexpr const char* kFindAccountEmail = "SELECT ifnull(email, '') FROM accounts WHERE player_id = ?1";
constexpr const char* kDeleteAccount = "DELETE FROM accounts WHERE player_id = ?1";
constexpr const char* kDeleteOutboxOfRecipient = "DELETE FROM outbox WHERE recipient = ?1";
// The table's CHECK allows just the row with id 1. The first deletion inserts it with count 1, and
// later ones hit the conflict and add 1 to the stored count.
constexpr const char* kCountDeletedAccount =
    "INSERT INTO deleted_accounts (id, count) VALUES (1, 1) ON CONFLICT (id) DO UPDATE SET count = count + 1";
// An aggregate yields one row even from an empty table, where max is NULL; ifnull makes that 0.
constexpr const char* kSelectDeletedAccounts = "SELECT ifnull(max(count), 0) FROM deleted_accounts";

// Sent and given-up mails are kept a week for `outbox list`, then swept.
constexpr std::int64_t kDeliveredMailKeptMs = 7LL * 24 * 3600 * 1000;
// A sent mail ages from its sending time. A given-up mail has none, so next_attempt_at_ms, last
// set by kMarkMailFailed, serves instead.
constexpr const char* kSweepDeliveredMail =
    "DELETE FROM outbox WHERE (sent_at_ms > 0 AND sent_at_ms <= ?1) OR (given_up = 1 AND next_attempt_at_ms <= ?1)";
// Claiming moves the next attempt to ?2, so a second claim passes the mail over until then. If the
// sender dies without reporting back, the mail becomes due again by itself. The attempt is counted
// at the claim, so such a lost one counts too, and RETURNING shows the row with these new values.
constexpr const char* kClaimDueMail =
    "UPDATE outbox SET attempts = attempts + 1, next_attempt_at_ms = ?2 WHERE id IN "
    "(SELECT id FROM outbox WHERE sent_at_ms = 0 AND given_up = 0 AND next_attempt_at_ms <= ?1 ORDER BY id LIMIT ?3) "
    "RETURNING id, created_at_ms, recipient, subject, body, attempts, next_attempt_at_ms, sent_at_ms, given_up, "
    "last_error";
// The row stays so the mail can still be listed, but the body is emptied, since a sent mail is not
// claimed again.
constexpr const char* kMarkMailSent =
    "UPDATE outbox SET sent_at_ms = ?2, body = '', last_error = '' WHERE id = ?1";
// The body has to survive while another attempt is possible; it is emptied only when ?4 says to
// give up.
constexpr const char* kMarkMailFailed =
    "UPDATE outbox SET next_attempt_at_ms = ?2, last_error = ?3, given_up = ?4, "
    "body = CASE WHEN ?4 = 1 THEN '' ELSE body END WHERE id = ?1";

// ---- Helpers --------------------------------------------------------------------------------

// Transaction control through the connection's cached statements: the committer runs these for
// every write of a batch, on the one path all writes share, so they are not parsed anew each time.
bool Control(SqliteConnection& db, const char* sql) { return db.Prepare(sql).Run() == SqliteStatement::Step::Done; }

// Meant for the result of Run(), which skips rows, so a Row here counts as a failure. Callers for
// which a broken constraint means something other than a conflict translate the status themselves.
StorageStatus StatusOf(Step step) {
    switch (step) {
        case Step::Done: return StorageStatus::Ok;
        case Step::Constraint: return StorageStatus::Conflict;
        case Step::Row:
        case Step::Error: break;
    }
    return StorageStatus::Failed;
}

// The positions match the column list of the account queries; a column added in the middle there
// would silently shift every field after it.
AccountRecord ReadAccount(const SqliteStatement& row) {
    AccountRecord account;
    account.playerId = row.Text(0);
    account.email = row.Text(1);
    account.passwordHash = row.Text(2);
    account.customIdHash = row.Text(3);
    account.createdAtUnix = row.Integer(4);
    account.credentialGeneration = row.Integer(5);
    account.deviceGeneration = row.Integer(6);
    return account;
}

OutboxMessage ReadOutboxMessage(const SqliteStatement& row) {
    // The braces fill the first five members in declaration order: id, creation time, recipient,
    // subject and body. The delivery state is assigned by name below.
    OutboxMessage message{row.Integer(0), row.Integer(1), row.Text(2), row.Text(3), row.Text(4)};
    message.attempts = row.Integer(5);
    message.nextAttemptAtUnixMs = row.Integer(6);
    message.sentAtUnixMs = row.Integer(7);
    message.givenUp = row.Integer(8) != 0;
    message.lastError = row.Text(9);
    return message;
}

// Runs a statement whose parameters `bind` sets; Ok, Conflict or Failed.
template <class Bind>
StorageStatus RunBound(SqliteConnection& db, const char* sql, Bind bind) {
    // A statement that failed to prepare refuses its binds and its run, so no separate IsValid
    // check is needed. The statement is reset for its next use when this function returns.
    SqliteStatement statement = db.Prepare(sql);
    if (!bind(statement)) return StorageStatus::Failed;
    return StatusOf(statement.Run());
}

// Reads the single text column of at most one row: the text, NotFound or Failed.
StorageResult<std::string> SingleText(SqliteStatement& statement) {
    switch (statement.Next()) {
        case Step::Row: return StorageResult<std::string>::Found(statement.Text(0));
        // Done before any row means the query worked and matched nothing, which callers must be
        // able to tell from a database error.
        case Step::Done: return StorageResult<std::string>::Status(StorageStatus::NotFound);
        case Step::Constraint:
        case Step::Error: break;
    }
    return StorageResult<std::string>::Status(StorageStatus::Failed);
}

// Inside a write transaction: Ok while the account exists at `expected`, NotFound otherwise.
StorageStatus CheckCredentialGeneration(SqliteConnection& db, const std::string& playerId, std::int64_t expected) {
    // The answer holds only for the rest of the current transaction, so the change that depends on
    // it must be made in the same InTransaction work.
    SqliteStatement find = db.Prepare(kFindCredentialGeneration);
    if (!find.Bind(1, playerId)) return StorageStatus::Failed;
    switch (find.Next()) {
        // A changed generation and a missing account give the same answer, so the caller learns
        // only that its view of the account is out of date.
        case Step::Row: return find.Integer(0) == expected ? StorageStatus::Ok : StorageStatus::NotFound;
        case Step::Done: return StorageStatus::NotFound;
        case Step::Constraint:
        case Step::Error: break;
    }
    return StorageStatus::Failed;
}

// Inside a write transaction: Ok while the player's session is live at `nowMs`, NotFound otherwise.
StorageStatus CheckLiveSession(SqliteConnection& db, const std::string& tokenHash, const std::string& playerId,
                               std::int64_t nowMs) {
    SqliteStatement find = db.Prepare(kFindLiveSession);
    // Sessions expire in whole seconds, so the milliseconds are cut down: 5,999 ms becomes second
    // 5, at which a session expiring at 6 is live and one expiring at 5 is not.
    if (!find.Bind(1, tokenHash) || !find.Bind(2, playerId) || !find.Bind(3, nowMs / 1000)) {
        return StorageStatus::Failed;
    }
    switch (find.Next()) {
        case Step::Row: return StorageStatus::Ok;
        case Step::Done: return StorageStatus::NotFound;
        case Step::Constraint:
        case Step::Error: break;
    }
    return StorageStatus::Failed;
}

// Adds or replaces one named value of a player. It neither checks the session or the total size
// nor keeps history; the callers do what they need of that first, in the same transaction.
StorageStatus UpsertEntry(SqliteConnection& db, const std::string& playerId, const std::string& name,
                          const std::string& value, std::int64_t updatedAtUnixMs) {
    SqliteStatement upsert = db.Prepare(kUpsertPlayerData);
    // The size is taken from the C++ string and so counts bytes, the unit UpdatePlayerData adds
    // up.
    if (!upsert.Bind(1, playerId) || !upsert.Bind(2, name) || !upsert.Bind(3, updatedAtUnixMs) ||
        !upsert.Bind(4, static_cast<std::int64_t>(value.size())) || !upsert.Bind(5, value)) {
        return StorageStatus::Failed;
    }
    StorageStatus status = StatusOf(upsert.Run());
    // A clash on player and name is handled by the upsert itself, so the constraint left to break
    // is the foreign key: the account does not exist.
    return status == StorageStatus::Conflict ? StorageStatus::NotFound : status;
}

// nullopt means the read failed, while an empty list means the player has no kept versions. It
// serves ListDataHistory on a reader and KeepDataVersion on the writer.
std::optional<std::vector<DataVersion>> ReadDataHistory(SqliteConnection& db, const std::string& playerId) {
    SqliteStatement select = db.Prepare(kSelectDataHistory);
    if (!select.Bind(1, playerId)) return std::nullopt;
    std::vector<DataVersion> versions;
    Step step = select.Next();
    for (; step == Step::Row; step = select.Next()) {
        versions.push_back(DataVersion{select.Integer(0), select.Integer(1), select.Integer(2)});
    }
    // The loop also stops on an error partway, and a cut-off list must not pass for the full
    // history: thinning would then decide on wrong grounds.
    if (step != Step::Done) return std::nullopt;
    return versions;
}

// Keeps the "Data" entry about to be replaced and thins the history to what its age allows.
StorageStatus KeepDataVersion(SqliteConnection& db, const std::string& playerId, std::int64_t nowMs) {
    // Must run before the new value is written, because it copies whatever the "Data" row holds
    // now. On a player's first save there is no such row; the statement then copies nothing and
    // still ends in Done.
    SqliteStatement keep = db.Prepare(kKeepDataVersion);
    if (!keep.Bind(1, playerId) || keep.Run() != Step::Done) return StorageStatus::Failed;
    // Read after the copy, so the version just kept takes part in the thinning. The list is
    // complete in memory before the first delete, so no query is still walking the rows being
    // removed.
    std::optional<std::vector<DataVersion>> versions = ReadDataHistory(db, playerId);
    if (!versions) return StorageStatus::Failed;
    for (std::int64_t id : HistoryThinning::VersionsToDrop(*versions, nowMs)) {
        // Declared inside the loop so that each pass resets the cached statement before the next
        // pass prepares the same text again.
        SqliteStatement drop = db.Prepare(kDeleteDataVersion);
        if (!drop.Bind(1, id) || drop.Run() != Step::Done) return StorageStatus::Failed;
    }
    return StorageStatus::Ok;
}

// The bucket as stored, refilled to `nowMs`; a bucket without a row is full.
std::optional<StoredBucket> ReadBucket(SqliteConnection& db, const BucketClaim& claim, std::int64_t nowMs) {
    // Computes the refill without storing it, which lets HasToken use this on a reader connection.
    // nullopt stands for a database failure, not for an empty bucket.
    SqliteStatement select = db.Prepare(kSelectBucket);
    if (!select.Bind(1, claim.key)) return std::nullopt;
    switch (select.Next()) {
        case Step::Row: return StoredBucket{select.Real(0), select.Integer(1)}.RefilledAt(claim, nowMs);
        case Step::Done: return StoredBucket::Full(claim, nowMs);
        case Step::Constraint:
        case Step::Error: break;
    }
    return std::nullopt;
}

// Stores the state and the time it will be full again; that time depends on the claim's settings,
// so the claim must be the one the bucket was read with.
StorageStatus WriteBucket(SqliteConnection& db, const BucketClaim& claim, const StoredBucket& bucket) {
    SqliteStatement upsert = db.Prepare(kUpsertBucket);
    if (!upsert.Bind(1, claim.key) || !upsert.BindReal(2, bucket.tokens) || !upsert.Bind(3, bucket.updatedAtMs) ||
        !upsert.Bind(4, bucket.FullAtMs(claim))) {
        return StorageStatus::Failed;
    }
    return StatusOf(upsert.Run());
}

}  // namespace

// Opens the writer, sets it up, then creates or upgrades the schema. Each failure fills `error`
// and returns nullptr, and the connection opened so far is closed by its unique_ptr.
std::unique_ptr<SqliteStorage> SqliteStorage::Open(const std::string& path, std::string& error, Journal journal) {
    int code = 0;
    std::unique_ptr<SqliteConnection> writer =
        SqliteConnection::Open(path, SqliteConnection::Access::ReadWrite, SqliteConnection::Failures::Logged, error,
                               code);
    if (!writer) return nullptr;
    // Both run outside any transaction, as they must: SQLite cannot enter or leave WAL mode, or
    // change the synchronous and foreign key settings, inside one.
    if (!writer->Execute(SqliteConnection::JournalModeStatement(journal)) || !writer->Execute(kWriterPragmas)) {
        error = "cannot set up " + path + ": " + writer->LastError();
        return nullptr;
    }
    std::unique_ptr<SqliteStorage> storage(new SqliteStorage(path, std::move(writer)));
    // The upgrade uses the ordinary write path, so the storage object has to be complete before
    // this call.
    if (!storage->CreateSchemaIfNew()) {
        error = "cannot use " + path + " as a Propwash database";
        return nullptr;
    }
    return storage;
}

// The batch callback keeps `this`, so the object must stay at one address for as long as it takes
// writes; Open holds it through a pointer from the start.
SqliteStorage::SqliteStorage(std::string path, std::unique_ptr<SqliteConnection> writer)
    : _path(std::move(path)),
      _writer(std::move(writer)),
      _writes([this](std::vector<PendingWrite>& batch) { CommitGuarded(batch); }) {}

// Brings any known version to the newest in a single write. If a step fails, its savepoint is
// rolled back and the file keeps its old version, ready for another try.
bool SqliteStorage::CreateSchemaIfNew() {
    StorageStatus status = InTransaction([](SqliteConnection& db) {
        SqliteStatement version = db.Prepare(kReadSchemaVersion);
        if (version.Next() != Step::Row) return StorageStatus::Failed;
        std::int64_t found = version.Integer(0);
        if (found == kSchemaVersion) return StorageStatus::Ok;
        // A number above the newest means a schema this code does not know, so the file is refused
        // rather than changed.
        if (found < 0 || found > kSchemaVersion) {
            Log::Error("database schema version " + std::to_string(found) + " is not supported");
            return StorageStatus::Failed;
        }
        // The steps run in order, each building on the one before. A new file (0) gets the version
        // 4 schema and then the last step; a file at 2 gets the steps from 2, 3 and 4; a file at 1
        // gets all four.
        if (found == 0 && !db.Execute(kCreateSchema)) return StorageStatus::Failed;
        if (found == 1 && !db.Execute(kUpgradeFromVersion1)) return StorageStatus::Failed;
        if ((found == 1 || found == 2) && !db.Execute(kUpgradeFromVersion2)) return StorageStatus::Failed;
        if (found >= 1 && found <= 3 && !db.Execute(kUpgradeFromVersion3)) return StorageStatus::Failed;
        // Reached by every version from 0 to 4, since version 5 has already returned above.
        return db.Execute(kUpgradeFromVersion4) ? StorageStatus::Ok : StorageStatus::Failed;
    });
    return status == StorageStatus::Ok;
}

bool SqliteStorage::Ping() {
    bool answered = false;
    bool opened = WithReader([&](SqliteConnection& db) {
        SqliteStatement statement = db.Prepare(kPing);
        // count(*) gives one row even for an empty table, so a missing row means that the query
        // could not run.
        answered = statement.Next() == Step::Row;
    });
    // WithReader tells only whether a connection was available; whether the query worked is in
    // `answered`.
    return opened && answered;
}

StorageResult<AccountRecord> SqliteStorage::FindAccountByEmail(const std::string& email) {
    return FindAccount(kFindAccountByEmail, email);
}

StorageResult<AccountRecord> SqliteStorage::FindAccountByCustomIdHash(const std::string& customIdHash) {
    return FindAccount(kFindAccountByCustomIdHash, customIdHash);
}

StorageResult<AccountRecord> SqliteStorage::FindAccountByPlayerId(const std::string& playerId) {
    return FindAccount(kFindAccountByPlayerId, playerId);
}

// `sql` must take the key as its one parameter and select the columns ReadAccount expects. The
// three keys are unique columns, so the first row is the only one.
StorageResult<AccountRecord> SqliteStorage::FindAccount(const char* sql, const std::string& key) {
    // The result starts as Failed and is replaced only by a row or a clean end, so a failed open,
    // bind or step needs no handling of its own.
    auto result = StorageResult<AccountRecord>::Status(StorageStatus::Failed);
    WithReader([&](SqliteConnection& db) {
        SqliteStatement statement = db.Prepare(sql);
        if (!statement.Bind(1, key)) return;
        Step step = statement.Next();
        if (step == Step::Row) result = StorageResult<AccountRecord>::Found(ReadAccount(statement));
        if (step == Step::Done) result = StorageResult<AccountRecord>::Status(StorageStatus::NotFound);
    });
    return result;
}

StorageStatus SqliteStorage::CreateAccount(const AccountRecord& account) {
    return InTransaction([&](SqliteConnection& db) {
        SqliteStatement insert = db.Prepare(kInsertAccount);
        if (!insert.Bind(1, account.playerId) || !insert.Bind(2, account.email) ||
            !insert.Bind(3, account.passwordHash) || !insert.Bind(4, account.customIdHash) ||
            !insert.Bind(5, account.createdAtUnix)) {
            return StorageStatus::Failed;
        }
        // Conflict covers a player id, email or custom id hash that is already taken, without
        // saying which.
        return StatusOf(insert.Run());
    });
}

// Replaces the hash only while the account is at the generation the caller saw. If the caller read
// generation 3 and a reset has since made it 4, the answer is NotFound and the password set by the
// reset stays.
StorageStatus SqliteStorage::UpdatePasswordHash(const std::string& playerId, std::int64_t credentialGeneration,
                                               const std::string& passwordHash) {
    return InTransaction([&](SqliteConnection& db) {
        StorageStatus current = CheckCredentialGeneration(db, playerId, credentialGeneration);
        if (current != StorageStatus::Ok) return current;
        SqliteStatement update = db.Prepare(kUpdatePasswordHash);
        if (!update.Bind(1, playerId) || !update.Bind(2, passwordHash)) return StorageStatus::Failed;
        return StatusOf(update.Run());
    });
}

StorageStatus SqliteStorage::CreateSession(const std::string& tokenHash, const std::string& playerId,
                                           std::int64_t credentialGeneration, std::int64_t expiresAtUnix,
                                           std::int64_t nowUnix, std::size_t maxSessionsPerPlayer) {
    return InTransaction([&](SqliteConnection& db) {
        // Login checks the password before this write. If the password was reset or the data
        // restored in between, the generation has moved on and no session may come of the old
        // check.
        StorageStatus current = CheckCredentialGeneration(db, playerId, credentialGeneration);
        if (current != StorageStatus::Ok) return current;
        SqliteStatement expired = db.Prepare(kDeleteExpiredSessions);
        if (!expired.Bind(1, nowUnix) || expired.Run() != Step::Done) return StorageStatus::Failed;
        SqliteStatement insert = db.Prepare(kInsertSession);
        if (!insert.Bind(1, tokenHash) || !insert.Bind(2, playerId) || !insert.Bind(3, expiresAtUnix)) {
            return StorageStatus::Failed;
        }
        // A token hash already in use ends in Conflict here, and the savepoint rollback then also
        // undoes the sweep of expired sessions.
        StorageStatus inserted = StatusOf(insert.Run());
        if (inserted != StorageStatus::Ok) return inserted;
        // Comes after the insert so that the new session is counted too; the player ends up with
        // at most maxSessionsPerPlayer of them.
        SqliteStatement surplus = db.Prepare(kDeleteSurplusSessions);
        if (!surplus.Bind(1, playerId) || !surplus.Bind(2, static_cast<std::int64_t>(maxSessionsPerPlayer))) {
            return StorageStatus::Failed;
        }
        return StatusOf(surplus.Run());
    });
}

StorageResult<std::string> SqliteStorage::FindSessionPlayer(const std::string& tokenHash, std::int64_t nowUnix) {
    auto result = StorageResult<std::string>::Status(StorageStatus::Failed);
    WithReader([&](SqliteConnection& db) {
        SqliteStatement statement = db.Prepare(kFindSessionPlayer);
        if (statement.Bind(1, tokenHash) && statement.Bind(2, nowUnix)) result = SingleText(statement);
    });
    return result;
}

StorageStatus SqliteStorage::DeleteSession(const std::string& tokenHash) {
    return InTransaction([&](SqliteConnection& db) {
        SqliteStatement remove = db.Prepare(kDeleteSession);
        if (!remove.Bind(1, tokenHash)) return StorageStatus::Failed;
        // A DELETE that matches nothing also ends in Done, so ending an unknown or already removed
        // session is Ok.
        return StatusOf(remove.Run());
    });
}

StorageResult<std::map<std::string, std::string>> SqliteStorage::GetTitleData() {
    using Result = StorageResult<std::map<std::string, std::string>>;
    auto result = Result::Status(StorageStatus::Failed);
    WithReader([&](SqliteConnection& db) {
        SqliteStatement statement = db.Prepare(kSelectTitleData);
        std::map<std::string, std::string> data;
        Step step = statement.Next();
        for (; step == Step::Row; step = statement.Next()) data[statement.Text(0)] = statement.Text(1);
        // The map is handed over only after a clean end; an error partway leaves Failed instead of
        // a partial set.
        if (step == Step::Done) result = Result::Found(std::move(data));
    });
    return result;
}

StorageStatus SqliteStorage::SetTitleData(const std::string& key, const std::string& value) {
    return InTransaction([&](SqliteConnection& db) {
        SqliteStatement upsert = db.Prepare(kUpsertTitleData);
        if (!upsert.Bind(1, key) || !upsert.Bind(2, value)) return StorageStatus::Failed;
        return StatusOf(upsert.Run());
    });
}

StorageResult<std::map<std::string, StoredDataEntry>> SqliteStorage::GetPlayerData(const std::string& playerId) {
    using Result = StorageResult<std::map<std::string, StoredDataEntry>>;
    auto result = Result::Status(StorageStatus::Failed);
    WithReader([&](SqliteConnection& db) {
        SqliteStatement statement = db.Prepare(kSelectPlayerData);
        if (!statement.Bind(1, playerId)) return;
        std::map<std::string, StoredDataEntry> data;
        Step step = statement.Next();
        for (; step == Step::Row; step = statement.Next()) {
            // The query returns the time before the value, while StoredDataEntry takes the value
            // first, hence column 2 before column 1.
            data[statement.Text(0)] = StoredDataEntry{statement.Text(2), statement.Integer(1)};
        }
        if (step == Step::Done) result = Result::Found(std::move(data));
    });
    return result;
}

// Saves the given entries together or not at all; entries not named keep their values. A failure
// at any step returns a status other than Ok, and CommitTogether then undoes what the earlier
// steps wrote.
StorageStatus SqliteStorage::UpdatePlayerData(const std::string& sessionTokenHash, const std::string& playerId,
                                              const std::map<std::string, std::string>& entries,
                                              std::int64_t updatedAtUnixMs, std::size_t maxTotalBytes) {
    return InTransaction([&](SqliteConnection& db) {
        // Checked inside the transaction so that a save arriving after RestoreData or a password
        // reset finds its session gone and cannot overwrite what they wrote.
        StorageStatus session = CheckLiveSession(db, sessionTokenHash, playerId, updatedAtUnixMs);
        if (session != StorageStatus::Ok) return session;
        // The size check reads inside the write transaction, so two racing updates cannot together
        // pass the limit.
        std::size_t totalBytes = 0;
        SqliteStatement sizes = db.Prepare(kSelectPlayerDataSizes);
        if (!sizes.Bind(1, playerId)) return StorageStatus::Failed;
        Step step = sizes.Next();
        for (; step == Step::Row; step = sizes.Next()) {
            std::string name = sizes.Text(0);
            // Entries about to be replaced are left out here and counted below at their new size.
            // With "A" at 100 bytes and "Data" at 5,000 stored, a new "Data" of 6,000 gives (1 +
            // 100) + (4 + 6,000) = 6,105.
            if (entries.count(name) == 0) totalBytes += name.size() + static_cast<std::size_t>(sizes.Integer(1));
        }
        if (step != Step::Done) return StorageStatus::Failed;
        for (const auto& [name, value] : entries) totalBytes += name.size() + value.size();
        // A total exactly at the limit is accepted. Names count towards it as well as values; kept
        // history versions do not.
        if (totalBytes > maxTotalBytes) return StorageStatus::TooLarge;
        // Only the entry named "Data" has a history. This must come before the loop below, which
        // overwrites the row to be copied.
        if (entries.count("Data") != 0 && KeepDataVersion(db, playerId, updatedAtUnixMs) != StorageStatus::Ok) {
            return StorageStatus::Failed;
        }

        for (const auto& [name, value] : entries) {
            StorageStatus status = UpsertEntry(db, playerId, name, value, updatedAtUnixMs);
            if (status != StorageStatus::Ok) return status;
        }
        return StorageStatus::Ok;
    });
}

StorageResult<std::vector<DataVersion>> SqliteStorage::ListDataHistory(const std::string& playerId) {
    using Result = StorageResult<std::vector<DataVersion>>;
    auto result = Result::Status(StorageStatus::Failed);
    WithReader([&](SqliteConnection& db) {
        std::optional<std::vector<DataVersion>> versions = ReadDataHistory(db, playerId);
        if (versions) result = Result::Found(std::move(*versions));
    });
    return result;
}

StorageResult<std::string> SqliteStorage::GetDataVersion(const std::string& playerId, std::int64_t versionId) {
    auto result = StorageResult<std::string>::Status(StorageStatus::Failed);
    WithReader([&](SqliteConnection& db) {
        SqliteStatement select = db.Prepare(kSelectDataVersion);
        if (select.Bind(1, playerId) && select.Bind(2, versionId)) result = SingleText(select);
    });
    return result;
}

// Puts back a save and logs the player out, so that a game still running with newer or damaged
// data cannot save over it. No size limit is applied here.
StorageStatus SqliteStorage::RestoreData(const std::string& playerId, const std::string& value,
                                         std::int64_t restoredAtUnixMs) {
    return InTransaction([&](SqliteConnection& db) {
        // The generation's value is not used; the row only proves that the account exists. The
        // update below could not show it, since an UPDATE that matches no row ends in Done as
        // well.
        SqliteStatement find = db.Prepare(kFindCredentialGeneration);
        if (!find.Bind(1, playerId)) return StorageStatus::Failed;
        Step found = find.Next();
        if (found != Step::Row) return found == Step::Done ? StorageStatus::NotFound : StorageStatus::Failed;
        // Removing the sessions is not enough: a login that has already read the account could
        // still create one afterwards. The raised generation makes CreateSession refuse it.
        SqliteStatement raise = db.Prepare(kRaiseCredentialGeneration);
        if (!raise.Bind(1, playerId) || raise.Run() != Step::Done) return StorageStatus::Failed;
        SqliteStatement sessions = db.Prepare(kDeleteSessionsOfPlayer);
        if (!sessions.Bind(1, playerId) || sessions.Run() != Step::Done) return StorageStatus::Failed;
        // The data being replaced goes into the history before the restored value takes its row,
        // as with an ordinary save.
        if (KeepDataVersion(db, playerId, restoredAtUnixMs) != StorageStatus::Ok) return StorageStatus::Failed;
        return UpsertEntry(db, playerId, "Data", value, restoredAtUnixMs);
    });
}

// Ticket and mail are written in one transaction, so no mail goes out whose ticket was not stored,
// and no ticket is stored without its mail.
StorageStatus SqliteStorage::QueueRecoveryMail(const RecoveryTicket& ticket, const OutboxMessage& message) {
    return InTransaction([&](SqliteConnection& db) {
        SqliteStatement expired = db.Prepare(kDeleteExpiredTickets);
        // The message's creation time serves as the current time and is brought from milliseconds
        // to the seconds tickets use.
        if (!expired.Bind(1, message.createdAtUnixMs / 1000) || expired.Run() != Step::Done) {
            return StorageStatus::Failed;
        }
        SqliteStatement insertTicket = db.Prepare(kInsertTicket);
        if (!insertTicket.Bind(1, ticket.tokenHash) || !insertTicket.Bind(2, ticket.playerId) ||
            !insertTicket.Bind(3, ticket.expiresAtUnix)) {
            return StorageStatus::Failed;
        }
        StorageStatus status = StatusOf(insertTicket.Run());
        // A duplicate token and an unknown player both break a constraint and come back as
        // Conflict, with no mail queued.
        if (status != StorageStatus::Ok) return status;
        SqliteStatement insertMail = db.Prepare(kInsertOutbox);
        if (!insertMail.Bind(1, message.createdAtUnixMs) || !insertMail.Bind(2, message.recipient) ||
            !insertMail.Bind(3, message.subject) || !insertMail.Bind(4, message.body)) {
            return StorageStatus::Failed;
        }
        return StatusOf(insertMail.Run());
    });
}

// Only looks, so opening the recovery page does not use up the ticket. It may still expire or be
// redeemed before the new password arrives, so RedeemRecoveryTicket checks again.
StorageStatus SqliteStorage::CheckRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix) {
    StorageStatus status = StorageStatus::Failed;
    WithReader([&](SqliteConnection& db) {
        SqliteStatement statement = db.Prepare(kFindTicketPlayer);
        if (statement.Bind(1, tokenHash) && statement.Bind(2, nowUnix)) status = SingleText(statement).status;
    });
    return status;
}

// Uses up a ticket to set a new password and revokes what the old one gave access to. Of two
// requests with the same ticket, the one that runs second finds it deleted and gets NotFound.
StorageStatus SqliteStorage::RedeemRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix,
                                                  const std::string& newPasswordHash) {
    return InTransaction([&](SqliteConnection& db) {
        SqliteStatement find = db.Prepare(kFindTicketPlayer);
        if (!find.Bind(1, tokenHash) || !find.Bind(2, nowUnix)) return StorageStatus::Failed;
        StorageResult<std::string> player = SingleText(find);
        if (!player.ok()) return player.status;
        const std::string& playerId = *player.value;

        // Also raises both generations, which shuts out logins and device registrations that began
        // before the reset but have not yet been written.
        SqliteStatement password = db.Prepare(kResetPasswordHash);
        if (!password.Bind(1, playerId) || !password.Bind(2, newPasswordHash) || password.Run() != Step::Done) {
            return StorageStatus::Failed;
        }
        SqliteStatement sessions = db.Prepare(kDeleteSessionsOfPlayer);
        if (!sessions.Bind(1, playerId) || sessions.Run() != Step::Done) return StorageStatus::Failed;
        // Removes every ticket of the player, this one included, so links from earlier mails stop
        // working too.
        SqliteStatement tickets = db.Prepare(kDeleteTicketsOfPlayer);
        if (!tickets.Bind(1, playerId) || tickets.Run() != Step::Done) return StorageStatus::Failed;
        // The raised device generation already makes these credentials useless; deleting them
        // clears away the rows.
        SqliteStatement devices = db.Prepare(kDeleteDeviceCredentialsOfPlayer);
        if (!devices.Bind(1, playerId) || devices.Run() != Step::Done) return StorageStatus::Failed;
        return StorageStatus::Ok;
    });
}

StorageResult<std::vector<OutboxMessage>> SqliteStorage::ListOutbox() {
    using Result = StorageResult<std::vector<OutboxMessage>>;
    auto result = Result::Status(StorageStatus::Failed);
    WithReader([&](SqliteConnection& db) {
        SqliteStatement statement = db.Prepare(kSelectOutbox);
        std::vector<OutboxMessage> messages;
        Step step = statement.Next();
        for (; step == Step::Row; step = statement.Next()) {
            messages.push_back(ReadOutboxMessage(statement));
        }
        if (step == Step::Done) result = Result::Found(std::move(messages));
    });
    return result;
}

StorageStatus SqliteStorage::DeleteOutboxMessage(std::int64_t id) {
    return InTransaction([&](SqliteConnection& db) {
        SqliteStatement remove = db.Prepare(kDeleteOutbox);
        if (!remove.Bind(1, id)) return StorageStatus::Failed;
        // Deleting an id that does not exist is Ok as well.
        return StatusOf(remove.Run());
    });
}

// Takes one token from each bucket or from none: NotFound means that at least one had less than a
// whole token. As every bucket is read before any is written, the claims should name different
// keys.
StorageStatus SqliteStorage::TakeTokens(const std::vector<BucketClaim>& claims, std::int64_t nowMs) {
    return InTransaction([&](SqliteConnection& db) {
        std::vector<StoredBucket> buckets;
        for (const BucketClaim& claim : claims) {
            std::optional<StoredBucket> bucket = ReadBucket(db, claim, nowMs);
            if (!bucket) return StorageStatus::Failed;
            // Refill is fractional, so 0.6 tokens is a refusal and 1.4 leaves 0.4. A refusal needs
            // no write, because the refill is worked out again from the stored time at the next
            // read.
            if (bucket->tokens < 1.0) return StorageStatus::NotFound;
            buckets.push_back(*bucket);
        }
        for (std::size_t i = 0; i < claims.size(); ++i) {
            buckets[i].tokens -= 1.0;
            if (WriteBucket(db, claims[i], buckets[i]) != StorageStatus::Ok) return StorageStatus::Failed;
        }
        // Buckets that have refilled completely say nothing a missing row would not.
        SqliteStatement sweep = db.Prepare(kDeleteFullBuckets);
        // Clears the refilled buckets of every key, not only those claimed, so keys that are never
        // used again do not pile up.
        if (!sweep.Bind(1, nowMs)) return StorageStatus::Failed;
        return StatusOf(sweep.Run());
    });
}

StorageStatus SqliteStorage::ReturnToken(const BucketClaim& claim, std::int64_t nowMs) {
    return InTransaction([&](SqliteConnection& db) {
        std::optional<StoredBucket> bucket = ReadBucket(db, claim, nowMs);
        if (!bucket) return StorageStatus::Failed;
        // Capped at the capacity: with room for 5, a bucket at 4.7 goes to 5 and not to 5.7. A
        // bucket whose row was swept reads as full and stays full.
        bucket->tokens = std::min(claim.capacity, bucket->tokens + 1.0);
        return WriteBucket(db, claim, *bucket);
    });
}

// Only a look at the bucket, which another request may empty right afterwards; the binding
// decision is TakeTokens, which checks and takes in one transaction.
StorageStatus SqliteStorage::HasToken(const BucketClaim& claim, std::int64_t nowMs) {
    StorageStatus status = StorageStatus::Failed;
    WithReader([&](SqliteConnection& db) {
        std::optional<StoredBucket> bucket = ReadBucket(db, claim, nowMs);
        if (bucket) status = bucket->tokens >= 1.0 ? StorageStatus::Ok : StorageStatus::NotFound;
    });
    return status;
}

// Follows the same course as CreateSession, but checks the device generation, which a password
// reset raises and a data restore does not.
StorageStatus SqliteStorage::CreateDeviceCredential(const std::string& tokenHash, const std::string& playerId,
                                                    std::int64_t deviceGeneration, std::int64_t expiresAtUnix,
                                                    std::int64_t nowUnix, std::size_t maxPerPlayer) {
    return InTransaction([&](SqliteConnection& db) {
        SqliteStatement find = db.Prepare(kFindDeviceGeneration);
        if (!find.Bind(1, playerId)) return StorageStatus::Failed;
        Step found = find.Next();
        if (found != Step::Row) return found == Step::Done ? StorageStatus::NotFound : StorageStatus::Failed;
        // The credential was asked for before the devices were revoked, so it is refused as if the
        // account were gone.
        if (find.Integer(0) != deviceGeneration) return StorageStatus::NotFound;
        StorageStatus status = RunBound(db, kDeleteExpiredDeviceCredentials, [&](SqliteStatement& st) {
            return st.Bind(1, playerId) && st.Bind(2, nowUnix);
        });
        if (status != StorageStatus::Ok) return status;
        // The generation is stored with the credential, so FindDeviceCredentialAccount can later
        // compare it with the account's current one.
        status = RunBound(db, kInsertDeviceCredential, [&](SqliteStatement& st) {
            return st.Bind(1, tokenHash) && st.Bind(2, playerId) && st.Bind(3, deviceGeneration) &&
                   st.Bind(4, expiresAtUnix);
        });
        if (status != StorageStatus::Ok) return status;
        // Runs after the insert so that the new credential counts towards the limit.
        return RunBound(db, kDeleteSurplusDeviceCredentials, [&](SqliteStatement& st) {
            return st.Bind(1, playerId) && st.Bind(2, static_cast<std::int64_t>(maxPerPlayer));
        });
    });
}

StorageResult<AccountRecord> SqliteStorage::FindDeviceCredentialAccount(const std::string& tokenHash,
                                                                        std::int64_t nowUnix) {
    auto result = StorageResult<AccountRecord>::Status(StorageStatus::Failed);
    WithReader([&](SqliteConnection& db) {
        SqliteStatement statement = db.Prepare(kFindDeviceCredentialAccount);
        if (!statement.Bind(1, tokenHash) || !statement.Bind(2, nowUnix)) return;
        Step step = statement.Next();
        if (step == Step::Row) result = StorageResult<AccountRecord>::Found(ReadAccount(statement));
        // An unknown, expired or revoked credential gives the same NotFound.
        if (step == Step::Done) result = StorageResult<AccountRecord>::Status(StorageStatus::NotFound);
    });
    return result;
}

StorageStatus SqliteStorage::DeleteDeviceCredential(const std::string& tokenHash) {
    return InTransaction([&](SqliteConnection& db) {
        return RunBound(db, kDeleteDeviceCredential, [&](SqliteStatement& st) { return st.Bind(1, tokenHash); });
    });
}

// Removes the account, the mail addressed to it and, through the foreign keys, its other rows. The
// cascade works only because kWriterPragmas turns foreign keys on; SQLite normally leaves them
// off.
StorageStatus SqliteStorage::DeleteAccount(const std::string& playerId) {
    return InTransaction([&](SqliteConnection& db) {
        SqliteStatement find = db.Prepare(kFindAccountEmail);
        if (!find.Bind(1, playerId)) return StorageStatus::Failed;
        // The address must be read before the account row goes, as outbox rows are tied to an
        // account by nothing but the recipient. A second deletion stops here with NotFound and so
        // is not counted twice.
        StorageResult<std::string> email = SingleText(find);
        if (!email.ok()) return email.status;
        // An account without an email reads as an empty string, and then there is no recipient to
        // look for.
        if (!email.value->empty()) {
            StorageStatus mail = RunBound(db, kDeleteOutboxOfRecipient, [&](SqliteStatement& st) {
                return st.Bind(1, *email.value);
            });
            if (mail != StorageStatus::Ok) return StorageStatus::Failed;
        }
        StorageStatus removed =
            RunBound(db, kDeleteAccount, [&](SqliteStatement& st) { return st.Bind(1, playerId); });
        if (removed != StorageStatus::Ok) return StorageStatus::Failed;
        // The statement has no parameters, so there is nothing to bind. It shares the transaction
        // with the deletion, so the count rises only if the account really goes.
        return RunBound(db, kCountDeletedAccount, [](SqliteStatement&) { return true; });
    });
}

StorageResult<std::int64_t> SqliteStorage::CountDeletedAccounts() {
    auto result = StorageResult<std::int64_t>::Status(StorageStatus::Failed);
    WithReader([&](SqliteConnection& db) {
        SqliteStatement statement = db.Prepare(kSelectDeletedAccounts);
        // The query gives a row even before the first deletion, so anything other than a row is a
        // failure and NotFound does not occur.
        if (statement.Next() == Step::Row) result = StorageResult<std::int64_t>::Found(statement.Integer(0));
    });
    return result;
}

// Hands out up to `limit` due mails and hides them from other claims until claimedUntilMs. The
// sender should report each through MarkMailSent or MarkMailFailed before then, or the mail
// becomes due again and may go out twice.
StorageResult<std::vector<OutboxMessage>> SqliteStorage::ClaimDueMail(std::int64_t nowMs, std::int64_t claimedUntilMs,
                                                                       std::size_t limit) {
    using Result = StorageResult<std::vector<OutboxMessage>>;
    std::vector<OutboxMessage> claimed;
    StorageStatus status = InTransaction([&](SqliteConnection& db) {
        // The list lives outside the work because it must outlast the transaction; emptying it
        // here makes sure it holds the rows of one run only.
        claimed.clear();
        StorageStatus swept = RunBound(db, kSweepDeliveredMail, [&](SqliteStatement& st) {
            // A week is 604,800,000 ms, so mails finished at or before nowMs minus that are
            // dropped.
            return st.Bind(1, nowMs - kDeliveredMailKeptMs);
        });
        if (swept != StorageStatus::Ok) return StorageStatus::Failed;
        SqliteStatement claim = db.Prepare(kClaimDueMail);
        if (!claim.Bind(1, nowMs) || !claim.Bind(2, claimedUntilMs) || !claim.Bind(3, static_cast<std::int64_t>(limit))) {
            return StorageStatus::Failed;
        }
        Step step = claim.Next();
        // Stepping on to Done matters beyond collecting the rows: only then is the UPDATE known to
        // have finished without an error.
        for (; step == Step::Row; step = claim.Next()) claimed.push_back(ReadOutboxMessage(claim));
        return step == Step::Done ? StorageStatus::Ok : StorageStatus::Failed;
    });
    // Looked at only after the batch has committed. If the commit failed, the claims were undone,
    // and returning the mails would let another claim send them as well.
    if (status != StorageStatus::Ok) return Result::Status(status);
    // SQLite promises no order for RETURNING rows, whatever the subquery's ORDER BY says, so the
    // oldest-first order is made here.
    std::sort(claimed.begin(), claimed.end(), [](const OutboxMessage& a, const OutboxMessage& b) { return a.id < b.id; });
    return Result::Found(std::move(claimed));
}

StorageStatus SqliteStorage::MarkMailSent(std::int64_t id, std::int64_t sentAtMs) {
    return InTransaction([&](SqliteConnection& db) {
        return RunBound(db, kMarkMailSent, [&](SqliteStatement& st) { return st.Bind(1, id) && st.Bind(2, sentAtMs); });
    });
}

StorageStatus SqliteStorage::MarkMailFailed(std::int64_t id, std::int64_t nextAttemptAtMs, const std::string& error,
                                            bool giveUp) {
    return InTransaction([&](SqliteConnection& db) {
        return RunBound(db, kMarkMailFailed, [&](SqliteStatement& st) {
            // With giveUp set, the next attempt time no longer schedules anything but starts the
            // week after which ClaimDueMail sweeps the mail.
            return st.Bind(1, id) && st.Bind(2, nextAttemptAtMs) && st.Bind(3, error) &&
                   st.Bind(4, static_cast<std::int64_t>(giveUp ? 1 : 0));
        });
    });
}

// Returns once the write's fate is known, which is why the lambdas may capture the caller's
// parameters by reference. A status of Ok means that the whole batch has been committed.
StorageStatus SqliteStorage::InTransaction(const WriteWork& work) { return _writes.Run(work); }

// Lets no exception out to the group commit, and gives each write of the batch a status whatever
// happens.
void SqliteStorage::CommitGuarded(std::vector<PendingWrite>& batch) {
    try {
        CommitTogether(batch);
    } catch (...) {
        // Out of memory mid-batch: give up the batch rather than leave every writer waiting.
        if (_writer->InsideTransaction()) _writer->Execute(kRollback);
        // Overwrites statuses for the whole batch, as none of its writes has been committed when
        // an exception comes out of the work.
        for (PendingWrite& lost : batch) *lost.status = StorageStatus::Failed;
    }
}

// Runs the batch in one transaction, so many writes share the cost of one durable commit. A write
// that reports anything but Ok is undone alone: with outcomes Ok, TooLarge, Ok, the first and
// third are still committed.
void SqliteStorage::CommitTogether(std::vector<PendingWrite>& batch) {
    SqliteConnection& db = *_writer;
    // Failed is the starting point, so the early returns below need not touch the statuses.
    for (PendingWrite& write : batch) *write.status = StorageStatus::Failed;
    if (!Control(db, kBegin)) return;
    std::vector<StorageStatus> outcomes;
    // Reserving up front means that recording an outcome later cannot run out of memory in the
    // middle of the transaction.
    outcomes.reserve(batch.size());
    bool intact = true;
    for (PendingWrite& write : batch) {
        intact = Control(db, kSavepoint);
        if (!intact) break;
        StorageStatus status = (*write.work)(db);
        // SQLite may roll the whole transaction back by itself (disk full, I/O error).
        intact = db.InsideTransaction() &&
                 (status == StorageStatus::Ok ? Control(db, kReleaseSavepoint)
                                              : Control(db, kRollbackToSavepoint) && Control(db, kReleaseSavepoint));
        if (!intact) break;
        // Kept aside and not yet given to the writer, because an Ok is not true until the COMMIT
        // has succeeded.
        outcomes.push_back(status);
    }
    // Attempted only if every savepoint was closed properly; a refused write alone does not
    // prevent it.
    intact = intact && Control(db, kCommit);
    if (!intact) {
        // Nothing of the batch is known to be durable, so every write of it fails.
        if (db.InsideTransaction()) db.Execute(kRollback);
        return;
    }
    // Reached only after the loop has run to its end, so there is exactly one outcome for each
    // write.
    for (std::size_t i = 0; i < batch.size(); ++i) *batch[i].status = outcomes[i];
}

// Lends a connection to `work` and returns whether it ran, not whether its queries succeeded;
// `work` reports that through what it captured. Its statements must be gone when it returns, since
// an unfinished one would hold an old snapshot open on a pooled connection.
bool SqliteStorage::WithReader(const std::function<void(SqliteConnection&)>& work) {
    std::unique_ptr<SqliteConnection> reader;
    {
        // Held only while taking a connection from the list, so reads run side by side and do not
        // wait for one another's queries.
        std::lock_guard lock(_readersMutex);
        if (!_idleReaders.empty()) {
            reader = std::move(_idleReaders.back());
            _idleReaders.pop_back();
        }
    }
    // A new connection is opened whenever none is idle, so the pool grows to the largest number of
    // reads that ran at the same time.
    if (!reader) {
        std::string error;
        int code = 0;
        reader = SqliteConnection::Open(_path, SqliteConnection::Access::ReadWrite,
                                        SqliteConnection::Failures::Logged, error, code);
        if (!reader || !reader->Execute(kReaderPragmas)) {
            Log::Error("cannot open a reader connection: " + error);
            return false;
        }
    }
    // If `work` throws, the connection is closed by its unique_ptr and does not return to the
    // pool.
    work(*reader);
    std::lock_guard lock(_readersMutex);
    _idleReaders.push_back(std::move(reader));
    return true;
}

}  // namespace propwash::server
