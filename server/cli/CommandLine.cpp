/*
 * Turns the program's argument words into a filled CommandLine, or returns false with a message.
 * Parse picks the command and hands the remaining words to ParseServe or ParseAdmin. For serve,
 * config file entries are rewritten as option words and put in front of the command line's own, so
 * both pass through one option parser and a later word wins. Rules that span several options are
 * checked once all the words are in. The steps share one CommandLine and one error string, which
 * must start empty; after a false return the CommandLine may be half filled.
 */
#include "server/cli/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "server/cli/ArgumentCursor.h"
#include "server/cli/ServeConfigFile.h"
#include "server/http/IpRange.h"
#include "server/mail/MailMessage.h"
#include "server/storage/StorageOpener.h"

namespace propwash::server {
namespace {

// The type of the target sets the accepted range: a number too large for it fails, and an unsigned
// target also refuses a minus sign. The whole text has to be used up, so "80x" fails because
// reading stops at the x. On a failed conversion the target keeps its old value, which lets
// callers start from 0 or -1 and test for that.
template <class Number>
bool ParseNumber(const std::string& text, Number& number) {
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, number);
    return failure == std::errc() && stop == end && !text.empty();
}

bool ParseDecimal(const std::string& text, double& number) {
    // std::from_chars for double works in g++ 12, but strtod also takes a leading '+'.
    char* end = nullptr;
    number = std::strtod(text.c_str(), &end);
    // When strtod converts nothing it leaves end at the start of the text, which for an empty text
    // is also its end, so emptiness needs its own test. "-301" uses all four characters and
    // passes; "12s" stops at the s and fails.
    return !text.empty() && end == text.c_str() + text.size();
}

bool ParseListen(const std::string& text, HttpApiOptions& http, std::string& error) {
    // The last colon is the separator because an IPv6 host has colons of its own: "[::1]:0" splits
    // into "[::1]" and "0", and the brackets come off below to leave "::1".
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size()) {
        error = "--listen takes HOST:PORT, e.g. 127.0.0.1:8080 or [::1]:0";
        return false;
    }
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    int port = -1;
    // The port is parsed as a signed int, so "-1" reads as a number and needs the range test. Port
    // 0 is allowed. ":8080" gets this far with an empty host and is refused here.
    if (host.empty() || !ParseNumber(text.substr(colon + 1), port) || port < 0 || port > 65535) {
        error = "--listen takes HOST:PORT with a port from 0 to 65535";
        return false;
    }
    // Both fields are written only after every check, so a refused value leaves the earlier host
    // and port in place.
    http.host = host;
    http.port = port;
    return true;
}

// scheme://host[:port] as a browser sends it in Origin: http or https, a host, no path, no wildcard.
bool IsOrigin(const std::string& value) {
    std::string_view rest = value;
    if (rest.rfind("https://", 0) == 0) {
        rest.remove_prefix(8);
    } else if (rest.rfind("http://", 0) == 0) {
        rest.remove_prefix(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == ':') return false;
    for (char c : rest) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' ||
                             c == '[' || c == ']';
        if (!allowed) return false;
    }
    return true;
}

// Far above any machine's memory, low enough that MiB times 2^20 cannot overflow.
constexpr std::size_t kMaxBodyMemoryMib = 1024 * 1024;

bool IsHelpWord(const std::string& word) { return word == "--help" || word == "-h"; }

// Explicit ASCII ranges keep the answer independent of the locale. Case is left as typed: "7A1F3"
// and "7a1f3" both pass and stay different.
bool IsTitleId(const std::string& text) {
    return text.size() == 5 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
           });
}

