#pragma once

#include <string>
#include <string_view>

namespace propwash::server {

// SHA-256 of secrets that carry their own entropy (session and recovery tokens) or that must be
// found again by value (guest identifiers), as lower-case hex. Only these hashes are stored.
class TokenHash {
public:
    static std::string Of(std::string_view secret);
    // Hash of a secret of a given kind ("customid", ...), so equal texts of two kinds never collide.
    static std::string Of(std::string_view kind, std::string_view secret);
};

}  // namespace propwash::server
