#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace propwash {

// What the menu scene asks of the backend manager (the account subsystem's object that survives
// scene changes and carries this tag). The menu finds it by the tag; with no such object the player
// is simply not logged in, and nothing is sent anywhere.
class MenuBackend {
public:
    static constexpr std::string_view kTag = "BackendManager";

    virtual ~MenuBackend() = default;

    // The game-wide online flag: the player is logged in and the backend accepted this version.
    virtual bool IsLogged() const = 0;
    virtual void SetLogged(bool isLogged) = 0;
    // Sends the whole saved state as the per-player entry `dataName` ("Data" for the live copy).
    virtual void SaveData(std::string_view dataName) = 0;
    // Stores the one-, two-, ten- and thirty-day backups that are due (only while logged in).
    virtual void SaveBackups() = 0;
    // Asks the backend for its clock; answers arrive later.
    virtual void CheckDate() = 0;
    // Ends the backend session; the remembered credentials stay for the next automatic login.
    virtual void Logout() = 0;
    // A real log-out: the backend ends the session and revokes this device's credential, and the
    // device forgets it; the e-mail stays for the login screen.
    virtual void LogOutOfDevice() = 0;

    // The logged-in account is the device's guest account (no password to confirm a deletion with).
    virtual bool IsGuestAccount() const = 0;
    // Deletes the logged-in account on the backend (`password`: the e-mail account's, empty for a
    // guest). On success the device is reset as a new player's and the login screen opens; on
    // failure `onFailed` gets the text to show the player.
    virtual void DeleteAccount(const std::string& password, std::function<void(const std::string& shownText)> onFailed) = 0;
};

}  // namespace propwash
