/*
 * Tracks which record the cloud should hold, using four saved strings: a player id, two digests of
 * the last synced record and a space-separated list of digests still awaiting an answer. Sending
 * appends to that list, Acknowledged moves the synced mark and trims the list, and TookCloudRecord
 * moves the mark and empties it. The queries only compare fresh digests with those strings.
 * Sending must run before the answer to the same text is handled, or its digest would stay listed
 * as pending.
 */
#include "game/save/CloudSync.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

#include "game/save/DataJson.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"

namespace propwash {
namespace {

std::vector<std::string> SentDigests() {
    std::vector<std::string> digests;
    std::istringstream words(PlayerPrefsSafe::GetString(keys::SentRecordDigests));
    for (std::string digest; words >> digest;) digests.push_back(digest);
    return digests;
}

void SetSentDigests(const std::vector<std::string>& digests) {
    std::string text;
    for (const std::string& digest : digests) text += (text.empty() ? "" : " ") + digest;
    PlayerPrefsSafe::SetString(keys::SentRecordDigests, text);
}

void SetSynced(std::string_view playerId, std::string_view text, const Data& record) {
    PlayerPrefsSafe::SetString(keys::SyncedPlayerId, playerId);
    PlayerPrefsSafe::SetString(keys::SyncedRecordDigest, CloudSync::Digest(text));
    PlayerPrefsSafe::SetString(keys::SyncedProgressDigest, CloudSync::ProgressDigest(record));
}

}  // namespace

std::string CloudSync::Digest(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        // Without the cast, bytes above 0x7F would sign-extend where char is signed, changing the
        // digest of non-ASCII text.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // Sixteen zero-padded digits and the terminator; a digest never contains a space, so the saved
    // list splits cleanly.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string CloudSync::ProgressDigest(const Data& record) {
    Data progress = record;
    // Otherwise two records differing only in save time would count as different progress.
    progress.lastSaveTime.clear();
    return Digest(DataJson::ToJson(progress));
}

void CloudSync::Sending(std::string_view text) {
    std::vector<std::string> digests = SentDigests();
    digests.push_back(Digest(text));
    // The 17th pending digest pushes out the first.
    if (digests.size() > kRememberedSends) digests.erase(digests.begin(), digests.end() - kRememberedSends);
    SetSentDigests(digests);
}

// Answers come back in the order of the sends, so the acknowledged record is the oldest one sent
// that is still remembered with its text.
void CloudSync::Acknowledged(std::string_view playerId, std::string_view text, const Data& record) {
    SetSynced(playerId, text, record);
    std::vector<std::string> digests = SentDigests();
    const auto acknowledged = std::find(digests.begin(), digests.end(), Digest(text));
    // With A, B, C pending, acknowledging B leaves C; a digest no longer listed removes nothing.
    if (acknowledged != digests.end()) digests.erase(digests.begin(), acknowledged + 1);
    SetSentDigests(digests);
}

void CloudSync::TookCloudRecord(std::string_view playerId, std::string_view text, const Data& record) {
    SetSynced(playerId, text, record);
    SetSentDigests({});
}

bool CloudSync::HasUnsentProgress(const Data& current) {
    return ProgressDigest(current) != PlayerPrefsSafe::GetString(keys::SyncedProgressDigest);
}

bool CloudSync::LastSyncedWas(std::string_view playerId) {
    // An empty id never matches, even when the stored one is empty too.
    return !playerId.empty() && PlayerPrefsSafe::GetString(keys::SyncedPlayerId) == playerId;
}

bool CloudSync::CloudIsThisDevicesRecord(std::string_view cloudText) {
    const std::string cloud = Digest(cloudText);
    const std::vector<std::string> sent = SentDigests();
    return cloud == PlayerPrefsSafe::GetString(keys::SyncedRecordDigest) ||
           std::find(sent.begin(), sent.end(), cloud) != sent.end();
}

}  // namespace propwash
