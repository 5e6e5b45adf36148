#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace propwash::server {

// The one text form of instants in answers: ISO 8601 UTC with milliseconds, "2026-12-23T03:48:28.000Z".
class IsoTime {
public:
    static std::string Format(std::chrono::system_clock::time_point instant);
    static std::string FromUnixMilliseconds(std::int64_t milliseconds);
    static std::int64_t UnixMilliseconds(std::chrono::system_clock::time_point instant);
    static std::int64_t UnixSeconds(std::chrono::system_clock::time_point instant);
};

}  // namespace propwash::server
