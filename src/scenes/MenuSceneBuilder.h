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

// Builds the menu scene (scene 1): the object named "MenuManager" with the menu controller, the
// collection, the hangar tables and the statistics components; the plane list, the selected plane
// with its properties, the menu buttons, every panel, the settings, the music and the scene data
// from data/. Object names, paths and button handler names are the headless driver's interface:
// keep them stable.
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
    struct Parts;

    static void BuildCamera(platform::Scene& scene);
    static void BuildManager(platform::Scene& scene, Parts& parts);
    static void BuildSound(platform::Scene& scene, Parts& parts);
    static void BuildMainScreen(platform::GameObject& canvas, Parts& parts);
    static void BuildTopBar(platform::GameObject& canvas, Parts& parts);
    static void BuildPlaneList(platform::GameObject& canvas, Parts& parts);
    static void BuildPlaneView(platform::GameObject& canvas, Parts& parts);
    static void BuildMenuButtons(platform::GameObject& canvas, Parts& parts);
    static void BuildShopPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildTasksAndTrials(platform::GameObject& canvas, Parts& parts);
    static void BuildTasksPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildTrialsPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildAviatecaPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildStatisticsPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildPlayerTab(platform::GameObject& window, Parts& parts);
    static void BuildPlaneTab(platform::GameObject& window, Parts& parts);
    static void BuildHangarTab(platform::GameObject& window, Parts& parts);
    static void BuildHelpPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildSettingsPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildChangelogPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildLevelPanel(platform::GameObject& canvas, Parts& parts);
    static void BuildSmallPanels(platform::GameObject& canvas, Parts& parts);
    static void BuildLoadingPanel(platform::GameObject& canvas, Parts& parts);
    static void WireContent(const GameContent& content, Parts& parts);
    static void HandOverLinks(Parts& parts);
};

// Registers the menu scene's builder with the current engine.
void RegisterMenuScene(const GameContent& content);

}  // namespace propwash
