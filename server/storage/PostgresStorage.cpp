/*
 * Stores accounts, sessions, player data, tickets, mail and token buckets in PostgreSQL. Reads
 * borrow a connection from a bounded pool through WithReader. Most writes go through InTransaction
 * into the group commit, which runs them on the one writer connection, each in a savepoint of a
 * shared transaction; token buckets and mail claims commit on a pooled connection of their own
 * through InOwnTransaction. Writes that depend on an account's state lock its row first, which
 * orders them across nodes. Open migrates the schema before the storage exists, so the statements
 * below can count on the newest tables when that schema was asked for.
 */
#include "server/storage/PostgresStorage.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "server/storage/HistoryThinning.h"
#include "server/storage/StoredBucket.h"
#include "shared/Log.h"

namespace propwash::server {
namespace {

using Parameters = std::vector<std::string>;

// ---- Transaction control --------------------------------------------------------------------

constexpr const char* kBegin = "BEGIN";
constexpr const char* kCommit = "COMMIT";
constexpr const char* kRollback = "ROLLBACK";
// A batch's saves go out in one pipeline (statements sent without waiting for the answers); the
// other writes run one statement at a time, their transaction control joined to a neighbour.
// Each write of a batch runs in a savepoint of its own, so a failed one rolls back alone.
constexpr const char* kBeginWithSavepoint = "BEGIN; SAVEPOINT one_write";
constexpr const char* kOpenWrite = "SAVEPOINT one_write";
constexpr const char* kKeepWrite = "RELEASE SAVEPOINT one_write";
// ROLLBACK TO undoes the write but leaves the savepoint itself standing, so the RELEASE removes it
// before the next write opens one of the same name.
constexpr const char* kUndoWrite = "ROLLBACK TO SAVEPOINT one_write; RELEASE SAVEPOINT one_write";

// ---- Schema migrations ----------------------------------------------------------------------

// Any number that no other user of the database takes for its own advisory lock: "PROPWASH".
constexpr const char* kMigrationLockKey = "5053425741534821";
// A session lock, not a transaction lock: it outlasts the COMMIT of each migration and must be
// released by hand. A second node that starts meanwhile waits here.
constexpr const char* kTakeMigrationLock = "SELECT pg_advisory_lock($1::bigint)";
constexpr const char* kReleaseMigrationLock = "SELECT pg_advisory_unlock($1::bigint)";
// Runs at every start, so it must do nothing when the table is there.
constexpr const char* kCreateMigrationTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    " version    INTEGER PRIMARY KEY,"
    " applied_at TIMESTAMPTZ NOT NULL DEFAULT now())";
// An empty table reads as version 0, so the first migration to run is number 1.
constexpr const char* kReadSchemaVersion = "SELECT coalesce(max(version), 0) FROM schema_migrations";
constexpr const char* kRecordMigration = "INSERT INTO schema_migrations (version) VALUES ($1::integer)";

// Migration N brings the schema from version N-1 to N. Never change one that has shipped: add one.
constexpr const char* kMigrations[] = {
    // 1: accounts, sessions, title data, player data, recovery tickets, outbox.
    R"sql(
CREATE TABLE accounts (
    player_id      TEXT PRIMARY KEY,
    email          TEXT UNIQUE,
    password_hash  TEXT,
    custom_id_hash TEXT UNIQUE,
    created_at     BIGINT NOT NULL,
    credential_generation BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    player_id  TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    expires_at BIGINT NOT NULL,
    created    BIGSERIAL
);
CREATE INDEX sessions_by_expiry ON sessions(expires_at);
CREATE INDEX sessions_by_player ON sessions(player_id);
CREATE TABLE title_data (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE player_data (
    player_id     TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    name          TEXT NOT NULL,
    updated_at_ms BIGINT NOT NULL,
    value_bytes   BIGINT NOT NULL,
    value         TEXT NOT NULL,
    PRIMARY KEY (player_id, name)
);
CREATE TABLE recovery_tickets (
    token_hash TEXT PRIMARY KEY,
    player_id  TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    expires_at BIGINT NOT NULL
);
CREATE INDEX recovery_tickets_by_player ON recovery_tickets(player_id);
CREATE INDEX recovery_tickets_by_expiry ON recovery_tickets(expires_at);
CREATE TABLE outbox (
    id            BIGSERIAL PRIMARY KEY,
    created_at_ms BIGINT NOT NULL,
    recipient     TEXT NOT NULL,
    subject       TEXT NOT NULL,
    body          TEXT NOT NULL
);
INSERT INTO title_data (key, value) VALUES ('Version', '24');
)sql",
    // 2: the security limits' token buckets, shared by every node (a missing row is a full bucket).
    R"sql(
CREATE TABLE rate_buckets (
    key           TEXT PRIMARY KEY,
    tokens        DOUBLE PRECISION NOT NULL,
    updated_at_ms BIGINT NOT NULL,
    full_at_ms    BIGINT NOT NULL
);
CREATE INDEX rate_buckets_by_full_at ON rate_buckets(full_at_ms);
)sql",
    // 3: the save history, earlier versions of each player's "Data" entry.
    R"sql(
CREATE TABLE data_history (
    id          BIGSERIAL PRIMARY KEY,
    player_id   TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    saved_at_ms BIGINT NOT NULL,
    value       TEXT NOT NULL
);
CREATE INDEX data_history_by_player ON data_history(player_id, saved_at_ms);
)sql",
    // 4: saves compressed with lz4 instead of pglz, which took most of a save's time in the database
    // (the history copies each one). Rows already stored keep theirs; a server built without lz4 (or
    // older than PostgreSQL 14) keeps pglz.
    R"sql(
DO $$
BEGIN
    EXECUTE 'ALTER TABLE player_data ALTER COLUMN value SET COMPRESSION lz4';
    EXECUTE 'ALTER TABLE data_history ALTER COLUMN value SET COMPRESSION lz4';
EXCEPTION WHEN feature_not_supported OR syntax_error THEN
    NULL;
END
$$;
)sql",
    // 5: device credentials (and the account's device generation that a reset raises), the
    // anonymous count of deleted accounts, and the delivery state of each mail for the own SMTP.
    R"sql(
ALTER TABLE accounts ADD COLUMN device_generation BIGINT NOT NULL DEFAULT 0;
CREATE TABLE device_credentials (
    token_hash        TEXT PRIMARY KEY,
    player_id         TEXT NOT NULL REFERENCES accounts(player_id) ON DELETE CASCADE,
    device_generation BIGINT NOT NULL,
    expires_at        BIGINT NOT NULL,
    created           BIGSERIAL
);
CREATE INDEX device_credentials_by_player ON device_credentials(player_id, expires_at);
CREATE TABLE deleted_accounts (
    id    INTEGER PRIMARY KEY CHECK (id = 1),
    count BIGINT NOT NULL
);
ALTER TABLE outbox ADD COLUMN attempts BIGINT NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN next_attempt_at_ms BIGINT NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN sent_at_ms BIGINT NOT NULL DEFAULT 0;
ALTER TABLE outbox ADD COLUMN given_up BOOLEAN NOT NULL DEFAULT false;
ALTER TABLE outbox ADD COLUMN last_error TEXT NOT NULL DEFAULT '';
CREATE INDEX outbox_by_recipient ON outbox(recipient);
)sql",
};
constexpr int kMigrationCount = static_cast<int>(std::size(kMigrations));
// Adding a migration without raising kNewestSchema stops the build here, so the two cannot drift
// apart.
static_assert(kMigrationCount == PostgresStorage::kNewestSchema);

// ---- Statements -----------------------------------------------------------------------------

constexpr const char* kPing = "SELECT count(*) FROM title_data";

// The account queries select the same seven columns in the same order, because FindAccount reads
// them by position. NULL columns come back as empty strings, the form AccountRecord uses for a
// value that is not set.
constexpr const char* kFindAccountByEmail =
    "SELECT player_id, coalesce(email, ''), coalesce(password_hash, ''), coalesce(custom_id_hash, ''), created_at, "
    "credential_generation, device_generation FROM accounts WHERE email = $1";
constexpr const char* kFindAccountByCustomIdHash =
    "SELECT player_id, coalesce(email, ''), coalesce(password_hash, ''), coalesce(custom_id_hash, ''), created_at, "
    "credential_generation, device_generation FROM accounts WHERE custom_id_hash = $1";
constexpr const char* kFindAccountByPlayerId =
    "SELECT player_id, coalesce(email, ''), coalesce(password_hash, ''), coalesce(custom_id_hash, ''), created_at, "
    "credential_generation, device_generation FROM accounts WHERE player_id = $1";
// Empty strings are stored as NULL, since a UNIQUE column takes many NULLs but just one empty
// string: without nullif the second guest account would clash with the first on its empty e-mail.
// Both generations start at their default of 0.
constexpr const char* kInsertAccount =
    "INSERT INTO accounts (player_id, email, password_hash, custom_id_hash, created_at) "
    "VALUES ($1, nullif($2, ''), nullif($3, ''), nullif($4, ''), $5::bigint)";
