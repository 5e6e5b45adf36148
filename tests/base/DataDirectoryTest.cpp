/*
 * Checks how the cache folder is chosen from XDG_CACHE_HOME and HOME. A table lists values of both
 * variables with the folder expected, and a scoped override puts each pair into the real process
 * environment before the folder is asked for. Leaving the scope brings the earlier environment
 * back, so the cases do not affect one another.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/DataDirectory.h"

namespace propwash::platform {
namespace {

// Sets (or unsets, for null) one environment variable for a scope.
class EnvironmentOverride {
public:
    EnvironmentOverride(const char* name, const char* value) : _name(name) {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer that getenv returned.
        if (const char* old = std::getenv(name)) _old = old;
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    ~EnvironmentOverride() {
        if (_old) ::setenv(_name.c_str(), _old->c_str(), 1); else ::unsetenv(_name.c_str());
    }

private:
    std::string _name;
    // Empty when the variable was not set at all, so that the destructor unsets it again instead
    // of leaving an empty string.
    std::optional<std::string> _old;
};

TEST(DataDirectory, TheCacheFolderFollowsXdgCacheHomeThenHome) {
    struct Case {
        const char* xdgCacheHome;
        const char* home;
        std::string folder;
    };
    const std::vector<Case> cases = {
        {"/var/cache/pilot", "/home/pilot", "/var/cache/pilot/propwash"},
        {nullptr, "/home/pilot", "/home/pilot/.cache/propwash"},
        {"", "/home/pilot", "/home/pilot/.cache/propwash"},
        {"relative/cache", "/home/pilot", "/home/pilot/.cache/propwash"},  // the XDG rules ignore it
        {"/var/cache/pilot", nullptr, "/var/cache/pilot/propwash"},
        {nullptr, nullptr, ""},  // nowhere to keep it: no cache
    };
    for (const Case& c : cases) {
        // Both overrides live for one pass of the loop and are undone in reverse order before the
        // next case starts.
        EnvironmentOverride xdg("XDG_CACHE_HOME", c.xdgCacheHome);
        EnvironmentOverride home("HOME", c.home);
        EXPECT_EQ(DataDirectory::CacheDirectory().string(), c.folder)
            << (c.xdgCacheHome ? c.xdgCacheHome : "unset") << " / " << (c.home ? c.home : "unset");
    }
}

}  // namespace
}  // namespace propwash::platform
