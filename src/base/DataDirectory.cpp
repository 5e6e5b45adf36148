/*
 * Works out the folders for saved data and for the cache from the environment, and creates a data
 * folder on request. Resolve and CacheDirectory just build paths; Ensure is the one that touches
 * the disk, so it has to run before files are written there.
 */
#include "base/DataDirectory.h"

#include <cstdlib>
#include <system_error>

namespace propwash::platform {
namespace {

// An unset variable and an empty one both come back as an empty view, so callers treat them alike.
std::string_view Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view{} : std::string_view(value);
}

}  // namespace

std::filesystem::path DataDirectory::Resolve(std::string_view overrideDir) {
    if (!overrideDir.empty()) return std::filesystem::path(overrideDir);
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const std::filesystem::path xdg(Environment("XDG_DATA_HOME"));
    if (!xdg.empty() && xdg.is_absolute()) return xdg / "propwash";
    const std::string_view home = Environment("HOME");
    if (!home.empty()) return std::filesystem::path(home) / ".local" / "share" / "propwash";
    return std::filesystem::path("propwash-data");
}

bool DataDirectory::Ensure(const std::filesystem::path& directory, std::string& error) {
    std::error_code status;
    // A directory that already exists keeps its permissions.
    if (std::filesystem::is_directory(directory, status)) return true;
    // create_directories also returns false when it had nothing to create, so the error code
    // decides whether it failed.
    if (!std::filesystem::create_directories(directory, status) && status) {
        error = status.message();
        return false;
    }
    // Saves hold the player's e-mail address: keep them private to the user.
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 status);
    // A failure to set the permissions is not reported; the directory exists and can be used.
    return true;
}

std::filesystem::path DataDirectory::PrefsFile(const std::filesystem::path& directory) {
    return directory / std::string(PrefsFileName);
}

// Unlike Resolve, this has no fallback in the working directory, so callers must check for an
// empty path.
std::filesystem::path DataDirectory::CacheDirectory() {
    const std::filesystem::path xdg(Environment("XDG_CACHE_HOME"));
    if (!xdg.empty() && xdg.is_absolute()) return xdg / "propwash";
    const std::string_view home = Environment("HOME");
    if (!home.empty()) return std::filesystem::path(home) / ".cache" / "propwash";
    return {};
}

}  // namespace propwash::platform