// Locks the account's row until the transaction ends: a reset on another node waits for it, and it
// waits for a reset under way, so the generation read stays true until the commit.
constexpr const char* kLockCredentialGeneration =
    "SELECT credential_generation FROM accounts WHERE player_id = $1 FOR UPDATE";
// Leaves both generations alone, so sessions and device credentials outlive this change of the
// stored hash.
constexpr const char* kUpdatePasswordHash = "UPDATE accounts SET password_hash = $2 WHERE player_id = $1";
// Raising both generations in the same statement as the new hash means that no other transaction
// can see the new password together with an old generation.
constexpr const char* kResetPasswordHash =
    "UPDATE accounts SET password_hash = $2, credential_generation = credential_generation + 1, "
    "device_generation = device_generation + 1 WHERE player_id = $1";
// Locks the account's row like a reset: a save on any node that locked it first commits before.
constexpr const char* kRaiseCredentialGeneration =
    "UPDATE accounts SET credential_generation = credential_generation + 1 WHERE player_id = $1 RETURNING 1";

// The sweeps of expired rows skip rows another transaction holds: housekeeping never waits, so it
// never joins a deadlock between two nodes' batches.
constexpr const char* kDeleteExpiredSessions =
    "DELETE FROM sessions WHERE token_hash IN (SELECT token_hash FROM sessions WHERE expires_at <= $1::bigint "
    "LIMIT 100 FOR UPDATE SKIP LOCKED)";
constexpr const char* kInsertSession =
    "INSERT INTO sessions (token_hash, player_id, expires_at) VALUES ($1, $2, $3::bigint)";
// Keeps the $2 sessions that expire last; among equal expiry times the later insert wins through
// its serial number. With a limit of 3 and four sessions, the one that expires first is removed.
constexpr const char* kDeleteSurplusSessions =
    "DELETE FROM sessions WHERE player_id = $1 AND token_hash NOT IN "
    "(SELECT token_hash FROM sessions WHERE player_id = $1 ORDER BY expires_at DESC, created DESC LIMIT $2::bigint)";
// A session that expires exactly at $2 is over already, which matches the `<=` of the sweep above:
// a row is either live or due for deletion.
constexpr const char* kFindSessionPlayer =
    "SELECT player_id FROM sessions WHERE token_hash = $1 AND expires_at > $2::bigint";
constexpr const char* kDeleteSession = "DELETE FROM sessions WHERE token_hash = $1";
constexpr const char* kDeleteSessionsOfPlayer = "DELETE FROM sessions WHERE player_id = $1";

constexpr const char* kSelectTitleData = "SELECT key, value FROM title_data";
constexpr const char* kUpsertTitleData =
    "INSERT INTO title_data (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";

constexpr const char* kSelectPlayerData = "SELECT name, updated_at_ms, value FROM player_data WHERE player_id = $1";
// The row it returns also tells whether the account exists; a save's judge reads that from the
// first answer.
constexpr const char* kLockAccount = "SELECT 1 FROM accounts WHERE player_id = $1 FOR UPDATE";

// The save history: the "Data" row about to be replaced is copied in the database itself.
constexpr const char* kSelectDataHistory =
    "SELECT id, saved_at_ms, octet_length(value) FROM data_history WHERE player_id = $1 ORDER BY saved_at_ms, id";
// The player is part of the condition, so a version number that belongs to another player finds
// nothing.
constexpr const char* kSelectDataVersion = "SELECT value FROM data_history WHERE player_id = $1 AND id = $2::bigint";

// A save is pipelined: after the account's row lock (a statement of its own, so the verdict's
// snapshot sees what committed while it waited), the verdict is kept in a transaction-local
// setting that the save's later statements test, so none waits for an answer in C++. The verdict:
// whether the session is live, and whether the entries kept plus the ones written ($5 bytes, names
// and values) stay within $6 bytes.
constexpr const char* kJudgeSave =
    "SELECT set_config('propwash.save', CASE "
    "WHEN NOT EXISTS (SELECT 1 FROM sessions WHERE token_hash = $1 AND player_id = $2 AND expires_at > $3::bigint) "
    "THEN 'expired' "
    "WHEN coalesce((SELECT sum(octet_length(name) + value_bytes) FROM player_data "
    "WHERE player_id = $2 AND name <> ALL ($4::text[])), 0) + $5::bigint > $6::bigint THEN 'too large' "
    "ELSE 'ok' END, true)";
// A restore goes ahead once the account's row is locked, if there is one.
constexpr const char* kJudgeRestore =
    "SELECT set_config('propwash.save', CASE WHEN EXISTS (SELECT 1 FROM accounts WHERE player_id = $1) "
    "THEN 'ok' ELSE 'missing' END, true)";
// These two texts must stay equal to the literals in the verdict statements and in the conditions
// below. Any other verdict, such as 'expired', is answered as NotFound by the save's judge.
constexpr const char* kSaveVerdictOk = "ok";
constexpr const char* kSaveVerdictTooLarge = "too large";
// Must run before the entry is overwritten, as it copies the row still in place. The old row's
// update time becomes the version's save time, and a player without a "Data" entry yet simply adds
// no version.
constexpr const char* kKeepSavedDataVersion =
    "INSERT INTO data_history (player_id, saved_at_ms, value) "
    "SELECT player_id, updated_at_ms, value FROM player_data "
    "WHERE current_setting('propwash.save') = 'ok' AND player_id = $1 AND name = 'Data'";
// With a verdict other than 'ok' the SELECT yields no row, so the statement succeeds and writes
// nothing. That is why a refused save has to be told from the verdict and not from a failed
// statement.
constexpr const char* kUpsertSavedEntry =
    "INSERT INTO player_data (player_id, name, updated_at_ms, value_bytes, value) "
    "SELECT $1, $2, $3::bigint, $4::bigint, $5 WHERE current_setting('propwash.save') = 'ok' "
    "ON CONFLICT (player_id, name) DO UPDATE SET updated_at_ms = excluded.updated_at_ms, "
    "value_bytes = excluded.value_bytes, value = excluded.value";

// Thins the player's history ($1) at $2 in the database by the same rule as HistoryThinning: in
// each period the newest version stays.
const char* ThinSavedHistorySql() {
    // Built once and kept for the life of the process, because statements hold only the pointer to
    // their SQL. A version too old for any tier has a NULL period and goes; in the other periods
    // the row ranked first stays.
    static const std::string sql =
        "DELETE FROM data_history WHERE current_setting('propwash.save') = 'ok' AND id IN ("
        "SELECT id FROM (SELECT id, period, row_number() OVER (PARTITION BY period "
        "ORDER BY saved_at_ms DESC, id DESC) AS place FROM (SELECT id, saved_at_ms, " +
        HistoryThinning::PeriodKeySql("saved_at_ms", "$2::bigint") +
        " AS period FROM data_history WHERE player_id = $1) AS aged) AS ranked WHERE period IS NULL OR place > 1)";
    return sql.c_str();
}

constexpr const char* kDeleteExpiredTickets =
    "DELETE FROM recovery_tickets WHERE token_hash IN (SELECT token_hash FROM recovery_tickets "
    "WHERE expires_at <= $1::bigint LIMIT 100 FOR UPDATE SKIP LOCKED)";
constexpr const char* kInsertTicket =
    "INSERT INTO recovery_tickets (token_hash, player_id, expires_at) VALUES ($1, $2, $3::bigint)";
// Compares the expiry as the ticket sweep does, from the other side: a ticket ending exactly at $2
// no longer counts.
constexpr const char* kFindTicketPlayer =
    "SELECT player_id FROM recovery_tickets WHERE token_hash = $1 AND expires_at > $2::bigint";
constexpr const char* kDeleteTicketsOfPlayer = "DELETE FROM recovery_tickets WHERE player_id = $1";
constexpr const char* kInsertOutbox =
    "INSERT INTO outbox (created_at_ms, recipient, subject, body) VALUES ($1::bigint, $2, $3, $4)";
// ReadOutboxMessage reads these columns by position, as it does those kClaimDueMail returns.
// given_up is cast to an integer because a boolean arrives as the text "t" or "f", which would
// both read as 0.
constexpr const char* kSelectOutbox =
    "SELECT id, created_at_ms, recipient, subject, body, attempts, next_attempt_at_ms, sent_at_ms, given_up::int, "
    "last_error FROM outbox ORDER BY id";
constexpr const char* kDeleteOutbox = "DELETE FROM outbox WHERE id = $1::bigint";

// A bucket's row is made (full) if missing, so that it can be locked like any other.
constexpr const char* kInsertFullBucket =
    "INSERT INTO rate_buckets (key, tokens, updated_at_ms, full_at_ms) "
    "VALUES ($1, $2::double precision, $3::bigint, $3::bigint) ON CONFLICT (key) DO NOTHING";
// Waits for a transaction that holds the bucket, then reads the count it left behind, so two nodes
// cannot spend the same token.
constexpr const char* kLockBucket = "SELECT tokens, updated_at_ms FROM rate_buckets WHERE key = $1 FOR UPDATE";
// The same read without the lock, for HasToken, which changes nothing.
constexpr const char* kSelectBucket = "SELECT tokens, updated_at_ms FROM rate_buckets WHERE key = $1";
constexpr const char* kUpdateBucket =
    "UPDATE rate_buckets SET tokens = $2::double precision, updated_at_ms = $3::bigint, full_at_ms = $4::bigint "
    "WHERE key = $1";
