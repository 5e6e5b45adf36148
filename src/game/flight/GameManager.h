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
#include "game/flight/FlightModel.h"
#include "game/flight/FlightView.h"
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
// weather, drives the flight's rules (FlightModel) from its routines, and ends the flight on the
// first crash (coins, experience, the result panel, the statistics). Every other flight component
// reads the flight through View(). It never changes anything after the end except the boost figure.
class GameManager : public platform::Component {
public:
    void Awake() override;
    void Start() override;
    void Update() override;

    bool IsReactive() const { return _model.isReactive; }
    bool IsTheEnd() const { return _model.isTheEnd; }
    bool GetIsRainy() const { return _model.isRainy; }

    // Called by the player's plane every physics step: climbing costs speed, sinking regains it.
    void ChangeSpeed(bool isUp);
    // What the next score tick would add at this moment.
    float ScoresToTasksRecorder() const;
    // Resumes (true) or pauses (false) the engine sound, if its source still exists.
    void ChangeSoundStatus(bool change);
    void BypassedPlane() { _model.bypassedPlanes += 1.0f; }
    // A fire on a crashed plane, behind its nose for the player's plane.
    void CreateFireInPlane(platform::GameObject& parent, bool isPlayer);
    // Ends the flight; only the first call does anything.
    void TheEndGame();
    void Restart();
    void ToMenu();

    // The flight as the other components may read it while it runs.
    FlightView View() const { return {_model, LifeToken()}; }
    // The flight's state itself; its rules are the step functions beside FlightModel.
    const FlightModel& Model() const { return _model; }
    FlightModel& Model() { return _model; }

    // Read-outs of the speed model and the flight's figures.
    float Boost() const { return _model.boost; }
    float Record() const { return _model.record; }
    float Money() const { return _model.money; }
    float Multiplier() const { return _model.multiplier; }
    float StartSpeed() const { return _model.startSpeed; }
    float MaxSpeed() const { return _model.maxSpeed; }
    float CurrentMinSpeed() const { return _model.currentMinSpeed; }
    float Experience() const { return _model.experience; }
    float BypassedPlanes() const { return _model.bypassedPlanes; }
    bool IsCompletedMaxSpeed() const { return _model.isCompletedMaxSpeed; }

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
        platform::Ref<platform::Label> levelUpText;  // shown only when the flight raised the plane's level
        // Runs once the flight's result is in the store (the cloud save of a flight's end).
        std::function<void()> resultSaved;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void Load();
    void DecideRain();
    void StartEngineSound();
    void ScoreTick();
    void ShowEnd();
    void ShowResults(const FlightEnd& end);
    void ShowLevelUp(const FlightEnd& end);
    void ShowPlaneValues(int level);
    void SaveEnd(const FlightEnd& end);
    bool HasSound() const;

    Links _links;
    FlightModel _model;
    platform::Ref<StatisticsRecorder> _statisticsRecorder;
    platform::Ref<ScoreWatchdog> _scoreWatchdog;
    platform::RoutineHandle _boostRoutine;
    platform::RoutineHandle _scoreRoutine;
};

}  // namespace propwash
