/*
 * Carries out one parsed command line and turns the outcome into an exit code: 0 when it worked, 1
 * when the work failed or its target was not found, 2 for arguments it cannot use. The admin
 * commands open the storage, make their calls and print results to `out` and complaints to `err`.
 * Serve is the long path: it blocks the stop signals, reads the secret files, opens the storage,
 * binds, builds the service and the optional mail delivery, then blocks until the server ends and
 * shuts down in a fixed order. A second thread turns SIGTERM or SIGINT into that end.
 */
#include "server/cli/ServerCommands.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/cli/SecretFile.h"
#include "server/core/AccountExport.h"
#include "server/core/BackendService.h"
#include "server/core/EmailAddress.h"
#include "server/core/JsonLogLine.h"
#include "server/core/IsoTime.h"
#include "server/core/SaveRecordStamp.h"
#include "shared/Log.h"
#include "server/core/Utf8.h"
#include "server/http/HttpApi.h"
#include "server/mail/MailDelivery.h"
#include "server/mail/SmtpTransport.h"
#include "server/storage/StorageOpener.h"

namespace propwash::server {
namespace {

// Reports the reason itself, so callers only have to return 1 on null.
std::unique_ptr<Storage> OpenStorage(const CommandLine& commandLine, std::ostream& err) {
    std::string error;
    std::unique_ptr<Storage> storage =
        StorageOpener::Open(commandLine.databasePath, error, commandLine.databasePassword);
    if (!storage) err << "propwash-server: " << error << "\n";
    return storage;
}

// The admin commands that only read or remove never create a database: a mistyped --db path would
// otherwise look like a fresh, working one.
std::unique_ptr<Storage> OpenExistingStorage(const CommandLine& commandLine, std::ostream& err) {
    // With an error_code the file test answers false for a path that cannot be examined instead of
    // throwing. A PostgreSQL URI is no file path and skips the test.
    std::error_code ignored;
    if (!StorageOpener::IsPostgresUri(commandLine.databasePath) &&
        !std::filesystem::is_regular_file(commandLine.databasePath, ignored)) {
        err << "propwash-server: no database at " << commandLine.databasePath << "\n";
        return nullptr;
    }
    return OpenStorage(commandLine, err);
}

// Scans the whole outbox for the id, which lets OutboxDelete name an unknown id before it tries to
// delete.
bool OutboxHolds(Storage& storage, std::int64_t id) {
    StorageResult<std::vector<OutboxMessage>> messages = storage.ListOutbox();
    if (!messages.ok()) return false;
    for (const OutboxMessage& message : *messages.value) {
        if (message.id == id) return true;
    }
    return false;
}

// What the server's own SMTP delivery did with a mail; a mail it has not tried (and every mail when
// an outside relay sends them) shows nothing more than the relay's fields.
void AddDeliveryState(const OutboxMessage& message, nlohmann::json& line) {
    if (message.attempts == 0 && message.sentAtUnixMs == 0 && !message.givenUp) return;
    // A sent mail counts as sent even if it was also given up. With 2 attempts, no send time and
    // givenUp false the line gets "retrying", attempts 2 and nextAttemptAt; a failed one gets no
    // next time, because none will come.
    line["state"] = message.sentAtUnixMs != 0 ? "sent" : message.givenUp ? "failed" : "retrying";
    line["attempts"] = message.attempts;
    if (message.sentAtUnixMs != 0) {
        line["sentAt"] = IsoTime::FromUnixMilliseconds(message.sentAtUnixMs);
    } else if (!message.givenUp) {
        line["nextAttemptAt"] = IsoTime::FromUnixMilliseconds(message.nextAttemptAtUnixMs);
    }
    if (!message.lastError.empty()) line["lastError"] = message.lastError;
}

// Compares the text of the host and resolves nothing. It decides only whether Serve warns about
// missing TLS, not what the server binds to.
bool IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

// Both the mask set in Serve and the wait in StopOnSignal use this set. They must agree: a signal
// waited for but not blocked would take its default action and end the process.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

// Waits for SIGTERM or SIGINT (blocked in every thread, so only this one sees them) and stops the
// server; gives up when `finished` is set because the server ended on its own.
void StopOnSignal(HttpApi& api, const std::atomic<bool>& finished) {
    sigset_t signals = StopSignals();
    // 200 million nanoseconds, or 0.2 s. On a timeout sigtimedwait returns -1 and the loop looks
    // at `finished` again, so a server that ended on its own waits about that long at most for
    // this thread to join.
    timespec pause{0, 200 * 1000 * 1000};
    while (!finished) {
        int signal = sigtimedwait(&signals, nullptr, &pause);
        if (signal == SIGTERM || signal == SIGINT) {
            Log::Info("stopping: finishing requests under way");
            api.Stop();
            return;
        }
    }
}

// The account an operator names by player id or by e-mail (any letter case).
StorageResult<AccountRecord> FindNamedAccount(Storage& storage, const std::string& name) {
    // An "@" alone decides how the name is read. Text that has one but does not parse as an
    // address is reported as NotFound, just like an unknown account, so callers need no extra
    // case.
    if (name.find('@') != std::string::npos) {
        std::optional<EmailAddress> address = EmailAddress::Parse(name);
        if (!address) return StorageResult<AccountRecord>::Status(StorageStatus::NotFound);
        return storage.FindAccountByEmail(address->Normalized());
    }
    return storage.FindAccountByPlayerId(name);
}

MailDelivery::Timing DeliveryTiming(const SmtpSettings& smtp, const ServiceConfig& config) {
    MailDelivery::Timing timing;
    timing.firstRetry = smtp.firstRetry;
    // The longest wait is never below the first one: a first retry of 60 s with a longest of 10 s
    // gives 60 s for both. The explicit type lets std::max compare durations of different units.
    timing.longestRetry = std::max<std::chrono::milliseconds>(smtp.longestRetry, smtp.firstRetry);
    timing.giveUpAfter = config.recoveryTokenLifetime;  // the link in a recovery mail is dead by then
    return timing;
}

ServiceConfig ConfigFor(const CommandLine& commandLine, const std::string& boundUrl) {
    ServiceConfig config;
    config.titleId = commandLine.titleId;
    // An address set by the operator wins over the bound one. Behind a proxy the bound address may
    // be one that players cannot reach.
    config.publicBaseUrl = commandLine.publicUrl.empty() ? boundUrl : commandLine.publicUrl;
    config.passwordHashCost = commandLine.passwordHashCost;
    if (!commandLine.rateLimits) config.limits = ServiceLimits::WithoutRateLimits();
    // Fractions of a second survive as far as the clock's own tick allows: -1.5 puts the service
    // clock 1500 ms back.
    const auto offset = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(commandLine.clockOffsetSeconds));
    // The offset is captured by value, so the clock does not depend on `commandLine` and can be
    // called from any thread for as long as the config lives.
    config.serviceClock = [offset] { return std::chrono::system_clock::now() + offset; };
    return config;
}

}  // namespace