// Skips rows another node holds, so the sweep never waits and never deadlocks.
constexpr const char* kDeleteFullBuckets =
    "DELETE FROM rate_buckets WHERE key IN (SELECT key FROM rate_buckets WHERE full_at_ms <= $1::bigint "
    "ORDER BY full_at_ms LIMIT 100 FOR UPDATE SKIP LOCKED)";

// Locks the account's row like a session being stored, so a reset on another node is ordered with it.
constexpr const char* kLockDeviceGeneration = "SELECT device_generation FROM accounts WHERE player_id = $1 FOR UPDATE";
// Limited to the one player whose account row is locked by then, so unlike the session sweep it
// has no need to skip locked rows.
constexpr const char* kDeleteExpiredDeviceCredentials =
    "DELETE FROM device_credentials WHERE player_id = $1 AND expires_at <= $2::bigint";
constexpr const char* kInsertDeviceCredential =
    "INSERT INTO device_credentials (token_hash, player_id, device_generation, expires_at) "
    "VALUES ($1, $2, $3::bigint, $4::bigint)";
// The same rule as for surplus sessions: the credentials that expire last stay, and the later
// insert wins a tie.
constexpr const char* kDeleteSurplusDeviceCredentials =
    "DELETE FROM device_credentials WHERE player_id = $1 AND token_hash NOT IN "
    "(SELECT token_hash FROM device_credentials WHERE player_id = $1 ORDER BY expires_at DESC, created DESC "
    "LIMIT $2::bigint)";
// The join demands the account's present device generation, so a credential issued at generation 2
// opens nothing once a reset has raised the account to 3, even if its row were still there. The
// columns are those FindAccount reads.
constexpr const char* kFindDeviceCredentialAccount =
    "SELECT a.player_id, coalesce(a.email, ''), coalesce(a.password_hash, ''), coalesce(a.custom_id_hash, ''), "
    "a.created_at, a.credential_generation, a.device_generation FROM device_credentials d "
    "JOIN accounts a ON a.player_id = d.player_id "
    "WHERE d.token_hash = $1 AND d.expires_at > $2::bigint AND d.device_generation = a.device_generation";
constexpr const char* kDeleteDeviceCredential = "DELETE FROM device_credentials WHERE token_hash = $1";
constexpr const char* kDeleteDeviceCredentialsOfPlayer = "DELETE FROM device_credentials WHERE player_id = $1";

// Locks the row (a save under way on another node finishes first); sessions, saves, history,
// tickets and device credentials follow the account by ON DELETE CASCADE.
constexpr const char* kLockAccountEmail = "SELECT coalesce(email, '') FROM accounts WHERE player_id = $1 FOR UPDATE";
constexpr const char* kDeleteAccount = "DELETE FROM accounts WHERE player_id = $1";
constexpr const char* kDeleteOutboxOfRecipient = "DELETE FROM outbox WHERE recipient = $1";
// The table has a single row with id 1: the first deletion creates it with a count of 1, later
// ones add to it. Nothing about the deleted account is written.
constexpr const char* kCountDeletedAccount =
    "INSERT INTO deleted_accounts (id, count) VALUES (1, 1) "
    "ON CONFLICT (id) DO UPDATE SET count = deleted_accounts.count + 1";
// An aggregate returns one row even from an empty table, so no deletion so far reads as 0 and not
// as a missing row.
constexpr const char* kSelectDeletedAccounts = "SELECT coalesce(max(count), 0) FROM deleted_accounts";

// Sent and given-up mails are kept a week for `outbox list`, then swept.
constexpr std::int64_t kDeliveredMailKeptMs = 7LL * 24 * 3600 * 1000;
// A given-up mail has no time of sending, so its week is counted from next_attempt_at_ms.
constexpr const char* kSweepDeliveredMail =
    "DELETE FROM outbox WHERE (sent_at_ms > 0 AND sent_at_ms <= $1::bigint) "
    "OR (given_up AND next_attempt_at_ms <= $1::bigint)";
// Rows another node is claiming are skipped, never waited for.
constexpr const char* kClaimDueMail =
    "UPDATE outbox SET attempts = attempts + 1, next_attempt_at_ms = $2::bigint WHERE id IN "
    "(SELECT id FROM outbox WHERE sent_at_ms = 0 AND NOT given_up AND next_attempt_at_ms <= $1::bigint "
    "ORDER BY id LIMIT $3::bigint FOR UPDATE SKIP LOCKED) "
    "RETURNING id, created_at_ms, recipient, subject, body, attempts, next_attempt_at_ms, sent_at_ms, given_up::int, "
    "last_error";
// The body goes as soon as the mail is sent, so the recovery link in it does not lie in the table
// for the week the row is kept.
constexpr const char* kMarkMailSent = "UPDATE outbox SET sent_at_ms = $2::bigint, body = '', last_error = '' WHERE id = $1::bigint";
// The body is kept while another attempt is to come, which needs it, and emptied when the mail is
// given up.
constexpr const char* kMarkMailFailed =
    "UPDATE outbox SET next_attempt_at_ms = $2::bigint, last_error = $3, given_up = $4::boolean, "
    "body = CASE WHEN $4::boolean THEN '' ELSE body END WHERE id = $1::bigint";

// ---- Helpers --------------------------------------------------------------------------------

std::string Number(std::int64_t value) { return std::to_string(value); }

