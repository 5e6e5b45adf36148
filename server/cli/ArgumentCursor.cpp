/*
 * Hands an option the argument after it, or fails with a message naming the option when none is
 * left.
 */
#include "server/cli/ArgumentCursor.h"

namespace propwash::server {

bool ArgumentCursor::TakeValue(const std::string& option, std::string& value, std::string& error) {
    if (Done()) {
        error = option + " needs a value";
        return false;
    }
    value = Next();
    return true;
}

}  // namespace propwash::server
