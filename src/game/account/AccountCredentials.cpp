/*
 * Works on two entries of a credential store, the device credential and the older password, and
 * keeps no copy of either, so each query asks the store again. Without a store the queries find
 * nothing and the changes do nothing. A failed write is logged, not reported to the caller.
 */
#include "game/account/AccountCredentials.h"

#include "online/CredentialStore.h"
#include "shared/Log.h"

namespace propwash {

AccountCredentials::AccountCredentials(std::shared_ptr<platform::CredentialStore> store) : _store(std::move(store)) {}

bool AccountCredentials::HasStoredLogin() const {
    return _store && (_store->Load(kDeviceCredential) || _store->Load(kLegacyPassword));
}

std::string AccountCredentials::DeviceCredential() const {
    return _store ? _store->Load(kDeviceCredential).value_or(std::string()) : std::string();
}

std::optional<std::string> AccountCredentials::LegacyPassword() const {
    return _store ? _store->Load(kLegacyPassword) : std::nullopt;
}

void AccountCredentials::RememberDevice(std::string_view credential) {
    // An empty credential is not saved, as it would read back as the guest's entry.
    if (!_store || credential.empty()) return;
    if (!_store->Save(kDeviceCredential, credential)) {
        Log::Warning("AccountCredentials: this device's login could not be remembered");
        return;
    }
    // Comes after the successful save: if that fails, the old password stays for the next login.
    EraseLegacyPassword();
}

void AccountCredentials::RememberTypedGuest() {
    if (_store && !_store->Save(kDeviceCredential, "")) {
        Log::Warning("AccountCredentials: the guest login could not be remembered");
    }
}

void AccountCredentials::OnGuestLoggedIn() {
    if (!_store || !_store->Load(kLegacyPassword)) return;
    if (!_store->Load(kDeviceCredential)) RememberTypedGuest();
    EraseLegacyPassword();
}

void AccountCredentials::Forget() {
    if (!_store) return;
    if (!_store->Erase(kDeviceCredential))
        Log::Warning("AccountCredentials: this device's login could not be forgotten");
    EraseLegacyPassword();
}

void AccountCredentials::EraseLegacyPassword() {
    // Callers have already checked _store. Loading first means a password that was never stored
    // causes no warning.
    if (_store->Load(kLegacyPassword) && !_store->Erase(kLegacyPassword)) {
        Log::Warning("AccountCredentials: the password of an older version could not be removed");
    }
}

}  // namespace propwash
