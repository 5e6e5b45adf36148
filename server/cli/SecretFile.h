#pragma once

#include <string>

namespace propwash::server {

// A secret the operator keeps in a file rather than on the command line, where every local user
// can read it: the file must be a regular file that neither its group nor others may read (like
// libpq's password file). One line; surrounding spaces and the line end are dropped.
class SecretFile {
public:
    static constexpr std::size_t kMinLength = 16;

    // False with `error` set (never holding the secret) when the file is missing, readable by others,
    // empty or shorter than kMinLength, or holds control characters.
    static bool Read(const std::string& path, std::string& secret, std::string& error,
                     std::size_t minLength = kMinLength);
};

}  // namespace propwash::server
