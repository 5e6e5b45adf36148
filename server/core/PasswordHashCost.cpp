/*
 * Takes both ends of the permitted Argon2id cost from libsodium's own constants, so the smallest
 * cost and the range check, inclusive at both ends, cannot disagree.
 */
#include "server/core/PasswordHashCost.h"

#include <sodium.h>

namespace propwash::server {

PasswordHashCost PasswordHashCost::Minimum() {
    return PasswordHashCost{crypto_pwhash_argon2id_OPSLIMIT_MIN, crypto_pwhash_argon2id_MEMLIMIT_MIN};
}

bool PasswordHashCost::IsAccepted() const {
    return opsLimit >= crypto_pwhash_argon2id_OPSLIMIT_MIN && opsLimit <= crypto_pwhash_argon2id_OPSLIMIT_MAX &&
           memLimitBytes >= crypto_pwhash_argon2id_MEMLIMIT_MIN && memLimitBytes <= crypto_pwhash_argon2id_MEMLIMIT_MAX;
}

}  // namespace propwash::server
