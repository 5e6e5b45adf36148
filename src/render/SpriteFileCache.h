#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "render/Sprite.h"

namespace propwash::platform {

// Painted pictures kept on disk between runs, one file per picture under <folder>/v<version>/,
// named by a hash of its key (the key itself is stored inside and compared). A file is written
// to a temporary name and renamed into place, so a reader sees a whole file or none; one that
// cannot be read, has the wrong size or a wrong checksum reads as missing and is painted and
// written again. Files of other versions are never read, and are removed when this version first
// stores. Failures to write are logged once and otherwise ignored: the cache only saves time.
// Safe to use from several threads.
class SpriteFileCache {
public:
    // version: the painting code's version; raise it whenever a picture's pixels change.
    SpriteFileCache(std::filesystem::path folder, int version);

    // The picture stored under key, or null.
    SpritePtr Load(std::string_view key) const;
    void Store(std::string_view key, const Sprite& sprite);

    // Where the picture of that key lives (it may not exist).
    std::filesystem::path FileFor(std::string_view key) const;
    const std::filesystem::path& VersionFolder() const { return _versionFolder; }

private:
    bool PrepareFolder();
    void RemoveOtherVersions() const;

    std::filesystem::path _folder;
    std::filesystem::path _versionFolder;
    std::atomic<bool> _prepared{false};
    std::atomic<bool> _unusable{false};  // the folder cannot be made
    std::atomic<bool> _failureLogged{false};
    std::atomic<std::uint64_t> _temporaryCounter{0};
};

}  // namespace propwash::platform
