#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace propwash::platform {

// A small file only its owner may read (mode 0600, in a directory created 0700), replaced whole
// and durably: the new content goes to a temporary file that is fsynced and then renamed over the
// old one, and the directory is fsynced, so a crash leaves either the old or the new content.
class PrivateFile {
public:
    explicit PrivateFile(std::filesystem::path path);

    // nullopt when the file is missing or unreadable. A file others could read is tightened to
    // 0600 first (with a log line); a symbolic link is refused.
    std::optional<std::string> Read() const;
    bool Write(std::string_view content) const;
    bool Remove() const;

    const std::filesystem::path& Path() const { return _path; }

private:
    bool EnsureDirectory() const;

    std::filesystem::path _path;
};

}  // namespace propwash::platform
