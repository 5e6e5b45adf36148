/*
 * Claims a uniquely named directory with mkdtemp and deletes the tree on destruction; an empty
 * _path records that creation failed.
 */
#include "server/TemporaryDirectory.h"

#include <cstdlib>
#include <system_error>

namespace propwash::server::testing {

TemporaryDirectory::TemporaryDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "propwash-server-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a mutable buffer.
    char* created = mkdtemp(pattern.data());
    _path = created != nullptr ? std::filesystem::path(created) : std::filesystem::path();
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
}

}  // namespace propwash::server::testing
