#pragma once

#include <cstdint>

namespace propwash::platform {

// A view of 32-bit pixels in 0xXXRRGGBB order (SDL's RGB888, and ARGB8888 with alpha ignored):
// the target of the software canvas. It does not own the memory.
struct PixelBuffer {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;  // pixels from one row to the next

    std::uint32_t* Row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * pitch; }
    bool IsValid() const { return pixels && width > 0 && height > 0 && pitch >= width; }
};

}  // namespace propwash::platform
