/*
 * Finds the named object and then its component anew on each call, keeping no pointer, so a scene
 * change leaves nothing stale here.
 */
#include "game/account/AccountScreens.h"

#include <string>

#include "engine/GameObject.h"
#include "game/account/LoginScreen.h"
#include "game/account/MenuConnection.h"
#include "ui/Label.h"

namespace propwash {

namespace {

template <class T>
T* FindOn(std::string_view objectName) {
    platform::GameObject* object = platform::GameObject::Find(objectName);
    // Null stands for a missing object as well as one without a T, so callers need a single test.
    return object ? object->GetComponent<T>() : nullptr;
}

}  // namespace

LoginScreen* AccountScreens::Login() { return FindOn<LoginScreen>(LoginScreen::kObjectName); }

MenuConnection* AccountScreens::Menu() { return FindOn<MenuConnection>(MenuConnection::kObjectName); }

platform::Label* AccountScreens::Status() { return FindOn<platform::Label>(kStatusObjectName); }

void AccountScreens::SetStatus(std::string_view text) {
    if (platform::Label* status = Status()) status->text = std::string(text);
}

}  // namespace propwash
