#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace propwash {

namespace platform {
class CredentialStore;
}

// What this device keeps to log in again without asking: the device credential an e-mail login or
// registration issued (never the password), or an empty one for the guest account, whose own
// credential is the device identifier. Files written by older versions hold the password itself
// under "playerPassword"; it is still used to log in once, and the next successful login writes
// the file again without it.
class AccountCredentials {
public:
    static constexpr std::string_view kDeviceCredential = "deviceCredential";
    static constexpr std::string_view kLegacyPassword = "playerPassword";

    explicit AccountCredentials(std::shared_ptr<platform::CredentialStore> store);

    // Whether the automatic login has something to log in with (a guest's empty entry counts).
    bool HasStoredLogin() const;
    // The e-mail account's device credential; empty when there is none or it is the guest's.
    std::string DeviceCredential() const;
    std::optional<std::string> LegacyPassword() const;

    // A successful e-mail login or registration: this credential from now on, the password gone.
    void RememberDevice(std::string_view credential);
    // A guest login typed into the e-mail field: the empty entry makes the next start log in as the
    // guest by itself (the guest button remembers nothing).
    void RememberTypedGuest();
    // A successful guest login: the empty password an older version stored for a typed guest login
    // becomes the empty entry; an e-mail account's credential stays for when that e-mail is typed again.
    void OnGuestLoggedIn();
    // A log-out, a refused credential, a deleted account: nothing left to log in with.
    void Forget();

private:
    void EraseLegacyPassword();

    std::shared_ptr<platform::CredentialStore> _store;
};

}  // namespace propwash
