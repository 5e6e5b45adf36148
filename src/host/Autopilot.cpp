/*
 * Keeps one process-wide pilot function and its on/off switch, and turns the pilot's answer into a
 * held or released Space key before a frame.
 */
#include "host/Autopilot.h"

#include <utility>

#include "shared/Log.h"
#include "engine/Engine.h"
#include "engine/KeyCode.h"

namespace propwash::platform {
namespace {

struct AutopilotState {
    std::function<bool(Scene&)> pilot;
    bool enabled = false;
};

// Built on first use, so a registration made during static initialization elsewhere still finds it
// constructed.
AutopilotState& State() {
    static AutopilotState state;
    return state;
}

}  // namespace

void Autopilot::SetPilot(std::function<bool(Scene&)> pilot) {
    State().pilot = std::move(pilot);
    if (!State().pilot) State().enabled = false;
}

bool Autopilot::HasPilot() { return static_cast<bool>(State().pilot); }

void Autopilot::SetEnabled(bool enabled) {
    // Refusing here keeps Enabled() from being true with no pilot to ask.
    if (enabled && !HasPilot()) {
        Log::Warning("Autopilot: no pilot is registered; it stays off");
        State().enabled = false;
        return;
    }
    State().enabled = enabled;
}

bool Autopilot::Enabled() { return State().enabled; }

bool Autopilot::Decide(Scene& scene) {
    // A copy: the pilot may replace itself while it decides.
    std::function<bool(Scene&)> pilot = State().pilot;
    return pilot ? pilot(scene) : false;
}

bool Autopilot::SteerBeforeFrame(Engine& engine) {
    if (!Enabled()) return false;
    // Written on false too, which releases a Space held earlier.
    engine.input().SetKeyHeld(KeyCode::Space, Decide(engine.scene()));
    return true;
}

}  // namespace propwash::platform
