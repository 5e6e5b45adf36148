#pragma once

#include <functional>
#include <string>

#include "engine/Component.h"

namespace propwash::platform {

// A clickable control. Its rect is always a raycast target (an Image on the same object draws it;
// a non-interactable button's image is drawn greyed). handlerName names the handler for the
// headless driver ("click HANDLER") and the dump; keep it stable.
// A dimmed button looks like a non-interactable one but still takes clicks: its action cannot happen
// now, and its handler is the one that says so (by doing nothing).
class Button : public Component {
public:
    std::function<void()> handler;
    std::string handlerName;
    bool interactable = true;
    bool dimmed = false;

    Button& SetHandler(std::string name, std::function<void()> onClick);

    // A programmatic click that respects what a player could do: the button must be active, enabled,
    // interactable and not covered at its centre by another target (IsBlocked). Runs the handler at
    // once and returns true, or does nothing and returns false.
    bool Press();
    // Covered at its centre by another raycast target (a panel, a loading screen), or clipped out
    // of its list's view.
    bool IsBlocked() const;
    bool CanBePressed() const;

    // Engine side: the click reached this button.
    void Click();

    void Awake() override;
};

}  // namespace propwash::platform
