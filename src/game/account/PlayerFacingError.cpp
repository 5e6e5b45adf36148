#include "game/account/PlayerFacingError.h"

#include "online/BackendError.h"

namespace propwash {

bool PlayerFacingError::HasRussianText(std::string_view message) {
    // Cyrillic letters U+0400..U+04FF are encoded in UTF-8 with a first byte of 0xD0..0xD3.
    for (unsigned char c : message) {
        if (c >= 0xD0 && c <= 0xD3) return true;
    }
    return false;
}

std::string PlayerFacingError::Text(const platform::BackendError& error) {
    if (error.IsTransportFailure()) return std::string(kNetworkText);
    if (HasRussianText(error.message)) return error.message;
    return std::string(kGenericText);
}

}  // namespace propwash
