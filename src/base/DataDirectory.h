#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace propwash::platform {

// Where the game keeps its files: the --data directory when given, else $XDG_DATA_HOME/propwash, else
// ~/.local/share/propwash (./propwash-data when not even HOME is set).
class DataDirectory {
public:
    static constexpr std::string_view PrefsFileName = "prefs.sqlite";

    // overrideDir: the --data value, empty when none was given.
    static std::filesystem::path Resolve(std::string_view overrideDir);
    // Creates the directory (readable by the user only) when missing. False, with a reason, on failure.
    static bool Ensure(const std::filesystem::path& directory, std::string& error);
    static std::filesystem::path PrefsFile(const std::filesystem::path& directory);
    // Where files go that can be made again (painted pictures): $XDG_CACHE_HOME/propwash, else
    // ~/.cache/propwash; empty when not even HOME is set.
    static std::filesystem::path CacheDirectory();
};

}  // namespace propwash::platform