// There is no default label, so a compiler can warn when a new command is missing here. A value
// outside the enum falls through to 2.
int ServerCommands::Run(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    switch (commandLine.command) {
        case CommandLine::Command::Serve: return Serve(commandLine, out, err);
        case CommandLine::Command::TitleDataSet: return TitleDataSet(commandLine, out, err);
        case CommandLine::Command::TitleDataList: return TitleDataList(commandLine, out, err);
        case CommandLine::Command::OutboxList: return OutboxList(commandLine, out, err);
        case CommandLine::Command::OutboxDelete: return OutboxDelete(commandLine, out, err);
        case CommandLine::Command::HistoryList: return HistoryList(commandLine, out, err);
        case CommandLine::Command::HistoryRestore: return HistoryRestore(commandLine, out, err);
        case CommandLine::Command::AccountDelete: return AccountDelete(commandLine, out, err);
        case CommandLine::Command::AccountExport: return AccountExport(commandLine, out, err);
        case CommandLine::Command::Help: out << CommandLine::Usage(); return 0;
    }
    return 2;
}

// The order of the steps matters. Signals are blocked before threads start, secret files are read
// before the database is opened, and the socket is bound before the service is built, because the
// service's config may need the bound address. Each early return comes before the signal thread
// and the mail delivery exist, so there is nothing to stop or join on those paths.
int ServerCommands::Serve(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    // Before any thread exists, so every thread inherits the mask and only StopOnSignal takes them.
    sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a client that hangs up mid-answer must not end the server

    if (commandLine.jsonLog) {
        Log::SetSink([](Log::Level level, std::string_view message) {
            // The line end is part of the string so that one fwrite writes the whole line. stdio
            // locks the stream for each call, which keeps lines from several threads apart.
            const std::string line = JsonLogLine::Format(std::chrono::system_clock::now(), level, message) + "\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
        });
    }
    // A copy, because the token read below has to be added and `commandLine` is const.
    HttpApiOptions http = commandLine.http;
    std::string error;
    if (!commandLine.metricsTokenFile.empty() && !SecretFile::Read(commandLine.metricsTokenFile, http.metricsToken, error)) {
        err << "propwash-server: " << error << "\n";
        return 1;
    }
    SmtpSettings smtp = commandLine.smtp;
    // A minimum of 1 admits short mail passwords, where the default would demand 16 characters. On
    // success the file's password replaces one already in the settings.
    if (!commandLine.smtpPasswordFile.empty() && !SecretFile::Read(commandLine.smtpPasswordFile, smtp.password, error, 1)) {
        err << "propwash-server: " << error << "\n";
        return 1;
    }
    std::unique_ptr<Storage> storage = OpenStorage(commandLine, err);
    if (!storage) return 1;
    // Must be taken before the std::move below, which leaves `storage` null.
    Storage& store = *storage;  // owned by the service below, which outlives the mail delivery
    Log::Info("storage: " + StorageOpener::Describe(commandLine.databasePath));
    HttpApi api(http);
    if (!api.Bind(error)) {
        err << "propwash-server: " << error << "\n";
        return 1;
    }
    if (!IsLoopback(commandLine.http.host) && commandLine.http.tlsCertificateFile.empty()) {
        Log::Warning("listening beyond loopback without TLS: passwords and tokens cross the network in the clear");
    }
    if (!commandLine.rateLimits) {
        Log::Warning("rate limits are off (--no-rate-limits): for load runs only, never for players");
    }
    // BaseUrl() is asked for after Bind has succeeded, so it can tell the address really in use.
    BackendService service(std::move(storage), ConfigFor(commandLine, api.BaseUrl()));
    // Locals are destroyed in reverse order, so the delivery goes first, then the transport it
    // sends through, then the service that owns the storage. Moving these declarations would break
    // that.
    std::unique_ptr<SmtpTransport> transport;
    std::unique_ptr<MailDelivery> delivery;
    if (smtp.Enabled()) {
        transport = std::make_unique<SmtpTransport>(smtp);
        delivery = std::make_unique<MailDelivery>(store, *transport, MailMessage::Addresses{smtp.from, smtp.replyTo, ""},
                                                  DeliveryTiming(smtp, service.Config()));
        delivery->Start();
        Log::Info("mail: the outbox is sent through " + smtp.url);
    } else {
        Log::Info("mail: the outbox waits for a relay (outbox list / delete); no --smtp-url");
    }

    // std::endl flushes, so a script that starts the server through a pipe can read the address at
    // once instead of waiting for the buffer to fill.
    out << api.BaseUrl() << std::endl;
    std::atomic<bool> finished{false};
    // The thread refers to `api` and `finished` on this stack, so it has to be joined before Serve
    // returns.
    std::thread signalWatcher([&] { StopOnSignal(api, finished); });
    bool served = api.Serve(service);
    // Ends the watcher when no signal came. Without it the join below would wait for a SIGTERM or
    // SIGINT after the server had already gone.
    finished = true;
    signalWatcher.join();
    service.FinishQueuedWork();  // recovery mails already answered for
    if (delivery) delivery->Stop();  // after the send under way; what is left goes at the next start
    // Looked at only after the clean-up above, so a server that failed still finishes its queued
    // work and stops its mail delivery.
    if (!served) {
        err << "propwash-server: the server stopped unexpectedly\n";
        return 1;
    }
    Log::Info("stopped");
    return 0;
}