bool HoldsLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Handles the options that start with --smtp-, with the value already taken from the cursor. The
// value is stored even when it is refused; the returned error.empty() is what tells the caller, so
// error has to be empty on entry.
bool ParseSmtpOption(const std::string& option, const std::string& value, CommandLine& parsed, std::string& error) {
    SmtpSettings& smtp = parsed.smtp;
    if (option == "--smtp-url") {
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (value.rfind("smtps://", 0) != 0 && value.rfind("smtp://", 0) != 0) {
            error = "--smtp-url takes smtps://HOST[:PORT] (TLS) or smtp://HOST[:PORT] (STARTTLS, required)";
        } else if (value.find('@') != std::string::npos || HoldsLineBreak(value)) {
            error = "--smtp-url takes no login: give --smtp-user and --smtp-password-file";
        }
        smtp.url = value;
    } else if (option == "--smtp-from" || option == "--smtp-reply-to") {
        if (!MailMessage::EnvelopeAddress(value)) error = option + " takes an address: a@b.example or \"Name <a@b.example>\"";
        (option == "--smtp-from" ? smtp.from : smtp.replyTo) = value;
    } else if (option == "--smtp-user") {
        if (value.empty() || HoldsLineBreak(value)) error = "--smtp-user takes a user name";
        smtp.user = value;
    } else if (option == "--smtp-password-file") {
        // Only the path is kept; the password file is not opened during parsing.
        parsed.smtpPasswordFile = value;
    } else if (option == "--smtp-ca-file") {
        smtp.caFile = value;
    } else if (option == "--smtp-retry-seconds") {
        std::int64_t seconds = 0;
        // A failed parse leaves seconds at 0, and zero or negative waits are refused as well.
        if (!ParseNumber(value, seconds) || seconds <= 0) error = "--smtp-retry-seconds takes seconds";
        smtp.firstRetry = std::chrono::seconds(seconds);
    } else {
        // EntryWords compares against this exact wording, here and at the end of ParseServeOption,
        // to recognise an unknown config key. Changing the text in one place would turn "unknown
        // key" into a different message.
        error = "unknown option " + option;
    }
    return error.empty();
}

// SMTP settings that only make sense together.
bool CheckSmtp(const CommandLine& parsed, std::string& error) {
    // Each later check overwrites the reason, so with several problems the last one found is
    // reported: a URL with neither sender nor password but with a user name yields the message
    // about the user and its password.
    std::string reason;
    const SmtpSettings& smtp = parsed.smtp;
    const bool anySetting = !smtp.from.empty() || !smtp.replyTo.empty() || !smtp.user.empty() ||
                            !smtp.caFile.empty() || !parsed.smtpPasswordFile.empty() || !smtp.password.empty();
    // Without a server URL there is nothing to configure, so leftover settings are an error rather
    // than being ignored in silence, and no settings at all is fine.
    if (!smtp.Enabled()) {
        if (anySetting) error = "the --smtp-... settings need --smtp-url";
        return !anySetting;
    }
    if (smtp.from.empty()) reason = "--smtp-url needs --smtp-from, the address the mail comes from";
    const bool havePassword = !parsed.smtpPasswordFile.empty() || !smtp.password.empty();
    if (!parsed.smtpPasswordFile.empty() && !smtp.password.empty()) {
        reason = "give the SMTP password once: --smtp-password-file or the config file's smtp-password";
    }
    // True when exactly one of the two is present: a user without a password, or a password from
    // either source without a user.
    if (havePassword != !smtp.user.empty()) reason = "--smtp-user and its password (--smtp-password-file) go together";
    if (!reason.empty()) error = reason;
    return reason.empty();
}

