#pragma once

#include <optional>
#include <string>

#include "base/Color.h"

namespace propwash::platform {

// How one stretch of a label is drawn once rich-text tags are applied.
struct TextRunStyle {
    int fontPx = 32;              // font size in output pixels
    bool bold = false;
    bool italic = false;
    std::optional<Color> color;  // set by a <color> tag; otherwise the label's own colour

    friend bool operator==(const TextRunStyle&, const TextRunStyle&) = default;
};

// A stretch of text in one style, tags already removed.
struct TextRun {
    std::string text;
    TextRunStyle style;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

}  // namespace propwash::platform
