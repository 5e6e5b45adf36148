#pragma once

namespace propwash::server {

// The game's own colours (its menu palette) as CSS, for what the server shows players outside the
// game: the recovery page and the recovery mail.
struct GameColours {
    static constexpr const char* kSky = "#142442";      // the menu's sky, the page's background
    static constexpr const char* kDeepSky = "#0d1429";  // the start screen's sky, around the card
    static constexpr const char* kCard = "#1a2645";     // list rows and panels
    static constexpr const char* kText = "#edf2ff";
    static constexpr const char* kTitle = "#ffd966";
    static constexpr const char* kMuted = "#b3c2db";
    static constexpr const char* kButton = "#4da6ff";  // the progress bars' blue
    static constexpr const char* kButtonText = "#0d1429";
    static constexpr const char* kWarning = "#ff8a80";  // the offline red, lightened to read on the sky
};

}  // namespace propwash::server
