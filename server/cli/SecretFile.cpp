/*
 * Reads a secret from a file in stages, each of which can refuse it: file type and permission bits
 * first, then the bytes, then the length and characters of the trimmed text; the caller's string
 * changes only on success.
 */
#include "server/cli/SecretFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace propwash::server {
namespace {

constexpr std::size_t kMaxLength = 4096;

std::string Trimmed(const std::string& text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

bool SecretFile::Read(const std::string& path, std::string& secret, std::string& error, std::size_t minLength) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "no secret file at " + path;
        return false;
    }
    // Any group or other bit refuses the file, not just read: 0640 & 077 leaves 040.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error = path + " may be read by others; make it mode 0600 (chmod 600 " + path + ")";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    // Keeping one character over the limit lets 5000 letters still count 4097 and fail, while 4096
    // characters and a line end trim back to 4096 and pass.
    const std::string text = Trimmed(content.str().substr(0, kMaxLength + 1));
    const bool control = std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
    if (text.size() < minLength || text.size() > kMaxLength || control) {
        error = path + " must hold one line of " + std::to_string(minLength) + " to " + std::to_string(kMaxLength) +
                " printable characters";
        return false;
    }
    secret = text;
    return true;
}

}  // namespace propwash::server
