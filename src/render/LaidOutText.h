#pragma once

#include <string>
#include <vector>

#include "render/TextRun.h"

namespace propwash::platform {

// One piece of a laid-out label that is drawn as one texture.
struct LaidOutSegment {
    std::string text;
    TextRunStyle style;
    int line = 0;  // index into LaidOutText::lineWidths
    int x = 0;     // from the start of its line, pixels
    int y = 0;     // top of the segment's font box from the top of the block, pixels
};

// A label broken into lines, before horizontal and vertical alignment in its box.
struct LaidOutText {
    std::vector<LaidOutSegment> segments;
    std::vector<int> lineWidths;  // pixels, trailing spaces excluded
    int width = 0;                // widest line
    int height = 0;               // from the top of the first line to the bottom of the last
};

}  // namespace propwash::platform
