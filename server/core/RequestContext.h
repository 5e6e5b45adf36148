#pragma once

#include <string>

namespace propwash::server {

// Who is calling, for the limits kept per network address. The HTTP layer fills in the peer's
// address; the game's in-process backend passes "embedded".
struct RequestContext {
    std::string clientAddress;
};

}  // namespace propwash::server