// Parses an option that takes a value. Most branches store the value even after setting error, and
// the final error.empty() decides, so the caller must not use parsed after false. Single-value
// options overwrite what an earlier word set, which is how the command line wins over the config
// file.
bool ParseServeOption(const std::string& option, ArgumentCursor& cursor, CommandLine& parsed, std::string& error) {
    std::string value;
    // The value is taken before the option is known to exist. "--bogus x" therefore ends as an
    // unknown option, while "--bogus" as the last word is reported as lacking its value.
    if (!cursor.TakeValue(option, value, error)) return false;
    if (option == "--listen") return ParseListen(value, parsed.http, error);
    if (option == "--tls-cert") {
        parsed.http.tlsCertificateFile = value;
    } else if (option == "--tls-key") {
        parsed.http.tlsPrivateKeyFile = value;
    } else if (option == "--title-id") {
        if (!IsTitleId(value)) error = "--title-id takes five letters or digits";
        parsed.titleId = value;
    } else if (option == "--clock-offset") {
        if (!ParseDecimal(value, parsed.clockOffsetSeconds)) error = "--clock-offset takes seconds, e.g. -301";
    } else if (option == "--public-url") {
        if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0) error = "--public-url takes an http(s) URL";
        while (!value.empty() && value.back() == '/') value.pop_back();
        parsed.publicUrl = value;
    } else if (option == "--cors-origin") {
        if (!IsOrigin(value)) error = "--cors-origin takes one page origin, e.g. https://game.example or http://127.0.0.1:8080";
        parsed.http.corsOrigin = value;
    } else if (option == "--trusted-proxy") {
        if (!IpRange::Parse(value)) error = "--trusted-proxy takes an address or a CIDR block, e.g. 10.0.0.0/8 or 2001:db8::/32";
        // The one option here that adds to a list instead of replacing a value, so giving it twice
        // keeps both ranges.
        parsed.http.trustedProxies.push_back(value);
    } else if (option == "--log-format") {
        if (value != "text" && value != "json") error = "--log-format takes text or json";
        // Set in both directions, so a later "text" undoes an earlier "json".
        parsed.jsonLog = value == "json";
    } else if (option == "--metrics-token-file") {
        parsed.metricsTokenFile = value;
    } else if (option == "--threads") {
        if (!ParseNumber(value, parsed.http.threads) || parsed.http.threads == 0) error = "--threads takes a count";
    } else if (option == "--io-threads") {
        if (!ParseNumber(value, parsed.http.ioThreads) || parsed.http.ioThreads == 0) error = "--io-threads takes a count";
    } else if (option == "--max-connections") {
        if (!ParseNumber(value, parsed.http.maxConnections) || parsed.http.maxConnections == 0) {
            error = "--max-connections takes a count";
        }
    } else if (option == "--max-connections-per-address") {
        if (!ParseNumber(value, parsed.http.maxConnectionsPerAddress) || parsed.http.maxConnectionsPerAddress == 0) {
            error = "--max-connections-per-address takes a count";
        }
    } else if (option == "--body-memory-mib") {
        std::size_t mib = 0;
        if (!ParseNumber(value, mib) || mib == 0 || mib > kMaxBodyMemoryMib) {
            error = "--body-memory-mib takes MiB, from 1 to " + std::to_string(kMaxBodyMemoryMib);
        }
        // 64 MiB becomes 67108864 bytes. The line also runs after a refused value, but the result
        // is then discarded with the false return.
        parsed.http.bodyMemoryBytes = mib * 1024 * 1024;
    } else if (option == "--keep-alive-seconds") {
        if (!ParseNumber(value, parsed.http.keepAliveTimeoutSeconds) || parsed.http.keepAliveTimeoutSeconds == 0) {
            error = "--keep-alive-seconds takes seconds";
        }
    } else if (option.rfind("--smtp-", 0) == 0) {
        return ParseSmtpOption(option, value, parsed, error);
    } else if (option == "--argon2-ops") {
        // Only the number's form is checked here. Whether the cost is acceptable depends on
        // operations and memory together, so CheckServe asks that once both are known.
        if (!ParseNumber(value, parsed.passwordHashCost.opsLimit)) error = "--argon2-ops takes a count";
    } else if (option == "--argon2-mem-kib") {
        std::size_t kib = 0;
        if (!ParseNumber(value, kib)) error = "--argon2-mem-kib takes KiB";
        // The option counts KiB and the hash cost counts bytes: 19456 KiB is 19922944 bytes, or 19
        // MiB.
        parsed.passwordHashCost.memLimitBytes = kib * 1024;
    } else {
        error = "unknown option " + option;
    }
    return error.empty();
}

// One serve option from the cursor, with its value when it takes one.
bool ParseServeWord(ArgumentCursor& cursor, CommandLine& parsed, std::string& error) {
    // Next does no bounds check, so the cursor must not be Done when this is called.
    const std::string option = cursor.Next();
    if (option == "--db") return cursor.TakeValue(option, parsed.databasePath, error);
    // Switches return before ParseServeOption, which would otherwise swallow the following word as
    // their value.
    if (option == "--no-rate-limits") {
        parsed.rateLimits = false;
        return true;
    }
    if (option == "--proxy-protocol") {
        parsed.http.proxyProtocol = true;
        return true;
    }
    if (option == "--db-password") {
        error = "--db-password is not taken on the command line, where every local user can read it: "
                "give db-password in the --config file (mode 0600) or use a PGPASSFILE";
        return false;
    }
    return ParseServeOption(option, cursor, parsed, error);
}

// Checks rules between options. It has to wait for the merged result, because the certificate may
// come from the config file and its key from the command line.
bool CheckServe(const CommandLine& parsed, std::string& error) {
    // The two emptiness tests differ only when exactly one of the files is given.
    if (parsed.http.tlsCertificateFile.empty() != parsed.http.tlsPrivateKeyFile.empty()) {
        error = "--tls-cert and --tls-key go together";
        return false;
    }
    if (parsed.http.proxyProtocol && parsed.http.trustedProxies.empty()) {
        error = "--proxy-protocol needs --trusted-proxy: only the proxies named there may send PROXY headers";
        return false;
    }
    if (!parsed.passwordHashCost.IsAccepted()) {
        error = "--argon2-ops / --argon2-mem-kib are outside what libsodium accepts";
        return false;
    }
    if (!parsed.databasePassword.empty() && !StorageOpener::IsPostgresUri(parsed.databasePath)) {
        error = "db-password in the config file is for a PostgreSQL --db only";
        return false;
    }
    return CheckSmtp(parsed, error);
}