int ServerCommands::TitleDataSet(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    // Checked before the storage is opened, so unusable arguments end with 2 and leave the
    // database alone.
    if (commandLine.key.empty() || !Utf8::IsValid(commandLine.key) || !Utf8::IsValid(commandLine.value)) {
        err << "propwash-server: title data keys and values are non-empty UTF-8 text\n";
        return 2;
    }
    // Uses OpenStorage without the check for an existing file, unlike the other admin commands, so
    // titles can be set up before the server's first run.
    std::unique_ptr<Storage> storage = OpenStorage(commandLine, err);
    if (!storage) return 1;
    if (storage->SetTitleData(commandLine.key, commandLine.value) != StorageStatus::Ok) {
        err << "propwash-server: could not store title data\n";
        return 1;
    }
    out << commandLine.key << "\t" << commandLine.value << "\n";
    return 0;
}

int ServerCommands::TitleDataList(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    std::unique_ptr<Storage> storage = OpenExistingStorage(commandLine, err);
    if (!storage) return 1;
    StorageResult<std::map<std::string, std::string>> data = storage->GetTitleData();
    if (!data.ok()) {
        err << "propwash-server: could not read title data\n";
        return 1;
    }
    // std::map iterates in key order, so the same data lists the same way each time.
    for (const auto& [key, value] : *data.value) out << key << "\t" << value << "\n";
    return 0;
}

