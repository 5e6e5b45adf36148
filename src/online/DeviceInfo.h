#pragma once

#include <filesystem>
#include <string>

#include "online/CredentialStore.h"

namespace propwash::platform {

// Facts about this device that the game asks the platform for.
class DeviceInfo {
public:
    explicit DeviceInfo(std::filesystem::path dataDirectory);

    // The identifier of this device for guest accounts: 32 lowercase hex digits (128 random bits),
    // made on first use and kept in the credential store, since whoever knows it can log in as the
    // guest. When it cannot be kept, this run still answers the same value every time.
    const std::string& UniqueIdentifier();

    // True when the OS reports a display (DISPLAY or WAYLAND_DISPLAY set).
    static bool HasDisplay();

    static constexpr const char* kCredentialName = "deviceUniqueIdentifier";
    static bool IsWellFormedIdentifier(const std::string& id);

private:
    static std::string NewIdentifier();

    CredentialStore _credentials;
    std::string _identifier;
};

}  // namespace propwash::platform