// Parses `words` as one option of the config file would stand alone; `consumedAll` tells whether
// the option took every word given.
bool ParseAlone(const std::vector<std::string>& words, bool& consumedAll, std::string& error) {
    // A throwaway target lets the real parser check a word without effects; a proxy range tried
    // here is not added to the real list. Rules between options are not checked at this stage.
    CommandLine scratch;
    ArgumentCursor cursor(words);
    const bool parsed = ParseServeWord(cursor, scratch, error);
    // Set on failure too. A switch given a value succeeds but leaves that value unread, and this
    // is how EntryWords notices it.
    consumedAll = cursor.Done();
    return parsed;
}

// The serve arguments one key of the config file stands for, checked as the command line would be.
bool EntryWords(const std::string& path, const ServeConfigFile::Entry& entry, std::vector<std::string>& words,
                std::string& error) {
    const std::string option = "--" + entry.key;
    bool consumedAll = false;
    std::string reason;
    if (entry.switchValue) {
        // The dummy value "x" is there to get past the missing-value error, so that an unknown key
        // can reach the unknown-option message. Any other failure is ignored: "--threads x" fails
        // over the x, which at least proves that the key exists.
        if (!ParseAlone({option, "x"}, consumedAll, reason) && reason == "unknown option " + option) {
            error = path + ": unknown key " + entry.key;
            return false;
        }
        // A real switch parses alone, while an option that needs a value fails for want of one. So
        // "threads: true" ends here with the message that it takes a value.
        if (!ParseAlone({option}, consumedAll, reason)) {
            error = path + ": " + entry.key + " takes a value, not true or false";
            return false;
        }
        // False adds no word, which leaves the setting at its default.
        if (*entry.switchValue) words.push_back(option);
        return true;
    }
    for (const std::string& value : entry.values) {
        if (!ParseAlone({option, value}, consumedAll, reason)) {
            error = path + ": " + (reason == "unknown option " + option ? "unknown key " + entry.key
                                                                        : entry.key + ": " + reason);
            return false;
        }
        // The parser took the option but not the value, as with a switch written as
        // "proxy-protocol" with a text value.
        if (!consumedAll) {
            error = path + ": " + entry.key + " is a switch: true or false";
            return false;
        }
        // A list becomes repeated pairs: two proxy ranges give --trusted-proxy twice, each with
        // its own value.
        words.push_back(option);
        words.push_back(value);
    }
    return true;
}

// The arguments the config file stands for, leaving out every option the command line gives
// itself: a flag overrides the file (a repeatable one replaces the file's whole list).
bool ConfigFileWords(const std::string& path, const std::vector<std::string>& commandWords,
                     std::vector<std::string>& words, std::string& databasePassword, std::string& smtpPassword,
                     std::string& error) {
    std::vector<ServeConfigFile::Entry> entries;
    ServeConfigFile::Secrets secrets;
    if (!ServeConfigFile::Load(path, entries, secrets, error)) return false;
    // The passwords bypass the word list, since ParseServeWord refuses --db-password and would not
    // know an SMTP password option.
    databasePassword = secrets.databasePassword;
    smtpPassword = secrets.smtpPassword;
    for (const ServeConfigFile::Entry& entry : entries) {
        std::vector<std::string> entryWords;
        // The entry is checked before the override test, so a bad value in the file is an error
        // even when the command line replaces it.
        if (!EntryWords(path, entry, entryWords, error)) return false;
        // Placing the command line last would be enough for single values, but --trusted-proxy
        // appends, so the file's entries have to be left out for a flag to replace the list.
        const bool overridden =
            std::find(commandWords.begin(), commandWords.end(), "--" + entry.key) != commandWords.end();
        if (!overridden) words.insert(words.end(), entryWords.begin(), entryWords.end());
    }
    return true;
}

