#pragma once

#include <optional>
#include <string>

#include "server/http/ApiRequest.h"
#include "server/http/ApiResponse.h"

namespace propwash::server {

// Which web page may call the API from a browser: the one configured origin (the game's page,
// propwash-server --cors-origin), or none. Only the /v1/ routes are offered; the recovery page and
// /health never are. Answers to other origins carry no CORS headers, so browsers keep their
// scripts from reading them.
class CorsPolicy {
public:
    explicit CorsPolicy(std::string allowedOrigin);

    // The answer to a browser's preflight (OPTIONS before a call with a token or a JSON body) from the
    // allowed origin, or nullopt for any other request.
    std::optional<ApiResponse> Preflight(const ApiRequest& head) const;
    // Lets the allowed page read this answer; leaves every other answer as it is (but for Vary).
    void Allow(const ApiRequest& request, ApiResponse& answer) const;

private:
    bool Allows(const ApiRequest& request) const;

    std::string _allowedOrigin;
};

}  // namespace propwash::server