// Written with all the digits a double needs to come back unchanged.
std::string RealNumber(double value) {
    char text[32];
    // The longest finite output, such as -1.7976931348623157e+308, has 24 characters, so the
    // buffer leaves room for the ending zero.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// For SQL without parameters, where several statements may stand in one string; a failure of any
// of them makes the whole call false.
bool Control(PostgresConnection& db, const char* sql) { return db.Execute(sql).Ok(); }

// Ok means that the statement ran, not that it touched a row: an UPDATE or DELETE that matches
// nothing is Ok too. Callers that care whether a row exists look at the rows themselves.
StorageStatus StatusOf(const PostgresResult& result) {
    if (result.Ok()) return StorageStatus::Ok;
    return result.IsConstraintViolation() ? StorageStatus::Conflict : StorageStatus::Failed;
}

OutboxMessage ReadOutboxMessage(const PostgresResult& rows, int row) {
    OutboxMessage message{rows.Integer(row, 0), rows.Integer(row, 1), rows.Text(row, 2), rows.Text(row, 3),
                          rows.Text(row, 4)};
    message.attempts = rows.Integer(row, 5);
    message.nextAttemptAtUnixMs = rows.Integer(row, 6);
    message.sentAtUnixMs = rows.Integer(row, 7);
    message.givenUp = rows.Integer(row, 8) != 0;
    message.lastError = rows.Text(row, 9);
    return message;
}

// The single text column of at most one row: the text, NotFound or Failed.
StorageResult<std::string> SingleText(const PostgresResult& result) {
    // A failed statement also has zero rows, so it must be ruled out before an empty answer may be
    // read as NotFound.
    if (!result.Ok()) return StorageResult<std::string>::Status(StorageStatus::Failed);
    if (result.Rows() == 0) return StorageResult<std::string>::Status(StorageStatus::NotFound);
    return StorageResult<std::string>::Found(result.Text(0, 0));
}

// Inside a write transaction: Ok while the account exists at `expected` (its row then locked).
StorageStatus LockCredentialGeneration(PostgresConnection& db, const std::string& playerId, std::int64_t expected) {
    PostgresResult found = db.Run(kLockCredentialGeneration, {playerId});
    if (!found.Ok()) return StorageStatus::Failed;
    // A missing account and one whose generation has moved on get the same answer: either way,
    // what the caller checked earlier no longer holds.
    if (found.Rows() == 0) return StorageStatus::NotFound;
    return found.Integer(0, 0) == expected ? StorageStatus::Ok : StorageStatus::NotFound;
}

// nullopt stands for a failed query; an empty list is a valid answer, meaning that the player has
// no history.
std::optional<std::vector<DataVersion>> DataHistoryOf(const PostgresResult& rows) {
    if (!rows.Ok()) return std::nullopt;
    std::vector<DataVersion> versions;
    for (int row = 0; row < rows.Rows(); ++row) {
        versions.push_back(DataVersion{rows.Integer(row, 0), rows.Integer(row, 1), rows.Integer(row, 2)});
    }
    return versions;
}

std::optional<std::vector<DataVersion>> ReadDataHistory(PostgresConnection& db, const std::string& playerId) {
    return DataHistoryOf(db.Run(kSelectDataHistory, {playerId}));
}

// A PostgreSQL array literal of the entries' names, each quoted: {"Data","say \\"hi\\""}.
std::string NamesArray(const std::map<std::string, std::string>& entries) {
    // The entries "Data" and "Jet" give {"Data","Jet"}. No entries give {}, against which `name <>
    // ALL` is true for every stored row, so all of them count as kept.
    std::string text = "{";
    for (const auto& entry : entries) {
        // Only the opening brace is there before the first name, so that one gets no comma.
        if (text.size() > 1) text += ',';
        text += '"';
        for (char c : entry.first) {
            // Inside quotes only the quote and the backslash have a meaning to the array parser;
            // commas and braces pass as they are.
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "}";
}

// Inside a transaction: the bucket locked and refilled to `nowMs`.
std::optional<StoredBucket> LockBucket(PostgresConnection& db, const BucketClaim& claim, std::int64_t nowMs) {
    // Does nothing when the bucket has a row already, so its count is kept; a bucket that was
    // never used starts at its full capacity.
    if (!db.Run(kInsertFullBucket, {claim.key, RealNumber(claim.capacity), Number(nowMs)}).Ok()) return std::nullopt;
    PostgresResult row = db.Run(kLockBucket, {claim.key});
    // Exactly one row is expected after the insert; anything else counts as a failure, so no
    // caller goes on with a bucket it has not locked.
    if (!row.Ok() || row.Rows() != 1) return std::nullopt;
    return StoredBucket{row.Real(0, 0), row.Integer(0, 1)}.RefilledAt(claim, nowMs);
}

// The bucket's row must be locked by LockBucket in the same transaction, or a count written by
// another node in between would be lost. The time at which the bucket will be full is stored
// beside the count for the sweep of full buckets.
bool WriteBucket(PostgresConnection& db, const BucketClaim& claim, const StoredBucket& bucket) {
    return db.Run(kUpdateBucket, {claim.key, RealNumber(bucket.tokens), Number(bucket.updatedAtMs),
                                  Number(bucket.FullAtMs(claim))})
        .Ok();
}

// Runs one migration and its entry in schema_migrations in the same transaction, so a crash or an
// error leaves either both or neither and the next start can try again. Versions count from 1, the
// array from 0: version 5 is kMigrations[4].
bool ApplyMigration(PostgresConnection& db, int version, std::string& error) {
    const bool applied = Control(db, kBegin) && db.Execute(kMigrations[version - 1]).Ok() &&
                         db.Run(kRecordMigration, {Number(version)}).Ok() && Control(db, kCommit);
    if (!applied) {
        error = "schema migration " + Number(version) + " failed";
        // The failure may have left the transaction open and aborted, and the connection would
        // refuse other statements until it ends.
        Control(db, kRollback);
    }
    return applied;
}

// Brings the schema to `target` under the advisory lock; the lock is held only by this session.
bool Migrate(PostgresConnection& db, int target, std::string& error) {
    // Everything below happens after the wait for this lock, so a node that comes second reads the
    // version the first one reached and has nothing left to apply.
    if (!db.Run(kTakeMigrationLock, {kMigrationLockKey}).Ok()) {
        error = "cannot take the schema migration lock";
        return false;
    }
    bool migrated = db.Execute(kCreateMigrationTable).Ok();
    PostgresResult version = db.Execute(kReadSchemaVersion);
    migrated = migrated && version.Ok() && version.Rows() == 1;
    if (!migrated) error = "cannot read the schema version";
    // 0 is only a placeholder after a failure; the loop below does not run then.
    int current = migrated ? static_cast<int>(version.Integer(0, 0)) : 0;
    // Refuses a database that a newer server has migrated, because the statements here were not
    // written for its tables.
    if (migrated && current > kMigrationCount) {
        error = "the database holds schema " + Number(current) + ", newer than this server knows (" +
                Number(kMigrationCount) + ")";
        migrated = false;
    }
    // From schema 3 with a target of 5 this applies 4 and then 5. If 4 fails the loop ends and the
    // schema stays at 3; if 4 succeeds and 5 fails it stays at 4. A target below the present
    // version changes nothing, as there is no way down.
    for (int next = current + 1; migrated && next <= target; ++next) {
        migrated = ApplyMigration(db, next, error);
        if (migrated) Log::Info("applied schema migration " + Number(next));
    }
    // Reached on failure as well as success. The writer connection lives on after this, and with
    // it an unreleased lock would keep other nodes waiting.
    db.Run(kReleaseMigrationLock, {kMigrationLockKey});
    return migrated;
}

}  // namespace

// Opens the writer connection and migrates on it before a storage object exists, so a caller gets
// either a storage with its schema in place or nullptr with `error` filled. A `schemaVersion`
// above the known count is cut down to it. Pooled connections are opened later, when a read needs
// one, from the same URI and password.
std::unique_ptr<PostgresStorage> PostgresStorage::Open(const std::string& uri, std::string& error,
                                                       int schemaVersion, const std::string& password) {
    std::unique_ptr<PostgresConnection> writer = PostgresConnection::Open(uri, error, password);
    if (!writer) return nullptr;
    if (!Migrate(*writer, std::min(schemaVersion, kMigrationCount), error)) return nullptr;
    return std::unique_ptr<PostgresStorage>(new PostgresStorage(uri, password, std::move(writer)));
}

// The group commit calls back into CommitGuarded, on the thread of whichever caller has the turn
// to commit.
PostgresStorage::PostgresStorage(std::string uri, std::string password, std::unique_ptr<PostgresConnection> writer)
    : _uri(std::move(uri)),
      _password(std::move(password)),
      _writer(std::move(writer)),
      _writes([this](std::vector<PendingWrite>& batch) { CommitGuarded(batch); }, kMaxWriteRuns) {}

// Reads a table of the schema through the pool, so true means that a pooled connection works and
// the migrated tables answer. It says nothing about the writer connection.
bool PostgresStorage::Ping() {
    bool answered = false;
    WithReader([&](PostgresConnection& db) { answered = db.Run(kPing, {}).Ok(); });
    return answered;
}

StorageResult<AccountRecord> PostgresStorage::FindAccountByEmail(const std::string& email) {
    return FindAccount(kFindAccountByEmail, {email});
}

StorageResult<AccountRecord> PostgresStorage::FindAccountByCustomIdHash(const std::string& customIdHash) {
    return FindAccount(kFindAccountByCustomIdHash, {customIdHash});
}

StorageResult<AccountRecord> PostgresStorage::FindAccountByPlayerId(const std::string& playerId) {
    return FindAccount(kFindAccountByPlayerId, {playerId});
}

// Shared by the account lookups, whose SQL must select the seven columns in the order read here.
// The result starts as Failed and stays so when no connection can be had or the query fails;
// NotFound is given only after a query that ran and returned no row.
StorageResult<AccountRecord> PostgresStorage::FindAccount(const char* sql, const std::vector<std::string>& parameters) {
    auto result = StorageResult<AccountRecord>::Status(StorageStatus::Failed);
    WithReader([&](PostgresConnection& db) {
        PostgresResult row = db.Run(sql, parameters);
        if (!row.Ok()) return;
        if (row.Rows() == 0) {
            result = StorageResult<AccountRecord>::Status(StorageStatus::NotFound);
            return;
        }
        AccountRecord account;
        account.playerId = row.Text(0, 0);
        account.email = row.Text(0, 1);
        account.passwordHash = row.Text(0, 2);
        account.customIdHash = row.Text(0, 3);
        account.createdAtUnix = row.Integer(0, 4);
        account.credentialGeneration = row.Integer(0, 5);
        account.deviceGeneration = row.Integer(0, 6);
        result = StorageResult<AccountRecord>::Found(std::move(account));
    });
    return result;
}

// Leaves it to the UNIQUE columns to refuse a taken e-mail, custom identifier or player id, which
// comes back as Conflict. Checking first would leave a gap between two nodes. The record's
// generations are not stored; a new row starts at 0.
StorageStatus PostgresStorage::CreateAccount(const AccountRecord& account) {
    return InTransaction([&](PostgresConnection& db) {
        return StatusOf(db.Run(kInsertAccount, {account.playerId, account.email, account.passwordHash,
                                                account.customIdHash, Number(account.createdAtUnix)}));
    });
}

// Replaces the hash only while the account is still at the generation the caller read. If a reset
// committed in between, the answer is NotFound and the newer password stays.
StorageStatus PostgresStorage::UpdatePasswordHash(const std::string& playerId, std::int64_t credentialGeneration,
                                                  const std::string& passwordHash) {
    return InTransaction([&](PostgresConnection& db) {
        StorageStatus current = LockCredentialGeneration(db, playerId, credentialGeneration);
        if (current != StorageStatus::Ok) return current;
        return StatusOf(db.Run(kUpdatePasswordHash, {playerId, passwordHash}));
    }, playerId);
}

// Locks the account at the expected generation, sweeps expired sessions, adds the new one and
// trims the player's sessions to the limit. The lock comes first so that a reset can neither slip
// in before the insert nor miss the session afterwards. An answer other than Ok undoes all of it,
// the sweep included.
StorageStatus PostgresStorage::CreateSession(const std::string& tokenHash, const std::string& playerId,
                                             std::int64_t credentialGeneration, std::int64_t expiresAtUnix,
                                             std::int64_t nowUnix, std::size_t maxSessionsPerPlayer) {
    return InTransaction([&](PostgresConnection& db) {
        StorageStatus current = LockCredentialGeneration(db, playerId, credentialGeneration);
        if (current != StorageStatus::Ok) return current;
        // Removes at most 100 rows of any player, so one login never pays for a large backlog.
        if (!db.Run(kDeleteExpiredSessions, {Number(nowUnix)}).Ok()) return StorageStatus::Failed;
        StorageStatus inserted = StatusOf(db.Run(kInsertSession, {tokenHash, playerId, Number(expiresAtUnix)}));
        if (inserted != StorageStatus::Ok) return inserted;
        // Runs after the insert so that the new session is counted: the player ends with at most
        // the allowed number.
        return StatusOf(
            db.Run(kDeleteSurplusSessions, {playerId, Number(static_cast<std::int64_t>(maxSessionsPerPlayer))}));
    }, playerId);
}

StorageResult<std::string> PostgresStorage::FindSessionPlayer(const std::string& tokenHash, std::int64_t nowUnix) {
    auto result = StorageResult<std::string>::Status(StorageStatus::Failed);
    WithReader([&](PostgresConnection& db) { result = SingleText(db.Run(kFindSessionPlayer, {tokenHash, Number(nowUnix)})); });
    return result;
}

// An unknown token is Ok as well, so ending a session twice does no harm.
StorageStatus PostgresStorage::DeleteSession(const std::string& tokenHash) {
    return InTransaction([&](PostgresConnection& db) { return StatusOf(db.Run(kDeleteSession, {tokenHash})); });
}

StorageResult<std::map<std::string, std::string>> PostgresStorage::GetTitleData() {
    using Result = StorageResult<std::map<std::string, std::string>>;
    auto result = Result::Status(StorageStatus::Failed);
    WithReader([&](PostgresConnection& db) {
        PostgresResult rows = db.Run(kSelectTitleData, {});
        if (!rows.Ok()) return;
        std::map<std::string, std::string> data;
        // Keys are unique in the table, so no assignment replaces an earlier one.
        for (int row = 0; row < rows.Rows(); ++row) data[rows.Text(row, 0)] = rows.Text(row, 1);
        result = Result::Found(std::move(data));
    });
    return result;
}

StorageStatus PostgresStorage::SetTitleData(const std::string& key, const std::string& value) {
    return InTransaction([&](PostgresConnection& db) { return StatusOf(db.Run(kUpsertTitleData, {key, value})); });
}

// An unknown player and one without entries both give Found with an empty map; a caller that must
// tell them apart has to look up the account.
StorageResult<std::map<std::string, StoredDataEntry>> PostgresStorage::GetPlayerData(const std::string& playerId) {
    using Result = StorageResult<std::map<std::string, StoredDataEntry>>;
    auto result = Result::Status(StorageStatus::Failed);
    WithReader([&](PostgresConnection& db) {
        PostgresResult rows = db.Run(kSelectPlayerData, {playerId});
        if (!rows.Ok()) return;
        std::map<std::string, StoredDataEntry> data;
        for (int row = 0; row < rows.Rows(); ++row) {
            // The value is column 2 and the time column 1, the reverse of the order in which the
            // entry takes them.
            data[rows.Text(row, 0)] = StoredDataEntry{rows.Text(row, 2), rows.Integer(row, 1)};
        }
        result = Result::Found(std::move(data));
    });
    return result;
}

// Builds the save as a fixed list of statements that can be sent without waiting for answers: lock
// the account, judge the save, keep and thin the history if "Data" is written, then write each
// entry. The SQL itself enforces the verdict, and the judge translates the answers into a status
// afterwards. A session that is not live or an account that is gone gives NotFound, too many bytes
// TooLarge; in both cases nothing is written.
StorageStatus PostgresStorage::UpdatePlayerData(const std::string& sessionTokenHash, const std::string& playerId,
                                                const std::map<std::string, std::string>& entries,
                                                std::int64_t updatedAtUnixMs, std::size_t maxTotalBytes) {
    // The account's row lock makes racing updates of one player (from any node) take turns, so two
    // of them cannot together pass the size limit, and orders this save against a restore.
    std::size_t writtenBytes = 0;
    // Counts names and values, as the verdict does for the entries that stay. With 300 bytes in
    // other entries, a "Data" value of 600 adds 4 + 600, so the total is 904; the old "Data" entry
    // is left out because it is replaced.
    for (const auto& [name, value] : entries) writtenBytes += name.size() + value.size();
    PostgresWrite save;
    // The judge below finds the lock's answer at index 0 and the verdict's at index 1, so these
    // two must stay first and in this order.
    save.statements.push_back({kLockAccount, {playerId}});
    // Sessions expire in seconds, hence the division. The limit is capped because a size_t can
    // exceed what bigint holds. The verdict's setting lasts until the transaction ends and not
    // just for this write, so each save of a batch must set its own before the statements that
    // test it.
    save.statements.push_back({kJudgeSave,
                               {sessionTokenHash, playerId, Number(updatedAtUnixMs / 1000), NamesArray(entries),
                                Number(static_cast<std::int64_t>(writtenBytes)),
                                Number(static_cast<std::int64_t>(std::min<std::size_t>(maxTotalBytes, INT64_MAX)))}});
    const bool savesData = entries.count("Data") != 0;
    if (savesData) {
        // The order matters: the old value is copied before the upsert below replaces it, and the
        // thinning comes after the copy so that it counts the version just added.
        save.statements.push_back({kKeepSavedDataVersion, {playerId}});
        save.statements.push_back({ThinSavedHistorySql(), {playerId, Number(updatedAtUnixMs)}});
    }
    for (const auto& [name, value] : entries) {
        // value_bytes holds the size of the value alone; the verdict adds the name's length
        // itself.
        save.statements.push_back({kUpsertSavedEntry,
                                   {playerId, name, Number(updatedAtUnixMs),
                                    Number(static_cast<std::int64_t>(value.size())), value}});
    }
    // Called once all answers are in, also when a statement failed, so it checks every answer
    // before it reads a row.
    save.judge = [](const std::vector<PostgresResult>& answers) {
        const PostgresResult& account = answers[0];
        const PostgresResult& verdict = answers[1];
        for (const PostgresResult& answer : answers) {
            // The first failed answer decides, since those after it were merely skipped by the
            // server. A constraint violation here means that the account the entry refers to does
            // not exist.
            if (!answer.Ok()) return answer.IsConstraintViolation() ? StorageStatus::NotFound : StorageStatus::Failed;
        }
        if (account.Rows() == 0) return StorageStatus::NotFound;
        if (verdict.Rows() != 1) return StorageStatus::Failed;
        const std::string judged = verdict.Text(0, 0);
        if (judged == kSaveVerdictOk) return StorageStatus::Ok;
        // What is left besides 'too large' is the verdict that the session is not live.
        return judged == kSaveVerdictTooLarge ? StorageStatus::TooLarge : StorageStatus::NotFound;
    };
    // The player id as lock key lets the batch take its account locks in a common order.
    return InTransaction(save, playerId);
}

StorageResult<std::vector<DataVersion>> PostgresStorage::ListDataHistory(const std::string& playerId) {
    using Result = StorageResult<std::vector<DataVersion>>;
    auto result = Result::Status(StorageStatus::Failed);
    WithReader([&](PostgresConnection& db) {
        std::optional<std::vector<DataVersion>> versions = ReadDataHistory(db, playerId);
        if (versions) result = Result::Found(std::move(*versions));
    });
    return result;
}

// An unknown version, or one that thinning has dropped since it was listed, is NotFound.
StorageResult<std::string> PostgresStorage::GetDataVersion(const std::string& playerId, std::int64_t versionId) {
    auto result = StorageResult<std::string>::Status(StorageStatus::Failed);
    WithReader([&](PostgresConnection& db) { result = SingleText(db.Run(kSelectDataVersion, {playerId, Number(versionId)})); });
    return result;
}

// Makes `value` the player's "Data" entry again, with the entry it replaces kept in the history,
// so a restore can itself be undone. No session is asked for and no size limit applies. Device
// credentials go on working, as the device generation is not raised.
StorageStatus PostgresStorage::RestoreData(const std::string& playerId, const std::string& value,
                                           std::int64_t restoredAtUnixMs) {
    // Raising the generation locks the account's row, as a save's lock does, and ends the sessions
    // checked before it; the rest keeps and thins the history like a save.
    PostgresWrite restore;
    // The raise must come first, as it takes the account's lock and its answer tells whether the
    // account exists. For a missing account the verdict is 'missing', so the history and entry
    // statements write nothing and the foreign key is never put to the test.
    restore.statements = {
        {kRaiseCredentialGeneration, {playerId}},
        {kJudgeRestore, {playerId}},
        {kDeleteSessionsOfPlayer, {playerId}},
        {kKeepSavedDataVersion, {playerId}},
        {ThinSavedHistorySql(), {playerId, Number(restoredAtUnixMs)}},
        {kUpsertSavedEntry,
         {playerId, "Data", Number(restoredAtUnixMs), Number(static_cast<std::int64_t>(value.size())), value}},
    };
    // Any failed statement is Failed here, a constraint violation too: with the account's row
    // locked, a missing account shows as an empty first answer instead.
    restore.judge = [](const std::vector<PostgresResult>& answers) {
        for (const PostgresResult& answer : answers) {
            if (!answer.Ok()) return StorageStatus::Failed;
        }
        return answers[0].Rows() == 0 ? StorageStatus::NotFound : StorageStatus::Ok;
    };
    return InTransaction(restore, playerId);
}

// Stores the ticket and its mail in one transaction, so there is never a mail whose link has no
// ticket, nor a ticket nobody is told about. A ticket for an account that does not exist breaks
// the foreign key and comes back as Conflict.
StorageStatus PostgresStorage::QueueRecoveryMail(const RecoveryTicket& ticket, const OutboxMessage& message) {
    return InTransaction([&](PostgresConnection& db) {
        if (!db.Run(kDeleteExpiredTickets, {Number(message.createdAtUnixMs / 1000)}).Ok()) return StorageStatus::Failed;
        StorageStatus status =
            StatusOf(db.Run(kInsertTicket, {ticket.tokenHash, ticket.playerId, Number(ticket.expiresAtUnix)}));
        if (status != StorageStatus::Ok) return status;
        return StatusOf(db.Run(kInsertOutbox, {Number(message.createdAtUnixMs), message.recipient, message.subject,
                                               message.body}));
    });
}

// Tells whether the ticket would still be accepted, without using it up or locking anything:
// RedeemRecoveryTicket checks it again.
StorageStatus PostgresStorage::CheckRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix) {
    StorageStatus status = StorageStatus::Failed;
    WithReader([&](PostgresConnection& db) {
        status = SingleText(db.Run(kFindTicketPlayer, {tokenHash, Number(nowUnix)})).status;
    });
    return status;
}

// Exchanges a ticket for a new password. The player is known only once the ticket is found, so
// this write has no lock key to be sorted by. In one transaction the hash is replaced, both
// generations rise, and the player's sessions, tickets and device credentials go. An unknown or
// expired ticket is NotFound and changes nothing.
StorageStatus PostgresStorage::RedeemRecoveryTicket(const std::string& tokenHash, std::int64_t nowUnix,
                                                    const std::string& newPasswordHash) {
    return InTransaction([&](PostgresConnection& db) {
        StorageResult<std::string> player = SingleText(db.Run(kFindTicketPlayer, {tokenHash, Number(nowUnix)}));
        if (!player.ok()) return player.status;
        const std::string& playerId = *player.value;
        // The update locks the account's row: a session being stored on another node either
        // committed before (and is deleted below) or waits and then sees the new generation.
        if (!db.Run(kResetPasswordHash, {playerId, newPasswordHash}).Ok()) return StorageStatus::Failed;
        // Must follow the update: with the account's row locked, no further session can be stored
        // at the old generation after this delete.
        if (!db.Run(kDeleteSessionsOfPlayer, {playerId}).Ok()) return StorageStatus::Failed;
        // Deleting the tickets also settles a second redemption of this ticket racing on another
        // node: it waits on the ticket's row and then finds nothing to delete.
        PostgresResult tickets = db.Run(kDeleteTicketsOfPlayer, {playerId});
        if (!tickets.Ok()) return StorageStatus::Failed;
        // The raised device generation has shut these out already; deleting them keeps dead rows
        // from staying behind.
        if (!db.Run(kDeleteDeviceCredentialsOfPlayer, {playerId}).Ok()) return StorageStatus::Failed;
        return StorageStatus::Ok;
    });
}

// Lists sent and given-up mails too, as long as the sweep has left them, but their bodies are
// empty by then.
StorageResult<std::vector<OutboxMessage>> PostgresStorage::ListOutbox() {
    using Result = StorageResult<std::vector<OutboxMessage>>;
    auto result = Result::Status(StorageStatus::Failed);
    WithReader([&](PostgresConnection& db) {
        PostgresResult rows = db.Run(kSelectOutbox, {});
        if (!rows.Ok()) return;
        std::vector<OutboxMessage> messages;
        for (int row = 0; row < rows.Rows(); ++row) messages.push_back(ReadOutboxMessage(rows, row));
        result = Result::Found(std::move(messages));
    });
    return result;
}

StorageStatus PostgresStorage::DeleteOutboxMessage(std::int64_t id) {
    return InTransaction([&](PostgresConnection& db) { return StatusOf(db.Run(kDeleteOutbox, {Number(id)})); });
}

// Takes one token from every bucket or from none. The first loop locks and checks them all, and
// only then does the second write. With buckets at 3 and 0.4 tokens the second refuses, so the
// answer is NotFound, the transaction rolls back and the first still holds 3.
StorageStatus PostgresStorage::TakeTokens(const std::vector<BucketClaim>& claims, std::int64_t nowMs) {
    // Locked in key order: two nodes taking the same buckets queue instead of deadlocking.
    std::vector<const BucketClaim*> ordered;
    for (const BucketClaim& claim : claims) ordered.push_back(&claim);
    std::sort(ordered.begin(), ordered.end(), [](const BucketClaim* a, const BucketClaim* b) { return a->key < b->key; });
    // Runs outside the group commit, so the locks on the buckets are held for this short
    // transaction and not for a whole batch of other writes.
    return InOwnTransaction([&](PostgresConnection& db) {
        std::vector<StoredBucket> buckets;
        for (const BucketClaim* claim : ordered) {
            std::optional<StoredBucket> bucket = LockBucket(db, *claim, nowMs);
            if (!bucket) return StorageStatus::Failed;
            // Refilling is gradual, so a bucket can hold part of a token; only a whole one can be
            // spent.
            if (bucket->tokens < 1.0) return StorageStatus::NotFound;
            buckets.push_back(*bucket);
        }
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            // Every bucket passed the check for at least 1.0 and is locked, so the count cannot
            // fall below zero.
            buckets[i].tokens -= 1.0;
            if (!WriteBucket(db, *ordered[i], buckets[i])) return StorageStatus::Failed;
        }
        // A missing row stands for a full bucket, so deleting full ones changes no limit and keeps
        // the table small. It goes at most 100 rows at a time; if it fails, the tokens taken above
        // are rolled back as well.
        return db.Run(kDeleteFullBuckets, {Number(nowMs)}).Ok() ? StorageStatus::Ok : StorageStatus::Failed;
    });
}

