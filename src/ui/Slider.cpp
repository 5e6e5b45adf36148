/*
 * Keeps a value within 0 to 1 and maps it to and from the thumb's position. ThumbCentreX and
 * ValueAtX must stay inverses, or the thumb would not follow the pointer.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace propwash::platform {

namespace {

// The thumb's diameter is the slider's height, but never more than its width.
float ThumbRadius(float width, float height) { return std::max(0.0f, std::min(width, height)) * 0.5f; }

}  // namespace

void Slider::SetValue(float value) {
    if (!std::isfinite(value)) return;
    float clamped = std::clamp(value, 0.0f, 1.0f);
    // Stops a listener that sets the same value again from calling itself endlessly.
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

// For a 200×40 box at left 0 the radius is 20 and the travel 160, so 0.25 lies at 60.
float Slider::ThumbCentreX(float value, float left, float width, float height) {
    const float radius = ThumbRadius(width, height);
    return left + radius + std::clamp(value, 0.0f, 1.0f) * (width - 2.0f * radius);
}

float Slider::ValueAtX(float x, float left, float width, float height) {
    const float radius = ThumbRadius(width, height);
    const float travel = width - 2.0f * radius;
    // A box no wider than it is tall has no travel to divide by, so each half picks one end.
    if (!(travel > 0.0f)) return x >= left + width * 0.5f ? 1.0f : 0.0f;
    return std::clamp((x - left - radius) / travel, 0.0f, 1.0f);
}

}  // namespace propwash::platform
