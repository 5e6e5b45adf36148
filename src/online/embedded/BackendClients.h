#pragma once

#include <memory>
#include <string>

#include "online/BackendClient.h"
#include "online/BackendClientOptions.h"

namespace propwash::platform {

// Builds the backend client the options ask for.
class BackendClients {
public:
    // Returns nullptr and a reason in *error for a bad server URL (plain http to a host that is not this
    // machine included), a bad title identifier or an embedded database that cannot be opened.
    static std::unique_ptr<BackendClient> Create(const BackendClientOptions& options, std::string* error);
};

}  // namespace propwash::platform
