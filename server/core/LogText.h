#pragma once

#include <string>
#include <string_view>

namespace propwash::server {

// Text from outside (a path, an address) made safe for one log line.
class LogText {
public:
    // Control bytes, DEL and backslashes become \xNN, so no client can forge a line or send
    // escapes to an operator's terminal.
    static std::string Printable(std::string_view outside);
};

}  // namespace propwash::server
