/*
 * Tests the length first, then each character: "7A1F3" passes, while "7A1F" and "7A-F3" fail.
 */
#include "online/BackendClientOptions.h"

#include <algorithm>
#include <cctype>

namespace propwash::platform {

bool BackendClientOptions::IsValidTitleId(const std::string& titleId) {
    return titleId.size() == 5 &&
           std::all_of(titleId.begin(), titleId.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace propwash::platform
