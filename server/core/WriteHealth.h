#pragma once

#include <atomic>

#include "server/storage/StorageResult.h"

namespace propwash::server {

// Whether the store takes writes. A store on a full disk still answers reads, so a read alone says
// nothing; the outcome of the last write does. Failing from a write that fails (the store did not
// answer) until the next one that succeeds; refusals such as Conflict or TooLarge leave it as it is.
class WriteHealth {
public:
    // Notes a write's outcome and hands it back, so a call site reads `Note(_storage->Write(...))`.
    StorageStatus Note(StorageStatus status);
    bool Failing() const { return _failing.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> _failing{false};
};

}  // namespace propwash::server
