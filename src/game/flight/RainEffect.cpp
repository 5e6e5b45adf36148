/*
 * Builds the streak sprites under one parent object in Awake, then shifts them all by the same
 * step each unpaused frame and wraps them at the edges. `drops` and `alpha` take effect only in
 * Awake, while `fall` is read anew for each move.
 */
#include "game/flight/RainEffect.h"

#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/art/SpriteLibrary.h"
#include "render/SpriteRenderer.h"

namespace propwash {
namespace {

constexpr int kRainSortingOrder = 5;  // over the planes, under the interface

// A small fixed sequence in 0..1 (a linear congruential generator).
float NextFraction(std::uint32_t& state) {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. Dropping the low 8
    // bits leaves 24, which a float holds exactly, so the result stays below 1.
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

float Wrap(float value, float half) {
    // With half = 10, a value of -10.3 becomes 9.7, so a streak leaving on one side comes back on
    // the other with its overshoot kept.
    const float span = 2.0f * half;
    while (value < -half) value += span;
    while (value > half) value -= span;
    return value;
}

}  // namespace

void RainEffect::Awake() {
    std::uint32_t state = 0x2545F491u;
    const platform::SpritePtr streak = art::SpriteLibrary::RainStreak();
    platform::Scene& scene = gameObject().scene();
    platform::GameObject* streaks = scene.CreateObject("Streaks", &gameObject());
    _streaks = streaks;
    for (int i = 0; i < drops; ++i) {
        platform::GameObject* drop = scene.CreateObject("Drop", streaks);
        // Each drop takes three numbers in the order x, y, opacity; an extra draw or another order
        // would change the whole layout.
        const float x = (NextFraction(state) * 2.0f - 1.0f) * kHalfWidth;
        const float y = (NextFraction(state) * 2.0f - 1.0f) * kHalfHeight;
        drop->transform().localPosition = {x, y, 0.0f};
        auto* picture = drop->AddComponent<platform::SpriteRenderer>();
        picture->sprite = streak;
        picture->sortingOrder = kRainSortingOrder;
        picture->color = {1.0f, 1.0f, 1.0f, alpha * (0.6f + 0.4f * NextFraction(state))};
    }
}

void RainEffect::Update() {
    const float dt = platform::Time::deltaTime();
    if (dt == 0.0f) return;
    if (!_streaks) return;
    const platform::Vector2 step = fall * dt;
    for (int i = 0; i < _streaks->childCount(); ++i) {
        platform::Vector3& position = _streaks->GetChild(i)->transform().localPosition;
        position.x = Wrap(position.x + step.x, kHalfWidth);
        position.y = Wrap(position.y + step.y, kHalfHeight);
    }
}

}  // namespace propwash
