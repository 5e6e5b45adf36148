#include "game/flight/GameManager.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundSource.h"
#include "base/Clock.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "game/flight/FiniteNumber.h"
#include "game/flight/NumberText.h"
#include "game/flight/ScoreWatchdog.h"
#include "game/flight/StatisticsRecorder.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/rules/PlaneFormulas.h"
#include "game/rules/SceneId.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash {
namespace {

constexpr float kRainFactor = 0.95f;  // rain costs 5 % of top speed, handling and boost
constexpr float kScoreGrowth = 60000.0f;  // the score at which a tick is worth twice as much

// A saved plane value; one that is not a finite number flies as 0.
float ReadFlightValue(const ProtectedFloat& key) {
    const float value = PlayerPrefsSafe::GetFloat(key);
    return std::isfinite(value) ? value : 0.0f;
}

bool IsAmong(int id, const std::array<int, 6>& ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

platform::Color LevelColour(int level, platform::Color sceneColour) {
    if (level >= 40) return {1.0f, 0.92156863f, 0.015686275f, 1.0f};
    if (level >= 30) return {0.8f, 0.2f, 0.8f, 1.0f};
    if (level >= 15) return {0.0f, 1.0f, 0.0f, 1.0f};
    return sceneColour;
}

}  // namespace

void GameManager::Awake() {
    Load();
    DecideRain();
    _statisticsRecorder = GetComponent<StatisticsRecorder>();
    _scoreWatchdog = GetComponent<ScoreWatchdog>();
}

void GameManager::Load() {
    _startSpeed = ReadFlightValue(keys::StartSpeed);
    _maxSpeed = ReadFlightValue(keys::MaxSpeed);
    controllAbility = ReadFlightValue(keys::ControllAbility);
    _multiplier = ReadFlightValue(keys::Multiplier);
    weight = ReadFlightValue(keys::Weight);
    power = ReadFlightValue(keys::Power);
    _record = ReadFlightValue(keys::Record);
    _money = ReadFlightValue(keys::Money);
    idPlayerPlane = PlayerPrefsSafe::GetInt(keys::IdPlayerPlane);
    _experience = ReadFlightValue(keys::Experience[idPlayerPlane]);

    currentSpeed = _startSpeed;
    _currentMinSpeed = _startSpeed + _startSpeed / -20.0f;
    if (_links.recordText) _links.recordText->text = FormatNumsHelper::FormatNum(_record);
}

void GameManager::DecideRain() {
    if (platform::Random::Range(0, 10) != 9) return;
    _isRainy = true;
    if (!_links.badWeatherObjects.empty()) {
        const int chosen = platform::Random::Range(0, static_cast<int>(_links.badWeatherObjects.size()));
        if (auto& weather = _links.badWeatherObjects[chosen]) weather->SetActive(true);
    }
    _maxSpeed *= kRainFactor;
    controllAbility *= kRainFactor;
}

void GameManager::Start() {
    _isReactive = IsAmong(idPlayerPlane, kJetIds);
    StartEngineSound();
    _boostRoutine = StartRoutine(kTickSeconds, [this](platform::Routine& routine) {
        BoostTick();
        routine.Again(kTickSeconds);
    });
    _scoreRoutine = StartRoutine(kTickSeconds, [this](platform::Routine& routine) {
        ScoreTick();
        routine.Again(kTickSeconds);
    });
}

void GameManager::StartEngineSound() {
    if (!HasSound()) return;
    if (_isReactive && idPlayerPlane != kRocketPlaneId && _links.sounds.size() > 1) {
        _links.audio->SetClip(_links.sounds[1]);
    } else if (idPlayerPlane == kRocketPlaneId && _links.sounds.size() > 2) {
        _links.audio->SetClip(_links.sounds[2]);
    }
    _links.audio->Play();
}

void GameManager::Update() { _boost = ComputeBoost(); }

float GameManager::ComputeBoost() const {
    float boost = PlaneFormulas::Boost(_isReactive, power, weight, currentSpeed);
    if (_isRainy) boost *= kRainFactor;
    return FiniteNumber::Clamp(boost);
}

// The boost the menu works the plane's level out with (at the start speed, in any weather), so that the
// result panel, the coins and the menu agree on the level.
float GameManager::PlaneBoost() const {
    return FiniteNumber::Clamp(PlaneFormulas::Boost(_isReactive, power, weight, _startSpeed));
}

void GameManager::BoostTick() {
    if (currentSpeed < _maxSpeed) {
        currentSpeed = FiniteNumber::Sum(currentSpeed, _boost / 10.0f);
        if (!_isCompletedMaxSpeed) _currentMinSpeed = FiniteNumber::Sum(_currentMinSpeed, _boost / 80.0f);
    } else {
        _isCompletedMaxSpeed = true;
    }
}

void GameManager::ChangeSpeed(bool isUp) {
    if (isUp) {
        if (currentSpeed > _startSpeed && currentSpeed > _currentMinSpeed) currentSpeed -= _boost / 9.5f;
    } else if (currentSpeed < _maxSpeed) {
        currentSpeed = FiniteNumber::Sum(currentSpeed, _boost / 9.5f);
    }
}

float GameManager::ScoresToTasksRecorder() const {
    return (1.0f + score / kScoreGrowth) * FormatNumsHelper::FormatToSceneSpeed(currentSpeed) * _multiplier;
}

void GameManager::ScoreTick() {
    score = FiniteNumber::Sum(score, ScoresToTasksRecorder());
    if (_links.scoresText) {
        _links.scoresText->text =
            FormatNumsHelper::FormatNum(score) + " | " + NumberText::Fixed(currentSpeed, 1) + "Км/ч";
    }
    if (score > _record) {
        _record = score;
        if (_links.recordText) _links.recordText->text = FormatNumsHelper::FormatNum(_record);
    }
    if (_scoreWatchdog) _scoreWatchdog->Accept(score);
}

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
    if (_isTheEnd) return;
    _isTheEnd = true;
    if (HasSound()) _links.audio->SetMute(true);
    if (_links.pauseButton) _links.pauseButton->SetActive(false);
    if (_links.scoresText) _links.scoresText->text.clear();
    if (_links.recordText) _links.recordText->text.clear();
    if (_links.scoreTable) _links.scoreTable->SetActive(true);

