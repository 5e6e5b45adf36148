#pragma once

#include "base/Vector.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

// A curtain of rain streaks over the flight view, switched on by the flight controller in a rainy
// flight. The streaks fall in game time (they stand still while paused) and wrap around the view.
// Their layout comes from a fixed sequence, not the game's random generator, so the rain does not
// change the traffic a seed gives.
class RainEffect : public platform::Component {
public:
    int drops = 60;
    platform::Vector2 fall{-4.0f, -16.0f};  // engine units per second
    float alpha = 0.6f;

    void Awake() override;
    void Update() override;

    static constexpr float kHalfWidth = 10.0f;  // engine units around the view's centre
    static constexpr float kHalfHeight = 6.0f;

private:
    platform::Ref<platform::GameObject> _streaks;  // the drops' own parent, created at wake-up
};

}  // namespace propwash
