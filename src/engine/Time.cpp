/*
 * Forwards each call to the current Engine's timer and keeps no state of its own, so a value is as
 * fresh as the timer's.
 */
#include "engine/Time.h"

#include "engine/Engine.h"

namespace propwash::platform {

float Time::deltaTime() { return Engine::HasCurrent() ? Engine::Current().timer().deltaTime() : 0.0f; }

float Time::unscaledDeltaTime() {
    return Engine::HasCurrent() ? Engine::Current().timer().unscaledDeltaTime() : 0.0f;
}

float Time::timeScale() { return Engine::HasCurrent() ? Engine::Current().timer().timeScale() : 1.0f; }

// Without an Engine the scale is dropped, not stored for later: after SetTimeScale(0), timeScale()
// still returns 1.
void Time::SetTimeScale(float scale) {
    if (Engine::HasCurrent()) Engine::Current().timer().SetTimeScale(scale);
}

double Time::time() { return Engine::HasCurrent() ? Engine::Current().timer().time() : 0.0; }

double Time::unscaledTime() { return Engine::HasCurrent() ? Engine::Current().timer().unscaledTime() : 0.0; }

int Time::frameCount() { return Engine::HasCurrent() ? Engine::Current().timer().frameCount() : 0; }

}  // namespace propwash::platform
