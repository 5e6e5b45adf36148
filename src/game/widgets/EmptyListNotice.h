#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

// Shows a notice while a list has no rows and hides it once rows arrive, so an empty screen says why
// it is empty. Belongs on an object that is active whenever the list is on screen (the list's view);
// it checks when that object is shown and after every frame's updates.
class EmptyListNotice : public platform::Component {
public:
    platform::Ref<platform::GameObject> list;    // its children are the rows
    platform::Ref<platform::GameObject> notice;  // shown while there is no row

    void OnEnable() override { Refresh(); }
    void LateUpdate() override { Refresh(); }
    void Refresh();

    // A row is a child that is not on its way out.
    static bool HasRows(const platform::GameObject& list);
};

}  // namespace propwash
