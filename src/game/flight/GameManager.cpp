/*
 * Runs one flight in the scene around a single FlightModel. Awake fills the model from the saved
 * values and may apply rain, then Start picks the engine sound and starts two repeating routines,
 * one for speed and one for score. Update refreshes the boost that the speed steps consume.
 * TheEndGame closes the flight once: it settles experience and coins through flight::End, fills
 * the result panel, saves, informs the statistics and stops both routines.
 */
#include "game/flight/GameManager.h"

#include <cmath>

#include "audio/SoundSource.h"
#include "base/Clock.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "game/flight/FlightResult.h"
#include "game/flight/NumberText.h"
#include "game/flight/ScoreWatchdog.h"
#include "game/flight/StatisticsRecorder.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/rules/SceneId.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "game/save/Wallet.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash {
namespace {

// A saved plane value; one that is not a finite number flies as 0.
float ReadFlightValue(const ProtectedFloat& key) {
    const float value = PlayerPrefsSafe::GetFloat(key);
    return std::isfinite(value) ? value : 0.0f;
}

// Tested from the highest threshold down, so level 35 misses 40 and takes the colour for 30. Below
// 15 the label keeps the colour it was given.
platform::Color LevelColour(int level, platform::Color sceneColour) {
    if (level >= 40) return {1.0f, 0.92156863f, 0.015686275f, 1.0f};
    if (level >= 30) return {0.8f, 0.2f, 0.8f, 1.0f};
    if (level >= 15) return {0.0f, 1.0f, 0.0f, 1.0f};
    return sceneColour;
}

}  // namespace

void GameManager::Awake() {
    Load();
    // Rain has to follow Load: it scales the loaded top speed and handling, which Load would
    // otherwise overwrite with the saved values.
    DecideRain();
    // Both components are optional, so later uses check the pointer first.
    _statisticsRecorder = GetComponent<StatisticsRecorder>();
    _scoreWatchdog = GetComponent<ScoreWatchdog>();
}

void GameManager::Load() {
    _model.startSpeed = ReadFlightValue(keys::StartSpeed);
    _model.maxSpeed = ReadFlightValue(keys::MaxSpeed);
    _model.controllAbility = ReadFlightValue(keys::ControllAbility);
    _model.multiplier = ReadFlightValue(keys::Multiplier);
    _model.weight = ReadFlightValue(keys::Weight);
    _model.power = ReadFlightValue(keys::Power);
    _model.record = ReadFlightValue(keys::Record);
    _model.money = ReadFlightValue(keys::Money);
    _model.idPlayerPlane = PlayerPrefsSafe::GetInt(keys::IdPlayerPlane);
    // The plane id must be read before this line, because experience is kept under a separate key
    // for each plane.
    _model.experience = ReadFlightValue(keys::Experience[_model.idPlayerPlane]);
    flight::Begin(_model);
    if (_links.recordText) _links.recordText->text = FormatNumsHelper::FormatNum(_model.record);
}

void GameManager::DecideRain() {
    // The upper bound is exclusive, as the index draw below relies on, so one value out of the ten
    // from 0 to 9 brings rain.
    if (platform::Random::Range(0, 10) != 9) return;
    if (!_links.badWeatherObjects.empty()) {
        const int chosen = platform::Random::Range(0, static_cast<int>(_links.badWeatherObjects.size()));
        if (auto& weather = _links.badWeatherObjects[chosen]) weather->SetActive(true);
    }
    // Applied even when there is no weather object to show, so the flight's numbers do not depend
    // on the scene's decoration.
    flight::MakeRainy(_model);
}

void GameManager::Start() {
    // Set before the engine sound is chosen, which reads it, as does the boost formula.
    _model.isReactive = flight::IsJet(_model.idPlayerPlane);
    StartEngineSound();
    // Each routine runs again only because it asks to at the end of its tick. The handles are kept
    // so that TheEndGame can stop them.
    _boostRoutine = StartRoutine(kTickSeconds, [this](platform::Routine& routine) {
        flight::BoostTick(_model);
        routine.Again(kTickSeconds);
    });
    _scoreRoutine = StartRoutine(kTickSeconds, [this](platform::Routine& routine) {
        ScoreTick();
        routine.Again(kTickSeconds);
    });
}

