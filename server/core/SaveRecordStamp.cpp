/*
 * Replaces the time field of a JSON save record by parsing the text, setting the field and writing
 * it out again.
 */
#include "server/core/SaveRecordStamp.h"

#include <ctime>

#include <nlohmann/json.hpp>

namespace propwash::server {

std::optional<std::string> SaveRecordStamp::Restamped(const std::string& record,
                                                      std::chrono::system_clock::time_point at) {
    // Ordered, so the fields keep the order the game wrote them in.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(record, nullptr, false);
    // With exceptions off, broken JSON parses to a discarded value, which is no object either, so
    // this one test refuses it along with arrays and plain values.
    if (!parsed.is_object()) return std::nullopt;
    parsed["lastSaveTime"] = LocalDateText(at);
    // An indent of -1 writes compact JSON; the replace handler substitutes invalid UTF-8, where
    // the default would throw.
    return parsed.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string SaveRecordStamp::LocalDateText(std::chrono::system_clock::time_point at) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
    return text;
}

}  // namespace propwash::server
