#pragma once

#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class Label;
}

class GameManager;

// Shows a new pilot how to fly: until a flight of the profile has lasted 15 seconds of game time, two
// short lines near the plane say to hold the input to climb and to keep clear of the other planes,
// and fade out together once the climb input is first used. Without input the plane meets the ground
// in about a second and a half, which is how first flights ended before. Put it on an object that
// stays active for the whole flight.
class FirstFlightHint : public platform::Component {
public:
    static constexpr const char* kText = "Нажмите и держите, чтобы набрать высоту\nУклоняйтесь от других самолётов";
    static constexpr float kSurvivalSeconds = 15.0f;  // a flight this long has learnt the controls
    static constexpr float kFadeSeconds = 0.6f;

    struct Links {
        platform::Ref<platform::Label> text;
        platform::Ref<GameManager> gameManager;
    };
    void SetLinks(Links links) { _links = std::move(links); }

    void Awake() override;
    void Update() override;

    bool IsShown() const;

private:
    void Fade(float seconds);
    void CountFlightTime(float seconds);

    Links _links;
    bool _fading = false;
    bool _learnt = false;
    float _flown = 0.0f;  // game seconds of this flight before the crash
};

}  // namespace propwash
