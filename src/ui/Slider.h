#pragma once

#include <functional>

#include "base/Color.h"
#include "engine/Component.h"
#include "render/Sprite.h"

namespace propwash::platform {

// A horizontal value from 0 to 1. A press inside it sets the value from the pointer's x, and the
// value follows the pointer while it is held (dragged), until it is let go.
// Drawn as a track, a fill up to the value and a round thumb as tall as the slider, which travels
// between the track's ends so that it never leaves it. A slider that is not interactable shows no
// thumb: it is drawn as a progress bar, its fill inset in the track.
class Slider : public Component {
public:
    std::function<void(float)> onValueChanged;
    bool interactable = true;
    Color trackColor{0.75f, 0.75f, 0.75f, 1.0f};
    Color fillColor{0.2f, 0.6f, 1.0f, 1.0f};
    Color handleColor = Color::White();
    // Pictures for the rounded look, given by whoever builds the slider; without them the parts
    // are drawn as plain rectangles. `capSprite` is the right half of a white disc (flat side on
    // the left), tinted with the part's colour; `handleSprite` is the thumb, tinted with handleColor.
    SpritePtr capSprite;
    SpritePtr handleSprite;

    float value() const { return _value; }
    // Clamps to 0..1 (not finite: ignored); calls onValueChanged when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);

    // The geometry shared by drawing and input, in any one unit (reference or output pixels) for a
    // slider box starting at `left`, `width` wide and `height` tall: the thumb's centre for a value,
    // and the value for a pointer's x (clamped to 0..1).
    static float ThumbCentreX(float value, float left, float width, float height);
    static float ValueAtX(float x, float left, float width, float height);

private:
    float _value = 0.0f;
};

}  // namespace propwash::platform
