#pragma once

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioClip.h"
#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "render/Sprite.h"

namespace propwash {

namespace platform {
class GameObject;
class Image;
class Label;
class SoundSource;
}  // namespace platform

class ScoreWatchdog;
class StatisticsRecorder;

// The flight controller on the object named "GameManager": loads the selected plane, decides the
// weather, runs the speed model and the score, and ends the flight on the first crash (coins,
// experience, the result panel, the statistics). Every other flight component reads its state.
// It never changes anything after the end except the boost figure.
class GameManager : public platform::Component {
public:
    // Speeds are km/h; 33 km/h are one engine unit per second.
    float weight = 0.0f;
    float power = 0.0f;
    int idPlayerPlane = 0;
    float score = 0.0f;
    float currentSpeed = 0.0f;
    float controllAbility = 0.0f;  // greatest vertical speed, engine units per second

    void Awake() override;
    void Start() override;
    void Update() override;

    bool IsReactive() const { return _isReactive; }
    bool IsTheEnd() const { return _isTheEnd; }
    bool GetIsRainy() const { return _isRainy; }

    // Called by the player's plane every physics step: climbing costs speed, sinking regains it.
    void ChangeSpeed(bool isUp);
    // What the next score tick would add at this moment.
    float ScoresToTasksRecorder() const;
    // Resumes (true) or pauses (false) the engine sound, if its source still exists.
    void ChangeSoundStatus(bool change);
    void BypassedPlane() { _bypassedPlanes += 1.0f; }
    // A fire on a crashed plane, behind its nose for the player's plane.
    void CreateFireInPlane(platform::GameObject& parent, bool isPlayer);
    // Ends the flight; only the first call does anything.
    void TheEndGame();
    void Restart();
    void ToMenu();

    // Read-outs of the speed model and the flight's figures.
    float Boost() const { return _boost; }
    float Record() const { return _record; }
    float Money() const { return _money; }
    float Multiplier() const { return _multiplier; }
    float StartSpeed() const { return _startSpeed; }
    float MaxSpeed() const { return _maxSpeed; }
    float CurrentMinSpeed() const { return _currentMinSpeed; }
    float Experience() const { return _experience; }
    float BypassedPlanes() const { return _bypassedPlanes; }
    bool IsCompletedMaxSpeed() const { return _isCompletedMaxSpeed; }

    static constexpr std::array<int, 6> kJetIds{13, 19, 21, 27, 34, 37};
    static constexpr int kRocketPlaneId = 21;  // plays its own engine clip
    static constexpr float kTickSeconds = 0.1f;

    // The scene's objects, sounds and templates the flight shows itself with.
    struct Links {
        platform::Ref<platform::GameObject> scoreTable;  // the result panel
        platform::Ref<platform::GameObject> pauseButton;
        std::vector<platform::Ref<platform::GameObject>> badWeatherObjects;
        platform::Ref<platform::SoundSource> audio;  // the engine sound
        std::vector<platform::AudioClipPtr> sounds;  // 1: jet, 2: plane 21
        std::vector<std::string> planesNames;        // by plane id
        // Plane pictures by plane id, each painted the first time it is shown.
        std::vector<std::function<platform::SpritePtr()>> planesSprites;
        platform::Prefab fireTemplate;
        std::array<platform::Ref<platform::Label>, 6> planeStatsTexts;
        platform::Ref<platform::Label> planeNameText;
        platform::Ref<platform::Image> planeImage;
        platform::Ref<platform::Label> scoresText;
        platform::Ref<platform::Label> recordText;
        platform::Ref<platform::Label> resultsText;
        // Runs once the flight's result is in the store (the cloud save of a flight's end).
        std::function<void()> resultSaved;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void Load();
    void DecideRain();
    void StartEngineSound();
    float ComputeBoost() const;
    float PlaneBoost() const;
    void BoostTick();
    void ScoreTick();
    void ShowResults(float distance, float earned);
    void ShowPlaneValues(int level);
    bool HasSound() const;

    Links _links;
    float _record = 0.0f;
    float _boost = 0.0f;
    float _multiplier = 0.0f;
    float _money = 0.0f;
    float _startSpeed = 0.0f;
    float _maxSpeed = 0.0f;
    float _currentMinSpeed = 0.0f;
    float _experience = 0.0f;
    bool _isReactive = false;
    bool _isRainy = false;
    bool _isTheEnd = false;
    bool _isCompletedMaxSpeed = false;
    float _bypassedPlanes = 0.0f;
    platform::Ref<StatisticsRecorder> _statisticsRecorder;
    platform::Ref<ScoreWatchdog> _scoreWatchdog;
    platform::RoutineHandle _boostRoutine;
    platform::RoutineHandle _scoreRoutine;
};

}  // namespace propwash
