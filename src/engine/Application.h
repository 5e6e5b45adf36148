#pragma once

namespace propwash::platform {

// App-wide settings of the current Engine.
class Application {
public:
    // The window loop paces itself to this (30, 60, 90, 120, or 999 for unpaced); it reads back
    // exactly what was set. 60 until set.
    static int targetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    // Asks the loop to end after the current frame.
    static void Quit();
    static bool quitRequested();
    // True during the frame after the game left the player's view (hidden, minimised, unfocused,
    // turned to portrait): a game in play pauses itself then.
    static bool wentToBackground();
};

}  // namespace propwash::platform
