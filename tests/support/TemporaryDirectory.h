/*
 * Owns one mkdtemp directory per object and removes the tree on destruction; copying is deleted
 * because two owners would both remove it.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace propwash::testing {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "propwash-test-XXXXXX").string();
        // On failure _path stays empty, and the destructor then removes nothing.
        if (char* made = ::mkdtemp(pattern.data())) _path = made;
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing, as an exception leaving a
        // destructor would end the program.
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::string File(const std::string& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

}  // namespace propwash::testing
