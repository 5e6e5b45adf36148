/*
 * Gives a test its own preference store and its own log, both by swapping shared state on
 * construction. ScopedStore hands the old store back when it ends, so nested scopes must end in
 * reverse order; LogCapture resets the sink to an empty one and does not bring back an earlier
 * sink.
 */
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/Log.h"
#include "prefs/MemoryPreferenceStore.h"
#include "prefs/PlayerPrefs.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::testing {



// Installs a store in PlayerPrefs for one test and puts the previous one back afterwards.
class ScopedStore {
public:
    // Install returns the store it replaces, which is kept here for the destructor.
    explicit ScopedStore(std::unique_ptr<platform::PreferenceStore> store)
        : _previous(platform::PlayerPrefs::Install(std::move(store))) {}
    ScopedStore() : ScopedStore(std::make_unique<platform::MemoryPreferenceStore>()) {}
    ~ScopedStore() { platform::PlayerPrefs::Install(std::move(_previous)); }
    ScopedStore(const ScopedStore&) = delete;
    ScopedStore& operator=(const ScopedStore&) = delete;

    // Returns whichever store is installed now, which is a nested scope's store while one lives.
    platform::PreferenceStore& Store() const { return platform::PlayerPrefs::Store(); }

private:
    std::unique_ptr<platform::PreferenceStore> _previous;
};

// Collects log lines for one test instead of printing them.
class LogCapture {
public:
    LogCapture() {
        // Appends without a lock, so logging and reading belong on one thread.
        Log::SetSink([this](Log::Level, std::string_view line) { _lines.emplace_back(line); });
    }
    ~LogCapture() { Log::SetSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return _lines; }
    bool Contains(std::string_view text) const {
        for (const auto& line : _lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    std::vector<std::string> _lines;
};

}  // namespace propwash::testing
