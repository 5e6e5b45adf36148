/*
 * Supplies a lasting random identifier for guest accounts and tells whether a display is
 * configured. UniqueIdentifier tries the value in memory, then the credential store, and makes and
 * saves a new one when neither gives a well-formed value.
 */
#include "online/DeviceInfo.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "shared/Log.h"

namespace propwash::platform {

DeviceInfo::DeviceInfo(std::filesystem::path dataDirectory) : _credentials(std::move(dataDirectory)) {}

bool DeviceInfo::IsWellFormedIdentifier(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string DeviceInfo::NewIdentifier() {
    std::uint8_t bytes[16];
    // The kernel's generator (in a browser page, crypto.getRandomValues); 16 bytes never come short.
    if (::getentropy(bytes, sizeof bytes) != 0) {
        std::random_device fallback;  // reads the kernel's generator too
        // Each draw fills one byte with the low 8 bits of the value.
        for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(fallback());
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    for (std::uint8_t byte : bytes) {
        // Two digits per byte, high half first, so 16 bytes give the 32 characters
        // IsWellFormedIdentifier demands.
        id.push_back(kDigits[byte >> 4]);
        id.push_back(kDigits[byte & 15]);
    }
    return id;
}

const std::string& DeviceInfo::UniqueIdentifier() {
    if (!_identifier.empty()) return _identifier;
    std::optional<std::string> stored = _credentials.Load(kCredentialName);
    if (stored && IsWellFormedIdentifier(*stored)) {
        _identifier = std::move(*stored);
        return _identifier;
    }
    if (stored) Log::Warning("the stored device identifier is damaged; making a new one");
    // Set before saving, so a failed save still leaves one value for the rest of the run.
    _identifier = NewIdentifier();
    if (!_credentials.Save(kCredentialName, _identifier)) {
        Log::Warning("the device identifier could not be kept; the next start will have a new guest account");
    }
    return _identifier;
}

bool DeviceInfo::HasDisplay() {
    auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as no display.
        return value && *value;
    };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

}  // namespace propwash::platform