// The command line's words without `--config FILE`, and the file's path.
bool SplitConfigOption(ArgumentCursor& cursor, std::vector<std::string>& commandWords, std::string& configPath,
                       std::string& error) {
    while (!cursor.Done()) {
        const std::string word = cursor.Next();
        if (word != "--config") {
            commandWords.push_back(word);
            continue;
        }
        // An empty path stands for "not given yet", which is how a second --config is noticed.
        if (!configPath.empty()) {
            error = "--config is given once";
            return false;
        }
        if (!cursor.TakeValue(word, configPath, error)) return false;
    }
    return true;
}

bool ParseServe(ArgumentCursor& cursor, CommandLine& parsed, std::string& error) {
    parsed.command = CommandLine::Command::Serve;
    std::vector<std::string> commandWords;
    std::string configPath;
    if (!SplitConfigOption(cursor, commandWords, configPath, error)) return false;
    std::vector<std::string> words;
    if (!configPath.empty() &&
        !ConfigFileWords(configPath, commandWords, words, parsed.databasePassword, parsed.smtp.password, error)) {
        return false;
    }
    // File words come first, so that for a repeated single-value option the command line's word is
    // applied last and stays.
    words.insert(words.end(), commandWords.begin(), commandWords.end());
    ArgumentCursor all(words);
    while (!all.Done()) {
        if (!ParseServeWord(all, parsed, error)) return false;
    }
    return CheckServe(parsed, error);
}

// The admin commands: `--db FILE` anywhere, the rest positional.
// An admin command's database from the serve config file: its `db` (unless --db names one) and
// `db-password`. The other keys are the server's, checked when it serves.
bool AdminDatabaseFromConfig(const std::string& path, bool haveDatabase, CommandLine& parsed, std::string& error) {
    std::vector<ServeConfigFile::Entry> entries;
    // The password is loaded even when --db already names the database, because that database may
    // need it.
    if (!ServeConfigFile::Load(path, entries, parsed.databasePassword, error)) return false;
    for (const ServeConfigFile::Entry& entry : entries) {
        // With --db given, every entry is skipped and the loop only falls through to the success
        // return.
        if (entry.key != "db" || haveDatabase) continue;
        // A db written as a switch, or as a list with no or several values, does not have exactly
        // one value and is refused.
        if (entry.values.size() != 1) {
            error = path + ": db is one path or URI";
            return false;
        }
        parsed.databasePath = entry.values.front();
        return true;
    }
    if (!haveDatabase) error = path + " names no db";
    return haveDatabase;
}

bool ParseAdmin(const std::string& command, ArgumentCursor& cursor, CommandLine& parsed, std::string& error) {
    std::vector<std::string> words;
    bool haveDatabase = false;
    std::string configPath;
    // Options are only collected in this loop and the config file is read afterwards, so --db wins
    // over the file's db whichever comes first.
    while (!cursor.Done()) {
        std::string word = cursor.Next();
        if (word == "--db") {
            if (!cursor.TakeValue(word, parsed.databasePath, error)) return false;
            haveDatabase = true;
        } else if (word == "--config") {
            if (!cursor.TakeValue(word, configPath, error)) return false;
        } else {
            words.push_back(word);
        }
    }
    if (!configPath.empty() && !AdminDatabaseFromConfig(configPath, haveDatabase, parsed, error)) return false;
    if (!haveDatabase && configPath.empty()) {
        error = command + " needs --db FILE (or --config FILE naming it)";
        return false;
    }
    // The same rule as in CheckServe, repeated because admin commands do not go through that
    // function.
    if (!parsed.databasePassword.empty() && !StorageOpener::IsPostgresUri(parsed.databasePath)) {
        error = "db-password in the config file is for a PostgreSQL --db only";
        return false;
    }
    // The word count must match exactly. A missing or extra word matches no branch and ends in the
    // unknown-command message at the bottom, as does an unrecognised option, since it was
    // collected as a plain word.
    if (command == "title-data" && words.size() == 3 && words[0] == "set") {
        parsed.command = CommandLine::Command::TitleDataSet;
        parsed.key = words[1];
        parsed.value = words[2];
        return true;
    }
    if (command == "title-data" && words.size() == 1 && words[0] == "list") {
        parsed.command = CommandLine::Command::TitleDataList;
        return true;
    }
    if (command == "outbox" && words.size() == 1 && words[0] == "list") {
        parsed.command = CommandLine::Command::OutboxList;
        return true;
    }
    // The ID is parsed inside the condition, so "outbox delete abc" also falls through to the
    // unknown-command message.
    if (command == "outbox" && words.size() == 2 && words[0] == "delete" && ParseNumber(words[1], parsed.outboxId)) {
        parsed.command = CommandLine::Command::OutboxDelete;
        return true;
    }
    if (command == "history" && words.size() == 2 && words[0] == "list") {
        parsed.command = CommandLine::Command::HistoryList;
        parsed.playerId = words[1];
        return true;
    }
    if (command == "history" && words.size() == 3 && words[0] == "restore") {
        // Unlike the outbox ID, a bad version gets its own message: "abc", "0" and "-3" are all
        // refused here.
        if (!ParseNumber(words[2], parsed.versionId) || parsed.versionId <= 0) {
            error = "history restore takes a version ID as history list shows it";
            return false;
        }
        parsed.command = CommandLine::Command::HistoryRestore;
        parsed.playerId = words[1];
        return true;
    }
    if (command == "account" && words.size() == 2 && (words[0] == "delete" || words[0] == "export")) {
        parsed.command = words[0] == "delete" ? CommandLine::Command::AccountDelete : CommandLine::Command::AccountExport;
        // The word is stored as typed. The usage text allows an e-mail address here too, so
        // playerId does not necessarily hold a player ID.
        parsed.playerId = words[1];
        return true;
    }
    error = "unknown " + command + " command";
    return false;
}

}  // namespace

