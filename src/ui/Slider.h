#pragma once

#include <functional>

#include "base/Color.h"
#include "engine/Component.h"

namespace propwash::platform {

// A horizontal value from 0 to 1. A click inside it sets the value from the click's x.
// Drawn as a track, a fill up to the value and a handle.
class Slider : public Component {
public:
    std::function<void(float)> onValueChanged;
    bool interactable = true;
    Color trackColor{0.75f, 0.75f, 0.75f, 1.0f};
    Color fillColor{0.2f, 0.6f, 1.0f, 1.0f};
    Color handleColor = Color::White();

    float value() const { return _value; }
    // Clamps to 0..1 (not finite: ignored); calls onValueChanged when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

private:
    float _value = 0.0f;
};

}  // namespace propwash::platform
