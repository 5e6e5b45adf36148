/*
 * Keeps the outcome of the last telling write in one atomic flag; relaxed order is enough, as the
 * flag guards no other data.
 */
#include "server/core/WriteHealth.h"

namespace propwash::server {

StorageStatus WriteHealth::Note(StorageStatus status) {
    if (status == StorageStatus::Failed) _failing.store(true, std::memory_order_relaxed);
    if (status == StorageStatus::Ok) _failing.store(false, std::memory_order_relaxed);
    return status;
}

}  // namespace propwash::server
