/*
 * Shows a hint label on waking unless the saved flag is set, then each frame runs two independent
 * jobs: fading the label after the first climb input, and adding up flight time until the flag can
 * be saved.
 */
#include "game/flight/FirstFlightHint.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "game/flight/ClimbInput.h"
#include "game/flight/GameManager.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Label.h"

namespace propwash {

void FirstFlightHint::Awake() {
    // Read before the label check, because the time count needs it even without a label.
    _learnt = PlayerPrefsSafe::GetBool(keys::FirstFlightSurvived);
    if (!_links.text) return;
    _links.text->text = kText;
    _links.text->gameObject().SetActive(!_learnt);
}

void FirstFlightHint::Update() {
    const float seconds = platform::Time::deltaTime();
    // Never reset, so letting go does not stop the fade.
    if (ClimbInput::IsHeld()) _fading = true;
    if (_fading) Fade(seconds);
    CountFlightTime(seconds);
}

bool FirstFlightHint::IsShown() const {
    return _links.text && _links.text->gameObject().activeInHierarchy() && _links.text->color.a > 0.0f;
}

void FirstFlightHint::Fade(float seconds) {
    if (!IsShown()) return;
    platform::Label& label = *_links.text;
    // The fade runs in real time, so a pause right after the first climb still lets it finish.
    const float step = std::max(seconds, platform::Time::unscaledDeltaTime()) / kFadeSeconds;
    label.color.a = std::max(0.0f, label.color.a - step);
    // The clamp above lands on exactly 0, so this equality is met.
    if (label.color.a == 0.0f) label.gameObject().SetActive(false);
}

void FirstFlightHint::CountFlightTime(float seconds) {
    if (_learnt || (_links.gameManager && _links.gameManager->IsTheEnd())) return;
    _flown += seconds;
    if (_flown < kSurvivalSeconds) return;
    // Ends the count, so the preference is written at most once per flight.
    _learnt = true;
    PlayerPrefsSafe::SetBool(keys::FirstFlightSurvived, true);
}

}  // namespace propwash
