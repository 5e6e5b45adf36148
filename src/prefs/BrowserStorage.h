#pragma once

#include <string>

namespace propwash::platform {

// The page's saved files: a folder of the page's file system kept in the browser's IndexedDB. The
// page loads it before the game starts (web/pre.js); the game writes its files there as anywhere,
// and asks after each commit for the folder to be written back. Writes are throttled and also
// happen when the page is hidden or closed, so a reload loses at most the last moments.
class BrowserStorage {
public:
    // The folder, as the page mounted it.
    static std::string Directory();
    // Asks for the folder to be written back soon; cheap to call every frame.
    static void FlushSoon();
    // Starts writing it back now (the page is going away).
    static void FlushNow();
};

}  // namespace propwash::platform
