#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "shared/Log.h"

namespace propwash::server {

// One log line as one JSON object (`--log-format json`), for log collectors:
// {"level":"info","message":"...","time":"2026-12-25T06:21:37.123Z"}. Every control character of
// the message is escaped by the JSON encoder (a forged line break stays inside the string) and bytes
// that are not UTF-8 are replaced, so each line always parses.
class JsonLogLine {
public:
    static std::string Format(std::chrono::system_clock::time_point time, Log::Level level, std::string_view message);
};

}  // namespace propwash::server