int ServerCommands::OutboxList(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    std::unique_ptr<Storage> storage = OpenExistingStorage(commandLine, err);
    if (!storage) return 1;
    StorageResult<std::vector<OutboxMessage>> messages = storage->ListOutbox();
    if (!messages.ok()) {
        err << "propwash-server: could not read the outbox\n";
        return 1;
    }
    // One JSON object a line, for the mail relay. The bodies hold live recovery links.
    for (const OutboxMessage& message : *messages.value) {
        nlohmann::json line = {{"id", message.id},
                               {"createdAt", IsoTime::FromUnixMilliseconds(message.createdAtUnixMs)},
                               {"to", message.recipient},
                               {"subject", message.subject},
                               {"body", message.body}};
        AddDeliveryState(message, line);
        // An indent of -1 keeps the object on one line, and line ends inside a body are escaped as
        // \n, so one line is one mail. With `replace`, bytes that are not UTF-8 become U+FFFD; the
        // default handler would throw and cut the list short.
        out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    }
    return 0;
}

int ServerCommands::OutboxDelete(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    std::unique_ptr<Storage> storage = OpenExistingStorage(commandLine, err);
    if (!storage) return 1;
    if (!OutboxHolds(*storage, commandLine.outboxId)) {
        err << "propwash-server: the outbox has no message " << commandLine.outboxId << "\n";
        return 1;
    }
    // The earlier lookup and this delete are separate calls, so the status still has to be
    // checked.
    if (storage->DeleteOutboxMessage(commandLine.outboxId) != StorageStatus::Ok) {
        err << "propwash-server: could not delete outbox message " << commandLine.outboxId << "\n";
        return 1;
    }
    out << "deleted " << commandLine.outboxId << "\n";
    return 0;
}

int ServerCommands::HistoryList(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    std::unique_ptr<Storage> storage = OpenExistingStorage(commandLine, err);
    if (!storage) return 1;
    StorageResult<std::vector<DataVersion>> history = storage->ListDataHistory(commandLine.playerId);
    if (!history.ok()) {
        err << "propwash-server: could not read the save history\n";
        return 1;
    }
    // Columns are version id, time saved and size in bytes, separated by tabs. The id is what
    // `history restore` takes as VERSION.
    for (const DataVersion& version : *history.value) {
        out << version.id << "\t" << IsoTime::FromUnixMilliseconds(version.savedAtMs) << "\t" << version.bytes << "\n";
    }
    return 0;
}

