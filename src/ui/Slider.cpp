#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace propwash::platform {

void Slider::SetValue(float value) {
    if (!std::isfinite(value)) return;
    float clamped = std::clamp(value, 0.0f, 1.0f);
    if (clamped == _value) return;
    _value = clamped;
    if (onValueChanged) {
        auto notify = onValueChanged;
        notify(_value);
    }
}

void Slider::SetValueWithoutNotify(float value) {
    if (std::isfinite(value)) _value = std::clamp(value, 0.0f, 1.0f);
}

}  // namespace propwash::platform
