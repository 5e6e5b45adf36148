/*
 * Draws random bytes and spells them as hex, wiping the raw copy; callers get an empty string when
 * libsodium cannot start.
 */
#include "server/core/RandomToken.h"

#include <sodium.h>

#include <vector>

namespace propwash::server {

std::string RandomToken::Hex(std::size_t bytes) {
    if (sodium_init() < 0) return {};
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // The extra char is for the terminating zero sodium_bin2hex writes; pop_back drops it, so 16
    // bytes give 32 characters.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    sodium_memzero(raw.data(), raw.size());
    return hex;
}

}  // namespace propwash::server