// Gives back a token taken earlier. A bucket whose row was swept meanwhile is created full and
// stays full.
StorageStatus PostgresStorage::ReturnToken(const BucketClaim& claim, std::int64_t nowMs) {
    return InOwnTransaction([&](PostgresConnection& db) {
        std::optional<StoredBucket> bucket = LockBucket(db, claim, nowMs);
        if (!bucket) return StorageStatus::Failed;
        // The cap matters when the bucket has refilled since: at a capacity of 5, a count of 4.6
        // becomes 5 and not 5.6.
        bucket->tokens = std::min(claim.capacity, bucket->tokens + 1.0);
        return WriteBucket(db, claim, *bucket) ? StorageStatus::Ok : StorageStatus::Failed;
    });
}

// Looks without taking or locking, so a token seen here may be gone when TakeTokens asks for it:
// TakeTokens has the final say. The refill is worked out in memory and not written back.
StorageStatus PostgresStorage::HasToken(const BucketClaim& claim, std::int64_t nowMs) {
    StorageStatus status = StorageStatus::Failed;
    WithReader([&](PostgresConnection& db) {
        PostgresResult row = db.Run(kSelectBucket, {claim.key});
        if (!row.Ok()) return;
        StoredBucket bucket = row.Rows() == 0 ? StoredBucket::Full(claim, nowMs)
                                              : StoredBucket{row.Real(0, 0), row.Integer(0, 1)}.RefilledAt(claim, nowMs);
        status = bucket.tokens >= 1.0 ? StorageStatus::Ok : StorageStatus::NotFound;
    });
    return status;
}

