#pragma once

#include <vector>

#include "game/rules/SceneId.h"
#include "game/save/CloudRecordBuilder.h"

namespace propwash {

namespace platform {
class GameObject;
class Scene;
}  // namespace platform

struct GameContent;
struct MenuSceneParts;

// Builds the menu scene (scene 1): the object named "MenuManager" with the menu controller, the
// collection, the hangar tables and the statistics components; the music; then the main screen and
// every panel on the canvas, each by its own builder under scenes/menu/, in drawing order; and
// finally the scene data from data/ and the links the builders collected. Object names, paths and
// button handler names are the headless driver's interface: keep them stable.
class MenuSceneBuilder {
public:
    static constexpr int kSceneIndex = SceneIndex(SceneId::Menu);
    // The hangar kinds the statistics screens count: the three money hangars 0, 1 and 2.
    static constexpr int kStatisticsHangarKinds = 3;
    // How many of the newest planes the changelog shows.
    static constexpr int kChangelogPlanes = 4;

    static void Build(platform::Scene& scene, const GameContent& content);
    // Ownership before anything is stored: the starting plane only.
    static std::vector<bool> InitialOwnership(int planeCount);
    // The cloud record of the saved state as this menu builds it, without a menu.
    static CloudRecordBuilder RecordBuilder(const GameContent& content);

private:
    static void BuildCamera(platform::Scene& scene);
    static void BuildManager(platform::Scene& scene, MenuSceneParts& parts);
    static void WireContent(const GameContent& content, MenuSceneParts& parts);
    static void HandOverLinks(MenuSceneParts& parts);
};

// Registers the menu scene's builder with the current engine.
void RegisterMenuScene(const GameContent& content);

}  // namespace propwash
