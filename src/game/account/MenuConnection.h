#pragma once

#include <string_view>

namespace propwash {

// What the account layer tells the menu scene about the backend connection. The menu controller
// implements it on the object named "MenuManager"; the account layer finds it by that name, and
// with no menu scene shown there is nobody to tell.
class MenuConnection {
public:
    static constexpr std::string_view kObjectName = "MenuManager";

    virtual ~MenuConnection() = default;

    // The backend answered (or took a save): the connection watch counts from now.
    virtual void ServerAnswer() = 0;
    // The backend refused a save for its request rate: show the reconnect panel and retry.
    virtual void StartOnlineLoading() = 0;
    // The online flag may have changed: show the offline marker and the account button for it now.
    virtual void ShowOnlineState() = 0;
};

}  // namespace propwash
