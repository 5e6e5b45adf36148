/*
 * Keeps named secrets in one small text file that is read afresh for each lookup or change and
 * rewritten whole. Save and Erase read the entries into a sorted map, alter it and write it back;
 * Load looks the name up in such a map. Names are checked first, so a tab or newline in a name
 * cannot break the line format, and hex encoding keeps those bytes out of the secret's part.
 */
#include "online/CredentialStore.h"

#include <algorithm>

#include "shared/Log.h"

namespace propwash::platform {
namespace {

// One entry per line: the name, a tab, the secret's bytes in hex (so any byte may be in a secret).
std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // High half first: the byte 0x4A becomes "4a".
        hex.push_back(kDigits[c >> 4]);
        hex.push_back(kDigits[c & 15]);
    }
    return hex;
}

// Gives -1 for a character that is not a hex digit, which makes FromHex reject the whole text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = HexValue(hex[i]);
        int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // For "4a" this is 4 * 16 + 10 = 74, the byte 0x4A again.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

}  // namespace

CredentialStore::CredentialStore(std::filesystem::path dataDirectory) : _file(dataDirectory / kFileName) {}

bool CredentialStore::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
}

CredentialStore::Entries CredentialStore::ReadEntries() const {
    Entries entries;
    std::optional<std::string> content = _file.Read();
    if (!content) return entries;
    std::string_view rest = *content;
    bool damaged = false;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        // Without a final newline, end is npos and substr takes all that is left, so the last line
        // still counts.
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty()) continue;
        std::size_t tab = line.find('\t');
        std::optional<std::string> secret;
        // An empty secret is valid: nothing after the tab decodes to an empty string, not to
        // nullopt.
        if (tab != std::string_view::npos && IsValidName(line.substr(0, tab))) secret = FromHex(line.substr(tab + 1));
        if (!secret) {
            damaged = true;
            continue;
        }
        // A name that occurs twice keeps the secret of its later line.
        entries[std::string(line.substr(0, tab))] = std::move(*secret);
    }
    if (damaged) Log::Warning("skipped damaged lines in " + _file.Path().string());
    return entries;
}

bool CredentialStore::WriteEntries(const Entries& entries) const {
    std::string content;
    for (const auto& [name, secret] : entries) content += name + "\t" + ToHex(secret) + "\n";
    return _file.Write(content);
}

bool CredentialStore::Save(std::string_view name, std::string_view secret) {
    if (!IsValidName(name)) {
        Log::Error("credential name not allowed; nothing saved");
        return false;
    }
    Entries entries = ReadEntries();
    auto found = entries.find(name);
    // An unchanged secret counts as saved without rewriting the file.
    if (found != entries.end() && found->second == secret) return true;
    entries[std::string(name)] = std::string(secret);
    return WriteEntries(entries);
}

std::optional<std::string> CredentialStore::Load(std::string_view name) const {
    if (!IsValidName(name)) return std::nullopt;
    Entries entries = ReadEntries();
    auto found = entries.find(name);
    if (found == entries.end()) return std::nullopt;
    return found->second;
}

bool CredentialStore::Erase(std::string_view name) {
    // Save refuses such a name, so there is no entry to remove.
    if (!IsValidName(name)) return true;
    Entries entries = ReadEntries();
    auto found = entries.find(name);
    if (found == entries.end()) return true;
    entries.erase(found);
    // With the last entry gone, the file itself is removed instead of being left empty.
    if (entries.empty()) return _file.Remove();
    return WriteEntries(entries);
}

}  // namespace propwash::platform
