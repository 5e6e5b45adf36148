#pragma once

#include <cmath>
#include <cstdint>

namespace propwash::platform {

// A colour channel in 0..1 as the 0..255 byte SDL wants; out-of-range values clamp, NaN reads as 0.
inline std::uint8_t ColorChannelToByte(float channel) {
    if (!(channel > 0.0f)) return 0;
    if (channel >= 1.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(channel * 255.0f));
}

}  // namespace propwash::platform