// Works like CreateSession, but against the device generation: lock and compare, remove the
// player's expired credentials, add the new one, trim to the limit. The credential is stored with
// the generation just checked, which is what later lookups compare with the account's.
StorageStatus PostgresStorage::CreateDeviceCredential(const std::string& tokenHash, const std::string& playerId,
                                                      std::int64_t deviceGeneration, std::int64_t expiresAtUnix,
                                                      std::int64_t nowUnix, std::size_t maxPerPlayer) {
    return InTransaction([&](PostgresConnection& db) {
        PostgresResult found = db.Run(kLockDeviceGeneration, {playerId});
        if (!found.Ok()) return StorageStatus::Failed;
        // A reset since the caller read the account makes the numbers differ, and no credential is
        // stored.
        if (found.Rows() == 0 || found.Integer(0, 0) != deviceGeneration) return StorageStatus::NotFound;
        if (!db.Run(kDeleteExpiredDeviceCredentials, {playerId, Number(nowUnix)}).Ok()) return StorageStatus::Failed;
        StorageStatus inserted = StatusOf(
            db.Run(kInsertDeviceCredential, {tokenHash, playerId, Number(deviceGeneration), Number(expiresAtUnix)}));
        if (inserted != StorageStatus::Ok) return inserted;
        return StatusOf(db.Run(kDeleteSurplusDeviceCredentials,
                               {playerId, Number(static_cast<std::int64_t>(maxPerPlayer))}));
    }, playerId);
}

