#pragma once

#include <string>

namespace propwash::platform {

class SqlitePreferenceStore;

// The page's saved files: a folder of the page's file system kept in the browser's IndexedDB. The
// page loads it before the game starts (web/pre.js); the game writes its files there as anywhere,
// and asks after each commit for the folder to be written back. Writes to IndexedDB are throttled
// and also happen when the page is hidden or closed; until IndexedDB holds a commit, the page keeps
// it in a journal in localStorage, so a tab closed at any moment keeps every commit.
class BrowserStorage {
public:
    // The folder, as the page mounted it.
    static std::string Directory();
    // Asks for the folder to be journaled at once and written back soon; cheap to call every frame.
    static void FlushSoon();
    // Starts writing it back now (the page is going away).
    static void FlushNow();
    // Journals the preference store's commits as the entries they wrote rather than as the blocks of
    // its file they changed (its entries are spread all over the file). First stores the entries a
    // closed tab left journaled for it, in one commit.
    static void JournalEntriesOf(SqlitePreferenceStore& store);
};

}  // namespace propwash::platform
