/*
 * Pauses and resumes the flight by changing the time scale, the sound, the pause panel and
 * isPaused together.
 */
#include "game/flight/UIManager.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "game/flight/GameManager.h"
#include "game/rules/SceneId.h"

namespace propwash {

void UIManager::Update() {
    const bool flying = _links.gameManager && !_links.gameManager->IsTheEnd();
    // Out of the player's sight the flight would fly on unwatched: it waits paused for their return.
    if (platform::Application::wentToBackground() && !isPaused && flying) OnPauseButtonClick();
    if (!platform::Input::GetKeyDown(platform::KeyCode::Escape)) return;
    // isPaused is tested first because a paused flight still counts as flying; in the other order
    // Escape would pause it again instead of resuming.
    if (isPaused) {
        ClosePausePanel();
    } else if (flying) {
        OnPauseButtonClick();
    }
}

void UIManager::OnPauseButtonClick() {
    platform::Time::SetTimeScale(0.0f);
    if (_links.gameManager) _links.gameManager->ChangeSoundStatus(false);
    isPaused = true;
    if (_links.pausePanel) _links.pausePanel->SetActive(true);
}

void UIManager::ClosePausePanel() {
    platform::Time::SetTimeScale(1.0f);
    if (_links.gameManager) _links.gameManager->ChangeSoundStatus(true);
    if (_links.pausePanel) _links.pausePanel->SetActive(false);
    isPaused = false;
}

void UIManager::OnToMenuButtonClick() {
    // Leaving happens from the paused state, so the time scale goes back to 1 before the load and
    // the menu does not start with time stopped.
    platform::Time::SetTimeScale(1.0f);
    platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu));
}

}  // namespace propwash
