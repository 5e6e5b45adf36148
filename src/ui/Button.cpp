/*
 * Runs a button's handler, either for a click delivered by the engine, which enters at Click, or
 * for a programmatic one, which enters at Press and must also pass the covering test first.
 */
#include "ui/Button.h"

#include "shared/Log.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "ui/UiInput.h"
#include "ui/UiRaycaster.h"

namespace propwash::platform {

Button& Button::SetHandler(std::string name, std::function<void()> onClick) {
    handlerName = std::move(name);
    handler = std::move(onClick);
    return *this;
}

bool Button::CanBePressed() const { return isActiveAndEnabled() && interactable && !IsBlocked(); }

bool Button::Press() {
    if (!CanBePressed()) return false;
    Click();
    return true;
}

bool Button::IsBlocked() const { return UiRaycaster::IsBlocked(*this); }

void Button::Awake() { UiInput::InstallOn(Engine::Current()); }

void Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return;
    if (!handler) {
        Log::Warning("Button \"" + gameObject().name + "\" has no handler");
        return;
    }
    // A copy: the handler may replace itself (or destroy its button) while it runs.
    std::function<void()> run = handler;
    // Must stay the last statement: the button may be gone when this returns, so no member may be
    // read after it.
    run();
}

}  // namespace propwash::platform
