/*
 * Builds one log record as a JSON object and serialises it compactly.
 */
#include "server/core/JsonLogLine.h"

#include <nlohmann/json.hpp>

#include "server/core/IsoTime.h"

namespace propwash::server {

std::string JsonLogLine::Format(std::chrono::system_clock::time_point time, Log::Level level,
                                std::string_view message) {
    const nlohmann::json line = {
        {"time", IsoTime::Format(time)}, {"level", std::string(Log::LevelName(level))}, {"message", message}};
    // Indent -1 keeps the record on one line; the default strict handler would throw on invalid
    // UTF-8.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace propwash::server
