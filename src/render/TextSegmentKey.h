#pragma once

#include <functional>
#include <string>

#include "render/LaidOutText.h"

namespace propwash::platform {

// Identifies the rasterised picture of one laid-out text segment. Colour is not part of it: text
// is rasterised as coverage and coloured when drawn.
struct TextSegmentKey {
    std::string text;
    int fontPx = 0;
    bool bold = false;
    bool italic = false;

    void Assign(const LaidOutSegment& segment) {
        text.assign(segment.text);
        fontPx = segment.style.fontPx;
        bold = segment.style.bold;
        italic = segment.style.italic;
    }

    friend bool operator==(const TextSegmentKey&, const TextSegmentKey&) = default;
};

struct TextSegmentKeyHash {
    std::size_t operator()(const TextSegmentKey& key) const {
        std::size_t hash = std::hash<std::string>()(key.text);
        hash ^= std::hash<int>()(key.fontPx * 4 + (key.bold ? 2 : 0) + (key.italic ? 1 : 0)) + 0x9e3779b97f4a7c15ull +
                (hash << 6) + (hash >> 2);
        return hash;
    }
};

}  // namespace propwash::platform
