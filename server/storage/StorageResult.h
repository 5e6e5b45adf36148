#pragma once

#include <optional>
#include <utility>

namespace propwash::server {

// How a storage operation ended. `Failed` means the store did not answer (I/O, locked, corrupt);
// the others are ordinary outcomes the service turns into answers.
enum class StorageStatus { Ok, NotFound, Conflict, TooLarge, Failed };

// A storage status with the value read when it is Ok.
template <class T>
struct StorageResult {
    StorageStatus status = StorageStatus::Failed;
    std::optional<T> value;

    static StorageResult Found(T found) { return StorageResult{StorageStatus::Ok, std::move(found)}; }
    static StorageResult Status(StorageStatus status) { return StorageResult{status, std::nullopt}; }
    bool ok() const { return status == StorageStatus::Ok; }
};

}  // namespace propwash::server
