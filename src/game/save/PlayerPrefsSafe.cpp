#include "game/save/PlayerPrefsSafe.h"

#ifdef __EMSCRIPTEN__
#include <sodium.h>  // the browser build has no OpenSSL; the digest is the same SHA-256
#else
#include <openssl/evp.h>
#endif

#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "shared/Log.h"
#include "base/BitCast.h"
#include "base/TransparentStringHash.h"
#include "game/save/SavedKeys.h"
#include "prefs/PlayerPrefs.h"

namespace propwash {
namespace {

using platform::PlayerPrefs;

// Fixed for good: every protected value already saved on a device depends on these three constants.
constexpr std::uint32_t kSalt = 0x5A3C96E5u;
constexpr std::uint32_t kIntHashSeed = 0x2F6B3D19u;  // makes IntHash(0) non-zero, so a lone 0 never verifies
constexpr std::uint32_t kIntHashMulA = 0x7FEB352Du;
constexpr std::uint32_t kIntHashMulB = 0x846CA68Bu;

constexpr std::string_view kTrueText = "T";
constexpr std::string_view kFalseText = "F";

// A bijective mix of the 32-bit pattern (shift-xor-multiply, as the well-known low-bias 32-bit hash).
std::uint32_t IntHash(std::uint32_t pattern) {
    std::uint32_t x = pattern ^ kIntHashSeed;
    x ^= x >> 16;
    x *= kIntHashMulA;
    x ^= x >> 15;
    x *= kIntHashMulB;
    x ^= x >> 16;
    return x;
}

std::int32_t AsStored(std::uint32_t bits) { return platform::BitCast<std::int32_t>(bits); }
std::uint32_t AsBits(std::int32_t stored) { return platform::BitCast<std::uint32_t>(stored); }

#ifdef __EMSCRIPTEN__
constexpr std::size_t kMaxDigestSize = crypto_hash_sha256_BYTES;

unsigned int Sha256Digest(std::string_view text, unsigned char* digest) {
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return crypto_hash_sha256_BYTES;
}
#else
constexpr std::size_t kMaxDigestSize = EVP_MAX_MD_SIZE;

const EVP_MD* Sha256() {
    // Fetched once: a fetch per digest costs about three times the digest itself. Never freed, since
    // OpenSSL may already have cleaned up when static objects are destroyed.
    static const EVP_MD* const algorithm = [] {
        const EVP_MD* fetched = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        if (fetched == nullptr) {
            Log::Error("OpenSSL has no SHA256 provider; using the built-in digest table");
            fetched = EVP_sha256();
        }
        return fetched;
    }();
    return algorithm;
}

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

EVP_MD_CTX* DigestContext() {
    thread_local std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    return context.get();
}

// SHA-256 of text into digest; returns its length in bytes.
unsigned int Sha256Digest(std::string_view text, unsigned char* digest) {
    unsigned int length = 0;
    EVP_MD_CTX* context = DigestContext();
    const bool ok = context != nullptr && EVP_DigestInit_ex2(context, Sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, text.data(), text.size()) == 1 &&
                    EVP_DigestFinal_ex(context, digest, &length) == 1;
    if (!ok) {
        // Cannot happen with a working OpenSSL; the one-shot call is slower but independent of the context.
        EVP_Digest(text.data(), text.size(), digest, &length, Sha256(), nullptr);
    }
    return length;
}
#endif

// The two store keys of a protected value.
struct ProtectedKeys {
    std::string value;  // StringHash(key)
    std::string check;  // StringHash("_" + key)
    std::uint64_t valueHash = platform::PreferenceKeyHash(value);
    std::uint64_t checkHash = platform::PreferenceKeyHash(check);
};

// StringHash is a pure function of the key name, and the game reads the same few hundred names over
// and over, so each name's pair of digests is computed once and remembered. Values are never
// cached. A small direct-mapped table in front of the map answers a repeated name with one hash and one
// comparison, without the map's bucket division.
class DigestMemo {
public:
    const ProtectedKeys& KeysOf(std::string_view key) {
        const std::size_t hash = TransparentStringHash{}(key);
        FrontSlot& slot = _front[hash & (kFrontSlots - 1)];
        if (slot.name != nullptr && *slot.name == key) return *slot.keys;

        auto found = _remembered.find(key);
        if (found == _remembered.end()) {
            if (_remembered.size() >= kMaxRemembered) Forget();
            std::string checkName;
            checkName.reserve(key.size() + 1);
            checkName += '_';
            checkName += key;
            found = _remembered
                        .emplace(std::string(key),
                                 ProtectedKeys{PlayerPrefsSafe::StringHash(key), PlayerPrefsSafe::StringHash(checkName)})
                        .first;
        }
        slot = FrontSlot{&found->first, &found->second};  // map nodes never move
        return found->second;
    }

private:
    static constexpr std::size_t kFrontSlots = 512;
    // Far above the number of names the game uses; a runaway caller only costs recomputation.
    static constexpr std::size_t kMaxRemembered = 16384;

