/*
 * Gathers an account record, its data entries and its kept save versions from storage into one
 * JSON object. Build reads them in that order and stops at the first storage error, so a caller
 * gets a complete object or a status alone.
 */
#include "server/core/AccountExport.h"

#include "server/core/IsoTime.h"

namespace propwash::server {
namespace {

using nlohmann::json;

// Build answers NotFound only for a missing account. A NotFound from a later read therefore
// becomes Failed, and any other status passes through unchanged.
template <class T>
StorageResult<json> Failed(const StorageResult<T>& result) {
    return StorageResult<json>::Status(result.status == StorageStatus::NotFound ? StorageStatus::Failed
                                                                                : result.status);
}

// A guest is recognised by the empty e-mail, which is exported as null. The creation time is
// stored in seconds, so it is multiplied by 1000: 5 becomes 5000 ms.
json AccountJson(const AccountRecord& account) {
    return {{"playerId", account.playerId},
            {"email", account.email.empty() ? json(nullptr) : json(account.email)},
            {"guest", account.email.empty()},
            {"createdAt", IsoTime::FromUnixMilliseconds(account.createdAtUnix * 1000)}};
}

}  // namespace

StorageResult<json> AccountExport::Build(Storage& storage, const std::string& playerId) {
    StorageResult<AccountRecord> account = storage.FindAccountByPlayerId(playerId);
    if (!account.ok()) return StorageResult<json>::Status(account.status);
    StorageResult<std::map<std::string, StoredDataEntry>> entries = storage.GetPlayerData(playerId);
    if (!entries.ok()) return Failed(entries);
    StorageResult<std::vector<DataVersion>> history = storage.ListDataHistory(playerId);
    if (!history.ok()) return Failed(history);

    json data = json::object();
    for (const auto& [name, entry] : *entries.value) {
        data[name] = {{"value", entry.value}, {"lastUpdated", IsoTime::FromUnixMilliseconds(entry.updatedAtUnixMs)}};
    }
    json versions = json::array();
    for (const DataVersion& version : *history.value) {
        StorageResult<std::string> value = storage.GetDataVersion(playerId, version.id);
        if (value.status == StorageStatus::NotFound) continue;  // thinned away meanwhile
        if (!value.ok()) return Failed(value);
        versions.push_back({{"id", version.id},
                            {"savedAt", IsoTime::FromUnixMilliseconds(version.savedAtMs)},
                            {"value", *value.value}});
    }
    return StorageResult<json>::Found(
        json{{"account", AccountJson(*account.value)}, {"entries", data}, {"history", versions}});
}

}  // namespace propwash::server
