/*
 * Passes flush requests to the page's Module.propwashStorage object, with a flag that tells an
 * immediate flush from a deferred one.
 */
#include "prefs/BrowserStorage.h"

#include <emscripten.h>

namespace propwash::platform {
namespace {

EM_JS(void, PageStorageFlush, (int now), { Module.propwashStorage.flush(now !== 0); });

}  // namespace

std::string BrowserStorage::Directory() { return "/persist"; }

void BrowserStorage::FlushSoon() { PageStorageFlush(0); }

void BrowserStorage::FlushNow() { PageStorageFlush(1); }

}  // namespace propwash::platform
