/*
 * Turns a secret into the 64 hex digits of its SHA-256; the form with a kind hashes the kind, a
 * colon and the secret by way of the other form.
 */
#include "server/core/TokenHash.h"

#include <sodium.h>

namespace propwash::server {

std::string TokenHash::Of(std::string_view secret) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return std::string(hex);
}

std::string TokenHash::Of(std::string_view kind, std::string_view secret) {
    std::string tagged;
    tagged.reserve(kind.size() + 1 + secret.size());
    tagged.append(kind).append(":").append(secret);
    std::string hash = Of(tagged);
    // The joined copy holds the secret in clear, so it is wiped before its memory is freed.
    sodium_memzero(tagged.data(), tagged.size());
    return hash;
}

}  // namespace propwash::server
