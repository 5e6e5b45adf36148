/*
 * Forwards each call to the current Engine; without one, reads give fixed defaults and requests do
 * nothing.
 */
#include "engine/Application.h"

#include "engine/Engine.h"

namespace propwash::platform {

int Application::targetFrameRate() { return Engine::HasCurrent() ? Engine::Current().targetFrameRate() : 60; }

// With no current Engine the rate is dropped, not kept for one created later.
void Application::SetTargetFrameRate(int framesPerSecond) {
    if (Engine::HasCurrent()) Engine::Current().SetTargetFrameRate(framesPerSecond);
}

void Application::Quit() {
    if (Engine::HasCurrent()) Engine::Current().RequestQuit();
}

bool Application::wentToBackground() { return Engine::HasCurrent() && Engine::Current().wentToBackground(); }

// Without an Engine this stays false, even after Quit.
bool Application::quitRequested() { return Engine::HasCurrent() && Engine::Current().quitRequested(); }

}  // namespace propwash::platform
