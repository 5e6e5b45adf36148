#pragma once

#include <cstddef>
#include <string>

namespace propwash::server {

// Unpredictable identifiers from the operating system's random source (libsodium randombytes_buf).
class RandomToken {
public:
    // `bytes` random bytes as lower-case hex: 32 bytes give a 256-bit token of 64 characters.
    static std::string Hex(std::size_t bytes);
};

}  // namespace propwash::server
