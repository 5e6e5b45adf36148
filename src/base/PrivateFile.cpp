/*
 * Reads, replaces and removes one small file through POSIX calls, reporting failures in the log
 * and by the return value instead of throwing them on. Write is a chain in which each step needs
 * the one before: make the directory, fill and sync a temporary file, rename it, then sync the
 * directory so the new name itself lasts. Remove ends with the same directory sync. Nothing is
 * cached between calls; the object holds only the path.
 */
#include "base/PrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "shared/Log.h"

namespace propwash::platform {
namespace {

std::string ErrorText() { return std::strerror(errno); }

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        // A signal that arrives before any byte is written is no failure, so the call is repeated.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        // write may accept only part: if 4096 of 5000 bytes go out, the loop continues with the
        // last 904.
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void SyncDirectory(const std::filesystem::path& directory) {
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string TemporaryName(const std::filesystem::path& path) {
    std::random_device random;
    // Built on the full path, so the temporary file sits in the target's directory and the rename
    // stays within one file system.
    return path.string() + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(random());
}

}  // namespace

PrivateFile::PrivateFile(std::filesystem::path path) : _path(std::move(path)) {}

bool PrivateFile::EnsureDirectory() const {
    std::filesystem::path directory = _path.parent_path();
    if (directory.empty()) return true;
    std::error_code error;
    // A directory that already exists keeps its mode; only one created here is set to 0700.
    if (std::filesystem::is_directory(directory, error)) return true;
    std::filesystem::create_directories(directory, error);
    if (error) {
        Log::Error("cannot create the directory " + directory.string() + ": " + error.message());
        return false;
    }
    ::chmod(directory.c_str(), 0700);
    return true;
}

std::optional<std::string> PrivateFile::Read() const {
    int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // A missing file is an ordinary result and is not logged.
        if (errno != ENOENT) Log::Warning("cannot read " + _path.string() + ": " + ErrorText());
        return std::nullopt;
    }
    struct stat info {};
    // The check uses the open descriptor, so it describes the very file that will be read, even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        Log::Warning("not reading " + _path.string() + ": not a regular file");
        return std::nullopt;
    }
    // Any group or other permission bit counts: 0644 leaves 044 and is tightened, 0600 leaves 0.
    if ((info.st_mode & 077) != 0) {
        Log::Warning(_path.string() + " was readable by other users; restricting it to its owner");
        ::fchmod(fd, 0600);
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            Log::Warning("cannot read " + _path.string() + ": " + ErrorText());
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

bool PrivateFile::Write(std::string_view content) const {
    if (!EnsureDirectory()) return false;
    std::string temporary = TemporaryName(_path);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Log::Error("cannot write " + _path.string() + ": " + ErrorText());
        return false;
    }
    // The umask cannot loosen 0600, but an inherited ACL default could: set the mode explicitly.
    bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, content) && ::fsync(fd) == 0;
    // The text is taken now because close and unlink below may overwrite errno.
    std::string failure = written ? std::string() : ErrorText();
    // close can report a delayed write error, which must stop the rename; an earlier failure keeps
    // its own message.
    if (::close(fd) != 0 && written) {
        written = false;
        failure = ErrorText();
    }
    if (!written || ::rename(temporary.c_str(), _path.c_str()) != 0) {
        if (failure.empty()) failure = ErrorText();
        ::unlink(temporary.c_str());
        Log::Error("cannot write " + _path.string() + ": " + failure);
        return false;
    }
    // A bare file name has an empty parent path, which cannot be opened, so the current directory
    // stands in.
    SyncDirectory(_path.parent_path().empty() ? std::filesystem::path(".") : _path.parent_path());
    return true;
}

bool PrivateFile::Remove() const {
    // A file that is already gone counts as removed, so calling this twice succeeds.
    if (::unlink(_path.c_str()) != 0 && errno != ENOENT) {
        Log::Error("cannot remove " + _path.string() + ": " + ErrorText());
        return false;
    }
    SyncDirectory(_path.parent_path().empty() ? std::filesystem::path(".") : _path.parent_path());
    return true;
}

}  // namespace propwash::platform