bool CommandLine::Parse(const std::vector<std::string>& arguments, CommandLine& parsed, std::string& error) {
    // Resets every field to its default, so nothing from an earlier parse into the same object
    // survives. The error string is not cleared here.
    parsed = CommandLine{};
    ArgumentCursor cursor(arguments);
    if (cursor.Done()) {
        error = "no command given";
        return false;
    }
    // `--help` answers with the usage wherever it stands, before any value is checked.
    if (std::any_of(arguments.begin(), arguments.end(), [](const std::string& word) { return IsHelpWord(word); })) {
        parsed.command = Command::Help;
        return true;
    }
    const std::string command = cursor.Next();
    if (command == "serve") return ParseServe(cursor, parsed, error);
    if (command == "title-data" || command == "outbox" || command == "history" ||
        command == "account") return ParseAdmin(command, cursor, parsed, error);
    // Plain "help" counts only as the command itself, unlike --help and -h, which are looked for
    // among all the words.
    if (command == "help") {
        parsed.command = Command::Help;
        return true;
    }
    error = "unknown command " + command;
    return false;
}

// The option list and the defaults in the last line are fixed text, so a new option or a changed
// default has to be entered here by hand.
const char* CommandLine::Usage() {
    return "usage:\n"
           "  propwash-server serve [--listen HOST:PORT] [--db FILE|URI] [--title-id ID]\n"
           "                        [--tls-cert FILE --tls-key FILE] [--clock-offset SECONDS]\n"
           "                        [--public-url URL] [--threads N] [--io-threads N]\n"
           "                        [--max-connections N] [--max-connections-per-address N]\n"
           "                        [--keep-alive-seconds N] [--body-memory-mib N]\n"
           "                        [--argon2-ops N --argon2-mem-kib N]\n"
           "                        [--no-rate-limits] [--cors-origin ORIGIN]\n"
           "                        [--trusted-proxy CIDR]... [--proxy-protocol] [--config FILE]\n"
           "                        [--metrics-token-file FILE] [--log-format text|json]\n"
           "                        [--smtp-url URL --smtp-from ADDRESS [--smtp-reply-to ADDRESS]\n"
           "                         [--smtp-user NAME --smtp-password-file FILE] [--smtp-ca-file FILE]\n"
           "                         [--smtp-retry-seconds N]]\n"
           "  propwash-server title-data --db FILE|URI set KEY VALUE\n"
           "  propwash-server title-data --db FILE|URI list\n"
           "  propwash-server outbox --db FILE|URI list\n"
           "  propwash-server outbox --db FILE|URI delete ID\n"
           "  propwash-server history --db FILE|URI list PLAYER-ID\n"
           "  propwash-server history --db FILE|URI restore PLAYER-ID VERSION\n"
           "  propwash-server account --db FILE|URI delete PLAYER-ID|EMAIL\n"
           "  propwash-server account --db FILE|URI export PLAYER-ID|EMAIL\n"
           "  (every admin command takes --config FILE instead of --db: the serve file's db and db-password)\n"
           "Defaults: --listen 127.0.0.1:8080 --db propwash.db --title-id 7A1F3, Argon2id m=19 MiB t=2.\n";
}

}  // namespace propwash::server
