#pragma once

#include "base/Vector.h"
#include "engine/Component.h"

namespace propwash {

// Scrolls one background tile to the left at a constant speed; on reaching x = -28.5 it re-enters
// at 28.5, three tile widths further right, so three tiles make an endless strip.
class BackgroundMove : public platform::Component {
public:
    // speed in engine units per second.
    explicit BackgroundMove(float speed) : _speed(speed) {}

    void FixedUpdate() override;

    float Speed() const { return _speed; }

private:
    platform::Vector2 _startPos{28.5f, 0.0f};
    platform::Vector2 _finishPos{-28.5f, 0.0f};
    float _speed = 0.0f;
};

}  // namespace propwash
