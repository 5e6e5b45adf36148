#pragma once

#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

class GameManager;

// The flight's pause control. Pausing stops game time (no physics step, no timed routine runs), the
// engine sound and the plane; the pause panel offers to resume or to leave for the menu, which
// drops the flight's results. The back key (Escape) pauses a running flight and resumes a paused one;
// a flight that goes out of the player's view (Application::wentToBackground) pauses and stays so.
class UIManager : public platform::Component {
public:
    bool isPaused = false;

    void Update() override;

    void OnPauseButtonClick();
    void ClosePausePanel();
    void OnToMenuButtonClick();
    bool GetPausedStatus() const { return isPaused; }

    struct Links {
        platform::Ref<GameManager> gameManager;
        platform::Ref<platform::GameObject> pausePanel;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    Links _links;
};

}  // namespace propwash
