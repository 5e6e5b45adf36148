#pragma once

#include "game/rules/SceneId.h"

namespace propwash {

namespace platform {
class GameObject;
class Scene;
struct Prefab;
}  // namespace platform

class PlaneCatalogue;
struct GameContent;

// Builds the flight scene (scene 2): the camera, the flight controller's object with its spawners
// and recorders, the player's holder, the opponents' container, the weather, the engine sound and
// the interface (score, record, pause button and panel, result panel). Object names, paths and
// button handler names are the headless driver's interface: keep them stable.
class FlightSceneBuilder {
public:
    static constexpr int kSceneIndex = SceneIndex(SceneId::Flight);
    // The background scrolls at 1/16 unit per 0.02 s step, so every tile lands exactly on its
    // turning point and the three tiles stay exactly 19 units apart for any length of flight.
    static constexpr float kBackgroundSpeed = 3.125f;
    // The view is taller than the flight band and raised over it, so that the score strip across the
    // top of the screen (kHudHeight reference pixels) sits above the highest plane: the band's top
    // edge, a plane's half height over 4.3, comes about 107 pixels below the screen's top. The bottom
    // of the view stays at -5, the ground's line.
    static constexpr float kViewHalfHeight = 5.45f;
    static constexpr float kViewCentreY = 0.45f;
    static constexpr float kHudHeight = 96.0f;

    static void Build(platform::Scene& scene, const PlaneCatalogue& catalogue);

private:
    struct Parts;

    static void BuildCamera(platform::Scene& scene);
    static void BuildWorld(platform::Scene& scene, Parts& parts);
    static void BuildWeather(platform::Scene& scene, Parts& parts);
    static void BuildInterface(platform::Scene& scene, Parts& parts);
    static void BuildHud(platform::GameObject& canvas, Parts& parts);
    static void BuildFirstFlightHint(platform::GameObject& canvas, platform::GameObject& keeper, Parts& parts);
    static void BuildPausePanel(platform::GameObject& canvas, Parts& parts);
    static void BuildResultPanel(platform::GameObject& canvas, Parts& parts);
    static void Wire(const PlaneCatalogue& catalogue, Parts& parts);
    static platform::Prefab BackgroundTemplate();
};

// Registers the flight scene's builder with the current engine; main calls it at start-up, after
// the engine exists. Also registers the flight's autopilot.
void RegisterFlightScene(const GameContent& content);

}  // namespace propwash
