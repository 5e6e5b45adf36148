#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "server/storage/Storage.h"

namespace propwash::server {

// A player's own data as one JSON object, for the player (/v1/account/export) and for the
// operator (`account export`): the account (id, e-mail or guest, created), every data entry with
// its time, and every kept version of the save. Nothing secret: no hashes, tokens or credentials.
class AccountExport {
public:
    // NotFound when there is no such account.
    static StorageResult<nlohmann::json> Build(Storage& storage, const std::string& playerId);
};

}  // namespace propwash::server