// Expired credentials, those from before a reset and unknown ones all give NotFound; the query's
// conditions do the checking.
StorageResult<AccountRecord> PostgresStorage::FindDeviceCredentialAccount(const std::string& tokenHash,
                                                                          std::int64_t nowUnix) {
    return FindAccount(kFindDeviceCredentialAccount, {tokenHash, Number(nowUnix)});
}

StorageStatus PostgresStorage::DeleteDeviceCredential(const std::string& tokenHash) {
    return InTransaction([&](PostgresConnection& db) { return StatusOf(db.Run(kDeleteDeviceCredential, {tokenHash})); });
}

// Removes the account, the mails addressed to it and, by cascade, all that refers to it, and adds
// one to the count of deleted accounts, all in one transaction. A second call finds no account and
// answers NotFound, so the count rises once per account.
StorageStatus PostgresStorage::DeleteAccount(const std::string& playerId) {
    return InTransaction([&](PostgresConnection& db) {
        // The address has to be read before the row goes, since the outbox refers to no account
        // and its mails can be found by recipient only.
        StorageResult<std::string> email = SingleText(db.Run(kLockAccountEmail, {playerId}));
        if (!email.ok()) return email.status;
        // Guests have no e-mail and thus no mail to remove.
        if (!email.value->empty() && !db.Run(kDeleteOutboxOfRecipient, {*email.value}).Ok()) {
            return StorageStatus::Failed;
        }
        if (!db.Run(kDeleteAccount, {playerId}).Ok()) return StorageStatus::Failed;
        return StatusOf(db.Run(kCountDeletedAccount, {}));
    }, playerId);
}

StorageResult<std::int64_t> PostgresStorage::CountDeletedAccounts() {
    auto result = StorageResult<std::int64_t>::Status(StorageStatus::Failed);
    WithReader([&](PostgresConnection& db) {
        PostgresResult row = db.Run(kSelectDeletedAccounts, {});
        if (row.Ok() && row.Rows() == 1) result = StorageResult<std::int64_t>::Found(row.Integer(0, 0));
    });
    return result;
}

// Hands out due mails so that each goes to one node at a time. Claiming counts the attempt and
// moves the next one to `claimedUntilMs`; the transaction commits before the mails are returned,
// so no lock is held while they are being sent. If the sender stops without reporting back, the
// mail falls due again at that time.
StorageResult<std::vector<OutboxMessage>> PostgresStorage::ClaimDueMail(std::int64_t nowMs,
                                                                         std::int64_t claimedUntilMs,
                                                                         std::size_t limit) {
    using Result = StorageResult<std::vector<OutboxMessage>>;
    std::vector<OutboxMessage> claimed;
    StorageStatus status = InOwnTransaction([&](PostgresConnection& db) {
        claimed.clear();
        // A week is 604,800,000 ms: mails sent at or before now minus that are deleted.
        if (!db.Run(kSweepDeliveredMail, {Number(nowMs - kDeliveredMailKeptMs)}).Ok()) return StorageStatus::Failed;
        PostgresResult rows =
            db.Run(kClaimDueMail, {Number(nowMs), Number(claimedUntilMs), Number(static_cast<std::int64_t>(limit))});
        if (!rows.Ok()) return StorageStatus::Failed;
        for (int row = 0; row < rows.Rows(); ++row) claimed.push_back(ReadOutboxMessage(rows, row));
        return StorageStatus::Ok;
    });
    // `claimed` is filled before the commit, so after a failed commit it holds mails that are not
    // claimed and must not be handed out.
    if (status != StorageStatus::Ok) return Result::Status(status);
    // RETURNING promises no order, so the oldest mail is put first here.
    std::sort(claimed.begin(), claimed.end(), [](const OutboxMessage& a, const OutboxMessage& b) { return a.id < b.id; });
    return Result::Found(std::move(claimed));
}

// The time also serves as the mark of being sent, so `sentAtMs` must be above 0: a row with 0
// still counts as waiting. An id that no longer exists is Ok.
StorageStatus PostgresStorage::MarkMailSent(std::int64_t id, std::int64_t sentAtMs) {
    return InTransaction([&](PostgresConnection& db) {
        return StatusOf(db.Run(kMarkMailSent, {Number(id), Number(sentAtMs)}));
    });
}

// The attempt was counted when the mail was claimed, so it is not counted again here. With
// `giveUp` set the mail is not claimed any more, and `nextAttemptAtMs` becomes the start of the
// week it is kept.
StorageStatus PostgresStorage::MarkMailFailed(std::int64_t id, std::int64_t nextAttemptAtMs, const std::string& error,
                                              bool giveUp) {
    return InTransaction([&](PostgresConnection& db) {
        return StatusOf(db.Run(kMarkMailFailed, {Number(id), Number(nextAttemptAtMs), error, giveUp ? "true" : "false"}));
    });
}

// Runs `work` in a transaction of its own on a pooled connection, for writes that should not wait
// for a batch. It commits on Ok and rolls back on anything else. The status stays Failed when no
// connection can be had or BEGIN fails. Unlike a group commit, it does not run the work again
// after a deadlock.
StorageStatus PostgresStorage::InOwnTransaction(const WriteWork& work) {
    StorageStatus status = StorageStatus::Failed;
    WithReader([&](PostgresConnection& db) {
        if (!Control(db, kBegin)) return;
        status = work(db);
        // Even an Ok from the work is not trusted: if a statement failed unnoticed, COMMIT would
        // report success and yet roll back.
        if (status == StorageStatus::Ok && !(db.InsideHealthyTransaction() && Control(db, kCommit))) {
            status = StorageStatus::Failed;
        }
        if (status != StorageStatus::Ok) Control(db, kRollback);
    });
    return status;
}

// Wraps a closure as a write for the group commit. It may run on another caller's thread, while
// this one waits, and more than once after a deadlock, so it must leave nothing behind outside the
// database that a second run would spoil. The write lives on this stack, which is enough because
// Run returns only after it has been settled.
StorageStatus PostgresStorage::InTransaction(const WriteWork& work, const std::string& lockKey) {
    PostgresWrite write;
    write.work = work;
    return _writes.Run(write, lockKey);
}

// The same for a write given as statements and a judge, which can share a pipeline with its
// neighbours.
StorageStatus PostgresStorage::InTransaction(const PostgresWrite& write, const std::string& lockKey) {
    return _writes.Run(write, lockKey);
}

// Keeps the group commit's demand that a committer must not throw: an exception there would leave
// the other callers of the batch waiting for an answer that never comes. Whatever was thrown, the
// connection is taken out of the pipeline, the transaction rolled back and every write failed.
void PostgresStorage::CommitGuarded(std::vector<PendingWrite>& batch) {
    try {
        CommitTogether(batch);
    } catch (...) {
        _writer->ExitPipeline();  // a throw may come in the middle of a pipeline
        Control(*_writer, kRollback);
        for (PendingWrite& lost : batch) {
            *lost.status = StorageStatus::Failed;
            // Clears marks that were set before the throw, so none of these writes is run again.
            lost.runAgain = false;
        }
    }
}

// Commits a batch in one transaction: checks the connection, orders the writes by lock key, runs
// them singly or in pipelines, commits, and only then gives out the results. A write that fails by
// itself is undone to its savepoint and the others go on; a broken connection or transaction fails
// them all.
void PostgresStorage::CommitTogether(std::vector<PendingWrite>& batch) {
    PostgresConnection& db = *_writer;
    // Every early return below leaves these values as the answer. A write that is here for a
    // second run still carries its mark from the first, so that has to be cleared as well.
    for (PendingWrite& write : batch) {
        *write.status = StorageStatus::Failed;
        write.runAgain = false;
    }
    // Reconnecting is tried only here, before anything is sent. Once the transaction is under way
    // a lost connection fails the batch.
    if (!db.StillConnected() && !db.Reconnect()) return;
    // Batches on different nodes then lock shared accounts in the same order and wait for each
    // other instead of deadlocking. The stable sort keeps the writes of one player in the order
    // they arrived; those without a key come first.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const PendingWrite& a, const PendingWrite& b) { return a.lockKey < b.lockKey; });
    // Outcomes are kept by position in the sorted batch, so the order must not change from here
    // on.
    BatchRun run(batch.size());
    // Each step returns the index of the next write to run. For two closures followed by three
    // saves, RunAlone takes 0 and 1, then RunPipelined takes 2 to 4 in one go and sends the COMMIT
    // with them.
    for (std::size_t next = 0; run.intact && next < batch.size();) {
        next = batch[next].work->Pipelined() ? RunPipelined(db, batch, next, run) : RunAlone(db, batch, next, run);
    }
    // COMMIT of an aborted transaction answers success but rolls back, so look before committing.
    if (run.intact && !run.committed) run.committed = db.InsideHealthyTransaction() && Control(db, kCommit);
    if (!run.committed) {
        // Nothing of the batch is known to be durable, so every write of it fails.
        Control(db, kRollback);
        return;
    }
    // Outcomes leave the run only now that the commit is confirmed; an Ok given earlier could
    // still have been rolled back.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        *batch[i].status = run.outcomes[i];
        // The write that lost a deadlock was undone to its savepoint while the rest committed, so
        // the group commit can run it again in a later transaction.
        batch[i].runAgain = run.deadlocked[i];
    }
}