    struct FrontSlot {
        const std::string* name = nullptr;
        const ProtectedKeys* keys = nullptr;
    };

    void Forget() {
        _front.fill(FrontSlot{});
        _remembered.clear();
    }

    std::array<FrontSlot, kFrontSlots> _front{};
    std::unordered_map<std::string, ProtectedKeys, TransparentStringHash, std::equal_to<>> _remembered;
};

// The store itself is main-thread only, and so is this memo.
const ProtectedKeys& KeysOf(std::string_view key) {
    static DigestMemo memo;
    return memo.KeysOf(key);
}

// Writes a protected value: the masked pattern, then its check. These are two store writes, yet they
// cannot be stored one without the other: the store keeps a frame's writes in memory and commits them
// in one transaction at the end of the frame (platform::SqlitePreferenceStore).
void WritePattern(std::string_view key, std::uint32_t pattern) {
    const ProtectedKeys& keys = KeysOf(key);
    platform::PreferenceStore& store = PlayerPrefs::Store();
    store.SetInt(keys.value, AsStored(pattern ^ kSalt));
    store.SetInt(keys.check, AsStored(IntHash(pattern)));
}

// The verified 32-bit pattern of a protected value, or nullopt when it is absent or fails its check.
std::optional<std::uint32_t> ReadPattern(std::string_view key) {
    const ProtectedKeys& keys = KeysOf(key);
    const auto [masked, storedCheck] =
        PlayerPrefs::Store().GetIntPair({keys.value, keys.valueHash}, {keys.check, keys.checkHash});
    if (!masked) return std::nullopt;
    const std::uint32_t pattern = AsBits(*masked) ^ kSalt;
    const std::uint32_t check = AsBits(storedCheck.value_or(0));
    if (check != IntHash(pattern)) return std::nullopt;
    return pattern;
}

bool ProtectedPresent(std::string_view key) { return ReadPattern(key).has_value(); }

void DeleteProtected(std::string_view key) {
    const ProtectedKeys& keys = KeysOf(key);
    platform::PreferenceStore& store = PlayerPrefs::Store();
    store.Delete(keys.value);
    store.Delete(keys.check);
}

void WriteBool(std::string_view key, bool value) { PlayerPrefs::SetString(key, value ? kTrueText : kFalseText); }

bool ReadBool(std::string_view key) { return PlayerPrefs::Store().GetString(key) == kTrueText; }

}  // namespace

void PlayerPrefsSafe::SetInt(const ProtectedInt& key, std::int32_t value) { ByName::SetInt(key.Name(), value); }

std::int32_t PlayerPrefsSafe::GetInt(const ProtectedInt& key, std::int32_t defaultValue) {
    return ByName::GetInt(key.Name(), defaultValue);
}

void PlayerPrefsSafe::SetFloat(const ProtectedFloat& key, float value) { ByName::SetFloat(key.Name(), value); }

float PlayerPrefsSafe::GetFloat(const ProtectedFloat& key, float defaultValue) {
    return ByName::GetFloat(key.Name(), defaultValue);
}

bool PlayerPrefsSafe::HasKey(const ProtectedInt& key) { return ProtectedPresent(key.Name()); }
bool PlayerPrefsSafe::HasKey(const ProtectedFloat& key) { return ProtectedPresent(key.Name()); }
void PlayerPrefsSafe::DeleteKey(const ProtectedInt& key) { DeleteProtected(key.Name()); }
void PlayerPrefsSafe::DeleteKey(const ProtectedFloat& key) { DeleteProtected(key.Name()); }

void PlayerPrefsSafe::SetBool(const PlainBool& key, bool value) { WriteBool(key.Name(), value); }

bool PlayerPrefsSafe::GetBool(const PlainBool& key) { return ReadBool(key.Name()); }

void PlayerPrefsSafe::SetBoolArray(const IndexedKey<PlainBool>& key, const std::vector<bool>& array) {
    for (std::size_t i = 0; i < array.size(); ++i) SetBool(key[static_cast<int>(i)], array[i]);
}

std::vector<bool>& PlayerPrefsSafe::GetBoolArray(const IndexedKey<PlainBool>& key, std::vector<bool>& array) {
    for (std::size_t i = 0; i < array.size(); ++i) array[i] = GetBoolAt(key, static_cast<int>(i), array[i]);
    return array;
}

bool PlayerPrefsSafe::GetBoolAt(const IndexedKey<PlainBool>& key, int index, bool defaultValue) {
    const std::optional<std::string> text = PlayerPrefs::Store().GetString(key[index].Name());
    if (text == kTrueText) return true;
    if (text == kFalseText) return false;
    return defaultValue;
}

std::span<float> PlayerPrefsSafe::GetFloatArray(const IndexedKey<ProtectedFloat>& key, std::span<float> array) {
    for (std::size_t i = 0; i < array.size(); ++i) array[i] = GetFloat(key[static_cast<int>(i)], 0.0f);
    return array;
}

void PlayerPrefsSafe::SetString(const PlainString& key, std::string_view value) {
    PlayerPrefs::SetString(key.Name(), value);
}

std::string PlayerPrefsSafe::GetString(const PlainString& key) { return PlayerPrefs::GetString(key.Name()); }

bool PlayerPrefsSafe::HasKey(const PlainString& key) { return PlayerPrefs::HasKey(key.Name()); }

void PlayerPrefsSafe::SetDate(const PlainDate& key, std::string_view dateText) {
    PlayerPrefs::SetString(key.Name(), dateText);
}

std::string PlayerPrefsSafe::GetDate(const PlainDate& key) { return PlayerPrefs::GetString(key.Name()); }

double PlayerPrefsSafe::DaysSinceDate(const PlainDate& key, const DateTime& now) {
    constexpr double kSecondsPerDay = 86400.0;
    const std::optional<DateTime> date = DateTime::TryParseText(GetDate(key));
    if (!date) return std::numeric_limits<double>::infinity();
    return now.SecondsSince(*date) / kSecondsPerDay;
}

bool PlayerPrefsSafe::HasKey(const PlainDate& key) { return PlayerPrefs::HasKey(key.Name()); }

void PlayerPrefsSafe::SetPlainFloat(const PlainFloat& key, float value) { PlayerPrefs::SetFloat(key.Name(), value); }

float PlayerPrefsSafe::GetPlainFloat(const PlainFloat& key, float defaultValue) {
    return PlayerPrefs::GetFloat(key.Name(), defaultValue);
}

bool PlayerPrefsSafe::HasKey(const PlainFloat& key) { return PlayerPrefs::HasKey(key.Name()); }

void PlayerPrefsSafe::ByName::SetInt(std::string_view key, std::int32_t value) { WritePattern(key, AsBits(value)); }

std::int32_t PlayerPrefsSafe::ByName::GetInt(std::string_view key, std::int32_t defaultValue) {
    const auto pattern = ReadPattern(key);
    return pattern ? AsStored(*pattern) : defaultValue;
}

void PlayerPrefsSafe::ByName::SetFloat(std::string_view key, float value) {
    WritePattern(key, platform::BitCast<std::uint32_t>(value));
}

float PlayerPrefsSafe::ByName::GetFloat(std::string_view key, float defaultValue) {
    const auto pattern = ReadPattern(key);
    return pattern ? platform::BitCast<float>(*pattern) : defaultValue;
}

bool PlayerPrefsSafe::ByName::HasKey(std::string_view key) { return ProtectedPresent(key); }

void PlayerPrefsSafe::ByName::SetBool(std::string_view key, bool value) { WriteBool(key, value); }

bool PlayerPrefsSafe::ByName::GetBool(std::string_view key) { return ReadBool(key); }

std::string PlayerPrefsSafe::StringHash(std::string_view text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::array<unsigned char, kMaxDigestSize> digest{};
    const unsigned int length = Sha256Digest(text, digest.data());
    std::string hex(static_cast<std::size_t>(length) * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        hex[2 * i] = kHexDigits[digest[i] >> 4];
        hex[2 * i + 1] = kHexDigits[digest[i] & 0x0F];
    }
    return hex;
}

}  // namespace propwash
