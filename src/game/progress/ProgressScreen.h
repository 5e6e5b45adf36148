#pragma once

#include <functional>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

class ProgressHost;

// What the tasks and trials screens share: the menu controller (ProgressHost) on their own object,
// the pair of tabs that each show one list, and the periodic check. It keeps no progress itself.
class ProgressScreen : public platform::Component {
public:
    static constexpr float kCheckSeconds = 0.1f;  // how often the countdown and the payouts are checked

protected:
    // Shows the object when it is linked; a missing link is skipped.
    static void Show(const platform::Ref<platform::GameObject>& object, bool shown);
    // Marks the first tab's button selected and shows its list, or the second's.
    static void SwitchTabs(const platform::Ref<platform::GameObject>& firstButton,
                           const platform::Ref<platform::GameObject>& secondButton,
                           const platform::Ref<platform::GameObject>& firstList,
                           const platform::Ref<platform::GameObject>& secondList, bool firstSelected);

    // Looks the host up on this object once; later calls keep what was found.
    void FindHost();
    ProgressHost* Host() const;
    // The player is logged in (false without a host).
    bool IsLogged() const;
    // Asks the host to send the saved state to the backend.
    void SendRecord();
    // Runs check every kCheckSeconds of game time, for as long as this screen lives.
    void StartChecks(std::function<void()> check);

private:
    platform::Ref<platform::Component> _menu;
};

}  // namespace propwash
