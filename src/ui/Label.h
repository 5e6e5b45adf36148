#pragma once

#include <string>

#include "render/RenderBackend.h"
#include "ui/Graphic.h"

namespace propwash::platform {

// Text in its widget rect. With richText the <color>, <b>, <i>, <size> tags are applied, not shown
// (the text keeps them). Labels are no raycast target unless set: text never blocks a click.
class Label : public Graphic {
public:
    Label() {
        color = Color::Black();
        raycastTarget = false;
    }

    std::string text;
    float fontSize = 32.0f;  // reference pixels
    bool richText = false;
    TextAlign alignment = TextAlign::Center;
    TextVerticalAlign verticalAlignment = TextVerticalAlign::Middle;
    bool wrap = true;
};

}  // namespace propwash::platform
