#pragma once

#include <string_view>

namespace propwash {

// What the account layer asks of the login screen: the login scene's controller implements it on the
// object named "BackendLogin", where the account layer finds it by that name.
class LoginScreen {
public:
    static constexpr std::string_view kObjectName = "BackendLogin";
    // The notices of the warning panel.
    static constexpr int kUpdateNotice = 0;
    static constexpr int kMaintenanceNotice = 1;

    virtual ~LoginScreen() = default;

    virtual void StartLoading() = 0;
    virtual void StopLoading() = 0;
    // The warning panel: an update (or, with isOutdatedVersion false, a long absence) or maintenance.
    virtual void CreateWarningPanel(bool isOutdatedVersion, int numOfError) = 0;
    // The choice between the cloud's save and this device's newer one.
    virtual void CreateChangeSavePanel() = 0;
    // Remembers the e-mail of the login that succeeded.
    virtual void SaveLastEmail() = 0;
    // The login is into another account than the one this device's state belongs to.
    virtual bool LoginInAnotherAccount() const = 0;
};

}  // namespace propwash
