#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/Color.h"
#include "render/TextRun.h"

namespace propwash::platform {

// Splits a label's text into styled runs. Tags <b>, <i>, <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=name> and <size=N> (with their closing forms) are applied and removed; anything else in
// angle brackets, a malformed tag or a closing tag with nothing open is kept as literal text.
// A tag left open applies to the end of the text.
class RichTextParser {
public:
    // sizeScale turns a <size=N> value (reference pixels) into output pixels.
    static std::vector<TextRun> Parse(std::string_view text, const TextRunStyle& base, float sizeScale);
    // The same text as one run in the base style (a label without rich text).
    static std::vector<TextRun> Plain(std::string_view text, const TextRunStyle& base);

    // "#RRGGBB", "#RRGGBBAA" or a colour name (red, green, blue, ...); nullopt when neither.
    static std::optional<Color> ParseColor(std::string_view value);
};

}  // namespace propwash::platform
