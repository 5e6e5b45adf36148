#pragma once

#include <string>

namespace propwash::platform {

// Where the label fonts are read from. The default is DejaVu Sans (Debian's fonts-dejavu-core,
// which covers Cyrillic); PROPWASH_FONT and PROPWASH_FONT_BOLD in the environment override it.
// An empty bold path draws bold text by emboldening the regular font.
struct FontFiles {
    std::string regular;
    std::string bold;

    static FontFiles Default();
};

}  // namespace propwash::platform