void GameManager::StartEngineSound() {
    if (!HasSound()) return;
    const int id = _model.idPlayerPlane;
    // The jet clip is entry 1 and the rocket plane's is entry 2. Any other plane, or a list too
    // short for its entry, plays the clip the source already has.
    if (_model.isReactive && id != kRocketPlaneId && _links.sounds.size() > 1) {
        _links.audio->SetClip(_links.sounds[1]);
    } else if (id == kRocketPlaneId && _links.sounds.size() > 2) {
        _links.audio->SetClip(_links.sounds[2]);
    }
    _links.audio->Play();
}

// The boost depends on the current speed, so it is recomputed each frame. Until the first call it
// is 0 and a boost tick adds nothing.
void GameManager::Update() { _model.boost = flight::Boost(_model); }

void GameManager::ChangeSpeed(bool isUp) { flight::ChangeSpeed(_model, isUp); }

float GameManager::ScoresToTasksRecorder() const { return flight::ScoreGain(_model); }

void GameManager::ScoreTick() {
    const bool newRecord = flight::ScoreTick(_model);
    if (_links.scoresText) {
        _links.scoresText->text =
            FormatNumsHelper::FormatNum(_model.score) + " | " + NumberText::Fixed(_model.currentSpeed, 1) + "Км/ч";
    }
    if (newRecord && _links.recordText) _links.recordText->text = FormatNumsHelper::FormatNum(_model.record);
    if (_scoreWatchdog) _scoreWatchdog->Accept(_model.score);
}

// A source whose object is about to be destroyed counts as missing, so every use of the audio here
// asks this first.
bool GameManager::HasSound() const { return _links.audio && !_links.audio->gameObject().IsPendingDestroy(); }

void GameManager::ChangeSoundStatus(bool change) {
    if (!HasSound()) return;
    if (change) {
        _links.audio->UnPause();
    } else {
        _links.audio->Pause();
    }
}

void GameManager::CreateFireInPlane(platform::GameObject& parent, bool isPlayer) {
    const platform::Vector3 plane = parent.transform().position();
    // The player's wreck burns behind its nose; an opponent's burns at its middle.
    const platform::Vector3 at = isPlayer ? platform::Vector3{plane.x + 0.8f, plane.y, -1.0f}
                                          : platform::Vector3{plane.x, plane.y, -1.0f};
    Instantiate(_links.fireTemplate, at, isPlayer ? 140.0f : -140.0f, &parent);
}

void GameManager::TheEndGame() {
    // A second call returns here, so one flight cannot pay its coins or experience twice.
    if (_model.isTheEnd) return;
    _model.isTheEnd = true;  // before the panel shows: nothing it wakes may see the flight still running
    ShowEnd();
    // Without a recorder the distance is 0: the experience and level stay as they were, but the
    // score still earns coins.
    const float distance = _statisticsRecorder ? _statisticsRecorder->GetDistance() : 0.0f;
    // Settles experience, level and coins first, because the panel and the save below read them
    // from the model and from end.
    const FlightEnd end = flight::End(_model, distance);
    ShowPlaneValues(end.level);
    ShowResults(end);
    ShowLevelUp(end);
    SaveEnd(end);

    if (_statisticsRecorder) {
        _statisticsRecorder->StopStatisticsCollector();
        _statisticsRecorder->FinishGame(FlightResult{.score = _model.score,
                                                     .speed = _model.currentSpeed,
                                                     .idPlayerPlane = _model.idPlayerPlane,
                                                     .earned = end.earned,
                                                     .bypassedPlanes = _model.bypassedPlanes});
    }
    // Neither tick looks at isTheEnd. Left running, they would go on raising the score and write
    // it back into the text ShowEnd cleared.
    StopRoutine(_boostRoutine);
    StopRoutine(_scoreRoutine);
    // The flight's end is a local save like the menu's: the save choice dates it from now.
    PlayerPrefsSafe::SetDate(keys::LastOfflineSave, platform::Clock::Now().ToText());
    // Called last, so the listener finds the results and the save date already written.
    if (_links.resultSaved) _links.resultSaved();
}

