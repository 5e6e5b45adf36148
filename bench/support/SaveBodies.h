#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace propwash::bench {

// A 10 KB save record: JSON text with the quotes and numbers of the game's cloud record.
inline std::string TenKilobyteRecord() {
    std::string record = "{";
    for (int field = 0; record.size() < 10 * 1024 - 32; ++field) {
        record += "\"field" + std::to_string(field) + "\":" + std::to_string(field * 1.25) + ",";
    }
    record += "\"end\":0}";
    return record;
}

// The player-data update that saves it: {"data":{"Data":"<the record as JSON text>"}}.
inline const std::string& TenKilobyteUpdateBody() {
    static const std::string body = nlohmann::json{{"data", {{"Data", TenKilobyteRecord()}}}}.dump();
    return body;
}

}  // namespace propwash::bench