    const float distance = _statisticsRecorder ? _statisticsRecorder->GetDistance() : 0.0f;
    _experience = FiniteNumber::Sum(_experience, distance);
    const int level = FormatNumsHelper::CheckLvl(_experience, _startSpeed, _multiplier, PlaneBoost());
    const float earned = FiniteNumber::Clamp(score / 50.0f * static_cast<float>(level + 100) / 100.0f);
    _money = FiniteNumber::Sum(_money, earned);

    ShowPlaneValues(level);
    ShowResults(distance, earned);

    PlayerPrefsSafe::SetFloat(keys::Money, _money);
    PlayerPrefsSafe::SetFloat(keys::Record, _record);
    PlayerPrefsSafe::SetFloat(keys::Experience[idPlayerPlane], _experience);

    if (_statisticsRecorder) {
        _statisticsRecorder->StopStatisticsCollector();
        _statisticsRecorder->FinishGame(score, currentSpeed, idPlayerPlane, earned, _bypassedPlanes);
    }
    StopRoutine(_boostRoutine);
    StopRoutine(_scoreRoutine);
    // The flight's end is a local save like the menu's: the save choice dates it from now.
    PlayerPrefsSafe::SetDate(keys::LastOfflineSave, platform::Clock::Now().ToText());
    if (_links.resultSaved) _links.resultSaved();
}

void GameManager::ShowResults(float distance, float earned) {
    if (!_links.resultsText) return;
    _links.resultsText->text = "Очки: " + FormatNumsHelper::FormatNum(score) +
                               "\n\nРасстояние: " + FormatNumsHelper::FormatNum(distance) +
                               " м\n\nСкорость: " + NumberText::Fixed(currentSpeed, 1) +
                               " км/ч\n\nПолучено: " + FormatNumsHelper::FormatNum(earned) +
                               " монет\n\nИтого: " + FormatNumsHelper::FormatNum(_money) + " монет";
}

void GameManager::ShowPlaneValues(int level) {
    const bool known = idPlayerPlane >= 0;
    const auto index = static_cast<std::size_t>(idPlayerPlane);
    if (_links.planeNameText)
        _links.planeNameText->text = known && index < _links.planesNames.size() ? _links.planesNames[index] : "";
    if (_links.planeImage) {
        const bool drawn = known && index < _links.planesSprites.size() && _links.planesSprites[index];
        _links.planeImage->sprite = drawn ? _links.planesSprites[index]() : nullptr;
    }

    const std::array<std::string, 6> values{
        std::to_string(level),
        NumberText::Plain(_startSpeed),
        NumberText::Plain(_maxSpeed),
        NumberText::Fixed(controllAbility, 1),
        NumberText::Fixed(_boost, 2),
        NumberText::Fixed(_multiplier, 2),
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (_links.planeStatsTexts[i]) _links.planeStatsTexts[i]->text = values[i];
    }
    if (auto& levelText = _links.planeStatsTexts[0]) levelText->color = LevelColour(level, levelText->color);
}

void GameManager::Restart() { platform::SceneManager::LoadScene(SceneIndex(SceneId::Flight)); }

void GameManager::ToMenu() { platform::SceneManager::LoadScene(SceneIndex(SceneId::Menu)); }

}  // namespace propwash
