#pragma once

#include <string>

#include "platform/AsyncBackendClient.h"
#include "platform/HttpBackendSettings.h"
#include "platform/ServerEndpoint.h"

namespace propwash::platform {

// The backend client that talks to a propwash-server process over HTTP(S).
class HttpBackendClient : public AsyncBackendClient {
public:
    // The endpoint comes from ServerEndpoint::Parse, which already refused plain http to other hosts.
    HttpBackendClient(const ServerEndpoint& endpoint, const HttpBackendSettings& settings, std::string titleId);
};

}  // namespace propwash::platform
