#pragma once

#include <vector>

#include "render/LaidOutText.h"
#include "render/TextMeasurer.h"
#include "render/TextRun.h"

namespace propwash::platform {

// Breaks styled runs into lines: at "\n", and with wrapping on, at spaces so that no line is wider
// than maxWidth (a word wider than the box is broken between characters). The spaces at a wrap
// point are dropped; spaces written at the start of a paragraph are kept. Lines of mixed sizes
// share one baseline. No runs give no lines.
class TextLayouter {
public:
    static LaidOutText Layout(const std::vector<TextRun>& runs, TextMeasurer& measurer, int maxWidth, bool wrap);
};

}  // namespace propwash::platform
