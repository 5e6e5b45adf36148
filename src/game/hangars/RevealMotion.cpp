/*
 * Animates a frame from an offset, small and transparent state to its recorded end state. Start
 * records place, size and colours, Update advances the clock, and Apply computes each step from
 * the recorded values, so errors don't build up.
 */
#include "game/hangars/RevealMotion.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "ui/Graphic.h"
#include "ui/RectTransform.h"

namespace propwash {

void RevealMotion::Start() {
    if (auto* rect = GetComponent<platform::RectTransform>()) {
        _place = rect->anchoredPosition;
        _size = rect->sizeDelta;
    }
    for (platform::Graphic* graphic : gameObject().GetComponentsInChildren<platform::Graphic>()) {
        _colours.push_back(graphic->color);
    }
    _started = true;
    // If Stop came before Start, the frame goes straight to its end state.
    Apply(_playing ? 0.0f : 1.0f);
}

void RevealMotion::Update() {
    if (!_playing) return;
    _elapsed += platform::Time::deltaTime();
    // Negative during the delay, then clamped to 0. With delay 0.5 and duration 0.8, 0.9 seconds
    // give 0.5, eased to 0.75.
    const float progress = duration > 0.0f ? (_elapsed - delay) / duration : 1.0f;
    Apply(std::clamp(progress, 0.0f, 1.0f));
    if (progress >= 1.0f) _playing = false;
}

void RevealMotion::Stop() {
    if (_started && _playing) Apply(1.0f);
    _playing = false;
}

void RevealMotion::Apply(float progress) {
    // Eased out: fast at first, settling into place.
    const float eased = 1.0f - (1.0f - progress) * (1.0f - progress);
    if (auto* rect = GetComponent<platform::RectTransform>()) {
        rect->anchoredPosition = _place + offset * (1.0f - eased);
        rect->sizeDelta = _size * (startScale + (1.0f - startScale) * eased);
    }
    const std::vector<platform::Graphic*> graphics = gameObject().GetComponentsInChildren<platform::Graphic>();
    for (std::size_t i = 0; i < graphics.size() && i < _colours.size(); ++i) {
        graphics[i]->color = _colours[i];
        graphics[i]->color.a = _colours[i].a * eased;
    }
}

}  // namespace propwash