// The flying screen gives way to the result panel.
void GameManager::ShowEnd() {
    if (HasSound()) _links.audio->SetMute(true);
    if (_links.pauseButton) _links.pauseButton->SetActive(false);
    if (_links.scoresText) _links.scoresText->text.clear();
    if (_links.recordText) _links.recordText->text.clear();
    if (_links.scoreTable) _links.scoreTable->SetActive(true);
}

void GameManager::SaveEnd(const FlightEnd& end) {
    // Added to what the store holds now rather than written over it.
    _model.money = Wallet::Add(end.earned);
    // During the flight a new record lives only in the model; this is where it reaches the store.
    PlayerPrefsSafe::SetFloat(keys::Record, _model.record);
    PlayerPrefsSafe::SetFloat(keys::Experience[_model.idPlayerPlane], _model.experience);
}

void GameManager::ShowResults(const FlightEnd& end) {
    if (!_links.resultsText) return;
    _links.resultsText->text = "Очки: " + FormatNumsHelper::FormatNum(_model.score) +
                               "\n\nРасстояние: " + FormatNumsHelper::FormatNum(end.distance) +
                               " м\n\nСкорость: " + NumberText::Fixed(_model.currentSpeed, 1) +
                               " км/ч\n\nПолучено: " + FormatNumsHelper::FormatNum(end.earned) +
                               " монет\n\nИтого: " + FormatNumsHelper::FormatNum(_model.money) + " монет";
}

void GameManager::ShowLevelUp(const FlightEnd& end) {
    if (!_links.levelUpText) return;
    // Going from level 14 to 15 shows the message; staying at 15 empties and hides it.
    const bool raised = end.level > end.levelBefore;
    _links.levelUpText->text = raised ? "Новый уровень: " + std::to_string(end.level) + "!" : "";
    _links.levelUpText->gameObject().SetActive(raised);
}

void GameManager::ShowPlaneValues(int level) {
    const int id = _model.idPlayerPlane;
    // A negative id, or one beyond the lists, leaves the name blank and the image without a
    // sprite.
    const bool known = id >= 0;
    const auto index = static_cast<std::size_t>(id);
    if (_links.planeNameText)
        _links.planeNameText->text = known && index < _links.planesNames.size() ? _links.planesNames[index] : "";
    if (_links.planeImage) {
        const bool drawn = known && index < _links.planesSprites.size() && _links.planesSprites[index];
        _links.planeImage->sprite = drawn ? _links.planesSprites[index]() : nullptr;
    }

    // The order must match the label slots, with the level first because slot 0 is coloured below.
    // After a rainy flight the top speed and handling appear reduced: 400 reads as 380.
    const std::array<std::string, 6> values{
        std::to_string(level),
        NumberText::Plain(_model.startSpeed),
        NumberText::Plain(_model.maxSpeed),
        NumberText::Fixed(_model.controllAbility, 1),
        NumberText::Fixed(_model.boost, 2),
        NumberText::Fixed(_model.multiplier, 2),
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (_links.planeStatsTexts[i]) _links.planeStatsTexts[i]->text = values[i];
    }
    if (auto& levelText = _links.planeStatsTexts[0]) levelText->color = LevelColour(level, levelText->color);
}

void GameManager::Restart() { platform::SceneManager::LoadScene(SceneIndex(SceneId::Flight)); }

void GameManager::ToMenu() { platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu)); }

}  // namespace propwash
