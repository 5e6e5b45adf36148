#include "server/core/PasswordHasher.h"

#include <sched.h>
#include <sodium.h>

#include <algorithm>
#include <thread>

#include "server/core/RandomToken.h"

namespace propwash::server {
namespace {

// The cores this process may run on (taskset, cgroup cpusets), not every core of the machine.
unsigned UsableCores() {
#ifdef __EMSCRIPTEN__
    return std::thread::hardware_concurrency();  // a page has no affinity to ask about
#else
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return static_cast<unsigned>(CPU_COUNT(&allowed));
    return std::thread::hardware_concurrency();
#endif
}

unsigned SlotCount(unsigned requested) {
    unsigned slots = requested != 0 ? requested : std::max(1u, UsableCores());
    return std::min(slots, 1024u);
}

}  // namespace

PasswordHasher::PasswordHasher(PasswordHashCost cost, unsigned maxConcurrent)
    : _cost(cost), _slots(SlotCount(maxConcurrent)) {}

std::optional<std::string> PasswordHasher::Hash(std::string_view password) {
    if (sodium_init() < 0) return std::nullopt;
    char out[crypto_pwhash_STRBYTES];
    _slots.acquire();  // libsodium's C functions throw nothing, so the slot always comes back
    int failed = crypto_pwhash_str_alg(out, password.data(), password.size(), _cost.opsLimit, _cost.memLimitBytes,
                                       crypto_pwhash_ALG_ARGON2ID13);
    _slots.release();
    if (failed != 0) return std::nullopt;
    return std::string(out);
}

bool PasswordHasher::Verify(const std::string& storedHash, std::string_view password) {
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return false;
    _slots.acquire();
    int mismatch = crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size());
    _slots.release();
    return mismatch == 0;
}

void PasswordHasher::VerifyNothing(std::string_view password) {
    // The decoy is made on first need, not at start (the game's embedded backend starts with every
    // run of the game); making it costs what a check costs, so the first call takes no longer.
    bool made = false;
    std::call_once(_decoyMade, [this, &made] {
        _decoyHash = Hash(RandomToken::Hex(16)).value_or(std::string());
        made = true;
    });
    if (!made && !_decoyHash.empty()) Verify(_decoyHash, password);
}

bool PasswordHasher::NeedsRehash(const std::string& storedHash) const {
    if (storedHash.empty() || storedHash.size() >= crypto_pwhash_STRBYTES) return true;
    return crypto_pwhash_str_needs_rehash(storedHash.c_str(), _cost.opsLimit, _cost.memLimitBytes) != 0;
}

}  // namespace propwash::server
