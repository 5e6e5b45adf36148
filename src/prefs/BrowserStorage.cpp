/*
 * Carries preference commits between the SQLite store and the page's `Module.propwashStorage`
 * object, which does the actual journaling and flushing in JavaScript. Setup first tells the page
 * that the file is journaled by entries, then installs a commit listener, and last replays what a
 * closed tab left behind. From then on the listener encodes a commit's writes as JSON and hands
 * them to the page.
 */
#include "prefs/BrowserStorage.h"

#include <emscripten.h>

#include <cstdlib>

#include "prefs/PreferenceWritesJson.h"
#include "prefs/SqlitePreferenceStore.h"
#include "shared/Log.h"

namespace propwash::platform {
namespace {

EM_JS(void, PageStorageFlush, (int now), { Module.propwashStorage.flush(now !== 0); });

// The entries a closed tab journaled for the file (JSON, malloc'd), or null; the page hands them over once.
EM_JS(char*, PageTakeJournaledEntries, (const char* file), {
    var text = Module.propwashStorage.takeEntries(UTF8ToString(file));
    if (text === null) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});

EM_JS(void, PageJournalEntriesOf, (const char* file), { Module.propwashStorage.journalEntriesOf(UTF8ToString(file)); });

// `entries` null: this commit could not be told as entries (the file is journaled by blocks again).
EM_JS(void, PageCommitted, (const char* file, const char* entries), {
    Module.propwashStorage.committed(UTF8ToString(file), entries ? UTF8ToString(entries) : null);
});

void StoreJournaledEntries(SqlitePreferenceStore& store, const std::string& file) {
    char* text = PageTakeJournaledEntries(file.c_str());
    if (text == nullptr) return;
    const auto writes = PreferenceWritesJson::Decode(text);
    // The page allocated this copy with `_malloc`, so it must go back through `free`; `text` is
    // not used after this.
    std::free(text);
    // The page has already given the entries up, so a failed decode leaves nothing to retry.
    if (!writes) {
        Log::Warning("the journaled preference entries could not be read; the saved store is used as it is");
        return;
    }
    for (const auto& [key, value] : *writes) {
        // An entry without a value records a deletion, which must be replayed too, or the old
        // value would come back.
        if (!value) {
            store.Delete(key);
        } else if (const auto* number = std::get_if<std::int32_t>(&*value)) {
            // Each value goes through its own type's setter, because reading an entry as another
            // type finds nothing: an integer 5 replayed as a float would be missing to `GetInt`.
            store.SetInt(key, *number);
        } else if (const auto* real = std::get_if<float>(&*value)) {
            store.SetFloat(key, *real);
        } else {
            store.SetString(key, std::get<std::string>(*value));
        }
    }
    store.Commit();
}

}  // namespace

std::string BrowserStorage::Directory() { return "/persist"; }

void BrowserStorage::FlushSoon() { PageStorageFlush(0); }

void BrowserStorage::FlushNow() { PageStorageFlush(1); }

void BrowserStorage::JournalEntriesOf(SqlitePreferenceStore& store) {
    const std::string file = store.File().string();
    if (!store.IsPersistent()) return;
    PageJournalEntriesOf(file.c_str());
    // The listener outlives this call, so it holds its own copy of the path.
    store.SetCommitListener([file](const SqlitePreferenceStore::Writes& writes) {
        const auto text = PreferenceWritesJson::Encode(writes);
        PageCommitted(file.c_str(), text ? text->c_str() : nullptr);
    });
    // Runs last, so that the listener is already in place when the replay commits.
    StoreJournaledEntries(store, file);
}

}  // namespace propwash::platform
