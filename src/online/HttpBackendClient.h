#pragma once

#include <string>

#include "online/AsyncBackendClient.h"
#include "online/HttpBackendSettings.h"
#include "online/ServerEndpoint.h"

namespace propwash::platform {

// The backend client that talks to a propwash-server process over HTTP(S).
class HttpBackendClient : public AsyncBackendClient {
public:
    // The endpoint comes from ServerEndpoint::Parse, which already refused plain http to other hosts.
    HttpBackendClient(const ServerEndpoint& endpoint, const HttpBackendSettings& settings, std::string titleId);
};

}  // namespace propwash::platform
