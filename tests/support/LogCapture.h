/*
 * Takes over the shared log sink and stores lines under a mutex, so other threads may log while a
 * test reads copies.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "shared/Log.h"

// Collects the diagnostic log's lines while it lives.
class LogCapture {
public:
    LogCapture() {
        propwash::Log::SetSink([this](propwash::Log::Level, std::string_view line) {
            std::lock_guard lock(_mutex);
            _lines.emplace_back(line);
        });
    }
    // The sink's lambda holds this, so it is removed before the members go.
    ~LogCapture() { propwash::Log::SetSink({}); }

    std::vector<std::string> Lines() const {
        std::lock_guard lock(_mutex);
        return _lines;
    }
    bool AnyContains(const std::string& text) const {
        // Searches a copy, with the mutex already released.
        for (const std::string& line : Lines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    mutable std::mutex _mutex;
    std::vector<std::string> _lines;
};
