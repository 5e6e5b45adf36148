#pragma once

#include <ostream>

#include "render/WindowSize.h"

namespace propwash::platform {

// Test failures name a size as "1280x720".
inline void PrintTo(const WindowSize& size, std::ostream* out) { *out << size.ToText(); }

}  // namespace propwash::platform
