/*
 * Turns a TOML file into a list of entries for the caller to check against its options, and keeps
 * the two passwords apart from that list. The bytes and the file's status come from one
 * descriptor; the status is then used to judge owner and mode, but only if a password key turns
 * up, so a file without passwords may be readable by others. Each top-level value becomes a switch
 * or a list of texts. The first problem ends the load with `error` set, and entries gathered
 * before it stay in the caller's vector.
 */
#include "server/cli/ServeConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <toml++/toml.h>

namespace propwash::server {
namespace {

constexpr const char* kPasswordKey = "db-password";
constexpr const char* kSmtpPasswordKey = "smtp-password";
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Needs a node that passed IsScalar: anything else reaches the last branch, where the float
// pointer would be null. Floats take their shortest exact form, so 2.0 becomes "2" and 0.5 stays
// "0.5".
std::string TextOf(const toml::node& node) {
    if (const auto* text = node.as_string()) return text->get();
    if (const auto* integer = node.as_integer()) return std::to_string(integer->get());
    char digits[32];
    auto [end, failure] = std::to_chars(digits, digits + sizeof digits, node.as_floating_point()->get());
    return failure == std::errc() ? std::string(digits, end) : std::string();
}

bool IsScalar(const toml::node& node) { return node.is_string() || node.is_integer() || node.is_floating_point(); }

// The file is read through one descriptor, so the file checked is the file read.
bool ReadPrivately(const std::string& path, std::string& text, struct stat& status, std::string& error) {
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (file < 0) {
        error = "cannot read config file " + path + ": " + std::strerror(errno);
        return false;
    }
    // The tests run left to right, so the mode and size are looked at only after fstat has filled
    // them in. A false result skips the loop below but still reaches close().
    bool read = fstat(file, &status) == 0 && S_ISREG(status.st_mode) &&
                static_cast<std::size_t>(status.st_size) <= kMaxFileBytes;
    if (!read) error = "config file " + path + " is not a regular file of at most 1 MiB";
    char buffer[8192];
    while (read) {
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        // A signal can interrupt a read before any byte arrives; that is no failure, so the read
        // is tried again. A result of 0 is the end of the file and leaves `read` true.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = "cannot read config file " + path + ": " + std::strerror(errno);
            read = false;
        }
        break;
    }
    close(file);
    return read;
}

// Line `number` (from 1) of the text.
std::string_view LineOf(std::string_view text, std::size_t number) {
    // Drops one line per round: for "a\nb\nc" and number 2, "a\n" goes and "b" is returned. A
    // number past the end gives an empty view. The result points into `text`, which must outlive
    // it.
    for (std::size_t line = 1; line < number && !text.empty(); ++line) {
        const std::size_t end = text.find('\n');
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return text.substr(0, text.find('\n'));
}

// Where the file stops being TOML and why, unless that line holds the password: the parser's
// reason may quote what it read there.
std::string ParseFailure(const std::string& path, std::string_view text, const toml::parse_error& failure) {
    const toml::source_position& at = failure.source().begin;
    std::string where = path + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
    const std::string_view line = LineOf(text, at.line);
    // Looks for the key names, not the password itself, so a comment that mentions one also gets
    // the short message. The position is reported either way.
    if (line.find(kPasswordKey) != std::string_view::npos || line.find(kSmtpPasswordKey) != std::string_view::npos) {
        return where + ": not TOML";
    }
    return where + ": " + std::string(failure.description());
}

// Checks type, then owner, then mode, and writes `password` last, so a refused file leaves it as
// it was. No message here repeats the value.
bool TakePassword(const std::string& path, const std::string& key, const toml::node& node, const struct stat& status,
                  std::string& password, std::string& error) {
    if (!node.is_string()) {
        error = path + ": " + key + " must be a string";
        return false;
    }
    if (status.st_uid != geteuid()) {
        error = path + " holds " + key + " but belongs to another user; it must be the server's own file (mode 0600)";
        return false;
    }
    // 0600 & 077 is 0 and passes; 0640 leaves 040 and is refused, with "0640" in the message.
    if ((status.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        error = path + " holds " + key + " but others may read it (mode " + mode + "): chmod 600 " + path;
        return false;
    }
    password = node.as_string()->get();
    return true;
}

// `no-rate-limits = true` sets switchValue, `threads = 64` gives the one text "64", and an array
// gives a text per element. An empty array leaves both unset. A boolean inside an array is
// refused, since IsScalar leaves booleans out.
bool ReadEntry(const std::string& path, const std::string& key, const toml::node& node,
               ServeConfigFile::Entry& entry, std::string& error) {
    entry.key = key;
    if (const auto* flag = node.as_boolean()) {
        entry.switchValue = flag->get();
        return true;
    }
    if (IsScalar(node)) {
        entry.values.push_back(TextOf(node));
        return true;
    }
    if (const auto* list = node.as_array()) {
        for (const toml::node& element : *list) {
            if (!IsScalar(element)) {
                error = path + ": " + key + " lists values that are not strings or numbers";
                return false;
            }
            entry.values.push_back(TextOf(element));
        }
        return true;
    }
    error = path + ": " + key + (node.is_table() ? " is a table; every setting is a top-level key"
                                                 : " is a date or time, which no setting takes");
    return false;
}

}  // namespace

bool ServeConfigFile::Load(const std::string& path, std::vector<Entry>& entries, std::string& databasePassword,
                           std::string& error) {
    // Runs the full load, so an smtp-password is still checked and can fail it, but is then
    // dropped. A file without db-password sets the caller's string to empty.
    Secrets secrets;
    if (!Load(path, entries, secrets, error)) return false;
    databasePassword = secrets.databasePassword;
    return true;
}

bool ServeConfigFile::Load(const std::string& path, std::vector<Entry>& entries, Secrets& secrets, std::string& error) {
    std::string text;
    struct stat status {};
    if (!ReadPrivately(path, text, status, error)) return false;
    toml::table table;
    try {
        table = toml::parse(text, std::string_view(path));
    } catch (const toml::parse_error& failure) {
        error = ParseFailure(path, text, failure);
        return false;
    }
    for (auto&& [name, node] : table) {
        const std::string key(name.str());
        // Passwords leave the loop here and never become entries, so code that handles or prints
        // entries does not meet them.
        if (key == kPasswordKey || key == kSmtpPasswordKey) {
            std::string& password = key == kPasswordKey ? secrets.databasePassword : secrets.smtpPassword;
            if (!TakePassword(path, key, node, status, password, error)) return false;
            continue;
        }
        Entry entry;
        if (!ReadEntry(path, key, node, entry, error)) return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

}  // namespace propwash::server
