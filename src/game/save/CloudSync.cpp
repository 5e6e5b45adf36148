#include "game/save/CloudSync.h"

#include <cstdint>
#include <cstdio>

#include "game/save/DataJson.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"

namespace propwash {

std::string CloudSync::Digest(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string CloudSync::ProgressDigest(const Data& record) {
    Data progress = record;
    progress.lastSaveTime.clear();
    return Digest(DataJson::ToJson(progress));
}

void CloudSync::Sending(std::string_view text) { PlayerPrefsSafe::SetString(keys::SentRecordDigest, Digest(text)); }

void CloudSync::Acknowledged(std::string_view playerId, std::string_view text, const Data& record) {
    PlayerPrefsSafe::SetString(keys::SyncedPlayerId, playerId);
    PlayerPrefsSafe::SetString(keys::SyncedRecordDigest, Digest(text));
    PlayerPrefsSafe::SetString(keys::SyncedProgressDigest, ProgressDigest(record));
}

bool CloudSync::HasUnsentProgress(const Data& current) {
    return ProgressDigest(current) != PlayerPrefsSafe::GetString(keys::SyncedProgressDigest);
}

bool CloudSync::LastSyncedWas(std::string_view playerId) {
    return !playerId.empty() && PlayerPrefsSafe::GetString(keys::SyncedPlayerId) == playerId;
}

bool CloudSync::CloudIsThisDevicesRecord(std::string_view cloudText) {
    const std::string cloud = Digest(cloudText);
    return cloud == PlayerPrefsSafe::GetString(keys::SyncedRecordDigest) ||
           cloud == PlayerPrefsSafe::GetString(keys::SentRecordDigest);
}

}  // namespace propwash
