#pragma once

#include <memory>
#include <string>

#include "online/AsyncBackendClient.h"
#include "online/BackendClientOptions.h"

namespace propwash::platform {

// The game's own backend, in-process: the server core over DIR/backend.sqlite in the game's data
// directory, on one worker thread, answering through MainThreadQueue like the HTTP client. Its
// "CheckDate" reads the game's clock, so a set clock and the backend agree. Recovery e-mails wait in
// the database's outbox (there is no mail relay on a player's machine).
class EmbeddedBackendClient : public AsyncBackendClient {
public:
    // nullptr and a reason in *error when the data directory or the database cannot be used.
    static std::unique_ptr<EmbeddedBackendClient> Open(const BackendClientOptions& options, std::string* error);

private:
    using AsyncBackendClient::AsyncBackendClient;
};

}  // namespace propwash::platform
