#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/PrivateFile.h"

namespace propwash::platform {

// Secrets the game must remember between starts (the account password, the guest identifier),
// kept apart from the preference store in one file only the user can read (0600), replaced
// atomically on every change. No OS keyring is used. Secrets never reach the log; names are
// 1 to 64 characters of [A-Za-z0-9_.-].
class CredentialStore {
public:
    explicit CredentialStore(std::filesystem::path dataDirectory);

    bool Save(std::string_view name, std::string_view secret);
    std::optional<std::string> Load(std::string_view name) const;
    // True when the entry is gone afterwards (also when it never existed).
    bool Erase(std::string_view name);

    const std::filesystem::path& FilePath() const { return _file.Path(); }

    static constexpr const char* kFileName = "credentials";
    static bool IsValidName(std::string_view name);

private:
    using Entries = std::map<std::string, std::string, std::less<>>;

    Entries ReadEntries() const;
    bool WriteEntries(const Entries& entries) const;

    PrivateFile _file;
};

}  // namespace propwash::platform