// Looks up the player, then the kept version, gives that record a new stamp and stores it as the
// current save. Nothing is written until the first three have succeeded.
int ServerCommands::HistoryRestore(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    std::unique_ptr<Storage> storage = OpenExistingStorage(commandLine, err);
    if (!storage) return 1;
    const std::string& playerId = commandLine.playerId;
    const std::string version = std::to_string(commandLine.versionId);
    StorageResult<AccountRecord> account = storage->FindAccountByPlayerId(playerId);
    if (account.status == StorageStatus::NotFound) {
        err << "propwash-server: no player " << playerId << "\n";
        return 1;
    }
    // A failed account lookup passes its status on, so the checks below cover both calls. A
    // missing player has already returned, which is why NotFound now can only mean the version.
    StorageResult<std::string> kept = account.ok() ? storage->GetDataVersion(playerId, commandLine.versionId)
                                                   : StorageResult<std::string>::Status(account.status);
    if (kept.status == StorageStatus::NotFound) {
        err << "propwash-server: player " << playerId << " has no kept version " << version
            << " (history list shows the kept ones)\n";
        return 1;
    }
    if (!kept.ok()) {
        err << "propwash-server: could not read the save history\n";
        return 1;
    }
    // Read once and used for the stamp, the stored time and the message, so all three name the
    // same moment.
    const auto now = std::chrono::system_clock::now();
    std::optional<std::string> restored = SaveRecordStamp::Restamped(*kept.value, now);
    if (!restored) {
        err << "propwash-server: version " << version << " is not a save record (a JSON object); nothing restored\n";
        return 1;
    }
    StorageStatus status = storage->RestoreData(playerId, *restored, IsoTime::UnixMilliseconds(now));
    // The player was found earlier, but the account can be deleted by a running server between the
    // two calls.
    if (status == StorageStatus::NotFound) {
        err << "propwash-server: no player " << playerId << "\n";
        return 1;
    }
    if (status != StorageStatus::Ok) {
        err << "propwash-server: could not restore version " << version << "; nothing changed\n";
        return 1;
    }
    out << "restored version " << version << " of player " << playerId << " as the save of "
        << SaveRecordStamp::LocalDateText(now) << "; the player's sessions are ended\n";
    return 0;
}

int ServerCommands::AccountDelete(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    std::unique_ptr<Storage> storage = OpenExistingStorage(commandLine, err);
    if (!storage) return 1;
    StorageResult<AccountRecord> account = FindNamedAccount(*storage, commandLine.playerId);
    // The name may be an e-mail address, so the delete goes by the player id from the record
    // found. If the lookup failed, its status stands in for the delete's and the checks below
    // report it.
    StorageStatus status = account.ok() ? storage->DeleteAccount(account.value->playerId) : account.status;
    if (status == StorageStatus::NotFound) {
        err << "propwash-server: no account " << commandLine.playerId << "\n";
        return 1;
    }
    if (status != StorageStatus::Ok) {
        err << "propwash-server: could not delete account " << commandLine.playerId << "; nothing changed\n";
        return 1;
    }
    // The id comes from the record read before the delete, so an operator who gave an e-mail
    // address also learns which player it was.
    out << "deleted player " << account.value->playerId
        << " with its saves, history, sessions, device credentials and queued mail\n";
    return 0;
}

int ServerCommands::AccountExport(const CommandLine& commandLine, std::ostream& out, std::ostream& err) {
    std::unique_ptr<Storage> storage = OpenExistingStorage(commandLine, err);
    if (!storage) return 1;
    StorageResult<AccountRecord> account = FindNamedAccount(*storage, commandLine.playerId);
    // Before `::` only namespaces and types are looked up, so this names the class AccountExport
    // and not the method around it. A failed lookup again hands its status on.
    StorageResult<nlohmann::json> exported = account.ok() ? AccountExport::Build(*storage, account.value->playerId)
                                                          : StorageResult<nlohmann::json>::Status(account.status);
    if (exported.status == StorageStatus::NotFound) {
        err << "propwash-server: no account " << commandLine.playerId << "\n";
        return 1;
    }
    if (!exported.ok()) {
        err << "propwash-server: could not read account " << commandLine.playerId << "\n";
        return 1;
    }
    // The whole export is one line of JSON on `out`, with errors on `err`, so the output can be
    // redirected to a file as it is. Invalid UTF-8 is replaced here too instead of throwing.
    out << exported.value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

}  // namespace propwash::server
