#include "render/FontFiles.h"

#include <cstdlib>

namespace propwash::platform {
namespace {

constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

FontFiles FontFiles::Default() {
    std::string regular = Environment("PROPWASH_FONT");
    std::string bold = Environment("PROPWASH_FONT_BOLD");
    if (regular.empty()) return FontFiles{kDejaVuSans, bold.empty() ? kDejaVuSansBold : bold};
    // A font chosen by the user has no matching bold file that we could guess.
    return FontFiles{regular, bold};
}

}  // namespace propwash::platform