// Runs one closure in its own savepoint and returns the next index. The first write of the batch
// also opens the transaction, in the same round trip. If the savepoint cannot be opened the run is
// no longer intact, which ends the caller's loop, so the unchanged index is not tried again.
std::size_t PostgresStorage::RunAlone(PostgresConnection& db, std::vector<PendingWrite>& batch, std::size_t index,
                                      BatchRun& run) {
    if (!Control(db, run.open ? kOpenWrite : kBeginWithSavepoint)) {
        run.intact = false;
        return index;
    }
    run.open = true;
    // Drops a mark left by an earlier write, which would otherwise be blamed on this one.
    db.TakeDeadlock();
    StorageStatus status = batch[index].work->work(db);
    // A statement that failed has aborted the transaction up to the savepoint; whatever the work
    // answered, it did not happen.
    if (!db.InsideHealthyTransaction() && status == StorageStatus::Ok) status = StorageStatus::Failed;
    // Only a failure caused by a deadlock is worth another run; a conflict or a missing row would
    // come out the same.
    run.deadlocked[index] = status == StorageStatus::Failed && db.TakeDeadlock();
    // Any status but Ok undoes the write, even when no statement failed: a closure that deletes
    // rows and then answers NotFound leaves no trace. If this statement fails, the state of the
    // transaction is unknown and the batch is given up.
    run.intact = Control(db, status == StorageStatus::Ok ? kKeepWrite : kUndoWrite);
    run.outcomes[index] = status;
    return index + 1;
}

// Sends the unbroken row of pipelined writes that starts at `first` without waiting in between,
// then reads the answers in the same order. It returns the index to go on from: the end of the
// row, or the write after the first one that failed.
std::size_t PostgresStorage::RunPipelined(PostgresConnection& db, std::vector<PendingWrite>& batch,
                                          std::size_t first, BatchRun& run) {
    std::size_t end = first;
    while (end < batch.size() && batch[end].work->Pipelined()) ++end;
    // When no closure follows, the COMMIT can travel in the same pipeline and save a round trip.
    const bool commits = end == batch.size();
    for (std::size_t i = first; i < end; ++i) {
        for (const PostgresStatement& statement : batch[i].work->statements) {
            // Preparing waits for an answer, so it has to be done before the pipeline starts. Each
            // text is prepared once per connection, so later batches find it ready.
            if (!statement.parameters.empty() && !db.Prepare(statement.sql)) run.intact = false;
        }
    }
    // A failed preparation inside the open transaction has aborted it, and nothing sent now would
    // run.
    if (run.open && !db.InsideHealthyTransaction()) run.intact = false;
    if (!run.intact || !db.EnterPipeline()) {
        run.intact = false;
        db.ExitPipeline();
        return first;
    }
    // Everything goes out before the first answer is read: one round trip for the lot.
    bool sent = run.open || db.Send({kBegin, {}});
    for (std::size_t i = first; sent && i < end; ++i) {
        // Each write is framed by its savepoint and the release, so it yields two answers more
        // than it has statements. The reading loop below counts on exactly this.
        sent = db.Send({kOpenWrite, {}});
        for (const PostgresStatement& statement : batch[i].work->statements) sent = sent && db.Send(statement);
        sent = sent && db.Send({kKeepWrite, {}});
    }
    // Sent before any outcome is known. This cannot commit half a batch, because after a failed
    // statement the server skips everything up to the Sync, the COMMIT too.
    if (sent && commits) sent = db.Send({kCommit, {}});
    if (!sent || !db.SendSync()) {
        run.intact = false;
        db.ExitPipeline();
        return first;
    }
    // BEGIN has an answer only if it was sent in this pipeline; reading one too many would shift
    // all that follow.
    if (!run.open) run.intact = db.NextResult().Ok();
    run.open = true;
    // The first write with a failed statement ends the pipeline's work: the server skipped all the
    // rest up to the Sync, which are sent again once its savepoint has rolled back.
    std::size_t failed = end;
    for (std::size_t i = first; i < end; ++i) {
        // Every answer is taken off the connection, even after a failure, because they come in
        // order and the COMMIT's and the Sync's are still to be read behind them.
        const bool opened = db.NextResult().Ok();
        std::vector<PostgresResult> answers;
        answers.reserve(batch[i].work->statements.size());
        for (std::size_t s = 0; s < batch[i].work->statements.size(); ++s) answers.push_back(db.NextResult());
        const bool kept = db.NextResult().Ok();
        // The writes after a failed one were skipped and not refused, so they get no outcome here.
        if (failed != end || !run.intact) continue;
        // With no failed write before it, a savepoint that cannot be opened means that the
        // transaction itself is broken.
        if (!opened) {
            run.intact = false;
            continue;
        }
        const bool statementFailed =
            std::any_of(answers.begin(), answers.end(), [](const PostgresResult& answer) { return !answer.Ok(); });
        // The judge sees failed answers too, since it knows best what an error means for its
        // write, such as a missing account.
        StorageStatus status = batch[i].work->judge(answers);
        if (statementFailed) {
            // A write with a failed statement is undone below, so it can never be reported as Ok.
            if (status == StorageStatus::Ok) status = StorageStatus::Failed;
            run.deadlocked[i] = status == StorageStatus::Failed &&
                                std::any_of(answers.begin(), answers.end(),
                                            [](const PostgresResult& answer) { return answer.IsDeadlock(); });
            failed = i;
        } else if (!kept) {
            // All statements ran but the release did not, so whether the write still stands cannot
            // be told.
            run.intact = false;
        }
        run.outcomes[i] = status;
    }
    // The COMMIT's answer is read whether or not a write failed, as it comes before the Sync's.
    // Only a confirmed COMMIT with no failure before it counts.
    if (commits) run.committed = db.NextResult().Ok() && failed == end && run.intact;
    const bool synced = db.NextResult().IsPipelineSync();
    // Reading the answers has set the connection's deadlock mark; the write concerned has it noted
    // already.
    db.TakeDeadlock();
    // If the pipeline cannot be closed properly the connection is out of step and nothing more may
    // run on it. A commit confirmed above stands all the same, as CommitTogether goes by
    // `committed`.
    if (!db.ExitPipeline() || !synced) run.intact = false;
    if (failed == end || !run.intact) return end;
    // The Sync has ended the skipping, but the transaction is still aborted. Going back to the
    // failed write's savepoint revives it with the writes before that one in place.
    run.intact = Control(db, kUndoWrite);
    // If write 2 of 0 to 4 fails, 0 and 1 are kept, 2 is undone and 3 is returned, so 3 and 4 go
    // out again in a new pipeline. If the failed write was the last, CommitTogether sends the
    // COMMIT itself.
    return failed + 1;
}

// Lends a pooled connection to `work` and takes it back afterwards. False means that no connection
// could be had and `work` did not run, which is why callers start with a status of Failed. `work`
// must not borrow a second connection: with the pool used up, such callers would wait for each
// other.
bool PostgresStorage::WithReader(const std::function<void(PostgresConnection&)>& work) {
    std::unique_ptr<PostgresConnection> reader;
    {
        std::unique_lock lock(_readersMutex);
        // At the limit the caller waits until a connection comes back or a slot is freed.
        _readerReturned.wait(lock, [&] { return !_idleReaders.empty() || _readersOpen < kMaxReaders; });
        if (!_idleReaders.empty()) {
            reader = std::move(_idleReaders.back());
            _idleReaders.pop_back();
        } else {
            // The slot is counted under the lock but the connection opened outside it, so the
            // limit holds while several callers connect and a slow connect holds up nobody else.
            ++_readersOpen;  // this caller opens one below
        }
    }
    // A connection that cannot be revived is dropped, but its slot is kept and used for the new
    // one opened below.
    if (reader && !reader->StillConnected() && !reader->Reconnect()) reader.reset();
    if (!reader) {
        std::string error;
        reader = PostgresConnection::Open(_uri, error, _password);
        if (!reader) {
            Log::Error("cannot open a reader connection: " + error);
            // Without this the slot would be lost for good, and after enough failures callers
            // would wait forever.
            GiveBackReaderSlot();
            return false;
        }
    }
    // Runs without the pool's lock, so several reads go on at once, each on its own connection.
    work(*reader);
    std::lock_guard lock(_readersMutex);
    _idleReaders.push_back(std::move(reader));  // one that dropped reconnects on its next use
    // One connection came back, so one waiter is enough.
    _readerReturned.notify_one();
    return true;
}

// For a caller that counted a slot but got no connection. The waiter woken here finds room below
// the limit and tries to open a connection itself.
void PostgresStorage::GiveBackReaderSlot() {
    std::lock_guard lock(_readersMutex);
    --_readersOpen;
    _readerReturned.notify_one();
}

}  // namespace propwash::server
