#pragma once

#include <string_view>

namespace propwash {

namespace platform {
class Label;
}  // namespace platform

class LoginScreen;
class MenuConnection;

// The screens the account layer talks to, found by their object names in the scene that shows:
// the login screen, its status line and the menu. Null when that scene is not the one shown.
class AccountScreens {
public:
    static constexpr std::string_view kStatusObjectName = "StatusText";

    static LoginScreen* Login();
    static MenuConnection* Menu();
    static platform::Label* Status();
    // Writes the login screen's status line, if it shows.
    static void SetStatus(std::string_view text);
};

}  // namespace propwash
