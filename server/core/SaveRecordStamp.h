#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace propwash::server {

// The game's save record (the "Data" entry) is a JSON object whose "lastSaveTime" tells, in the
// device's local time ("23.12.2026 06:48:28"), when it was made. At login the game offers its own
// local save instead of the cloud's when the local one is newer than that, so a record brought back
// from the save history is stamped with the time it was brought back.
class SaveRecordStamp {
public:
    // The record with "lastSaveTime" set to `at` in this host's local time (TZ), every other field
    // as it was and in its order; nullopt when the text is not a JSON object.
    static std::optional<std::string> Restamped(const std::string& record, std::chrono::system_clock::time_point at);
    // "dd.MM.yyyy HH:mm:ss" in this host's local time.
    static std::string LocalDateText(std::chrono::system_clock::time_point at);
};

}  // namespace propwash::server
