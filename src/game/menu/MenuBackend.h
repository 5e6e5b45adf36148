#pragma once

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
};

}  // namespace propwash
