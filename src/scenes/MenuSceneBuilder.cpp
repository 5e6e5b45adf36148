/*
 * Assembles the menu scene in one pass: camera, manager object with the controllers, sounds,
 * canvas and panels, then the catalogue data. One MenuSceneParts value travels by reference
 * through the builders; they put component pointers and link fields into it, and later steps read
 * them. The links are moved into their components near the end, so whatever belongs in them must
 * be written before HandOverLinks. The changelog pictures come after that step, because they are
 * requested from the plane statistics component. The ownership and record helpers need no scene,
 * and the login scene uses the record helper too.
 */
#include "scenes/MenuSceneBuilder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "game/art/Palette.h"
#include "game/art/SpriteLibrary.h"
#include "game/content/GameContent.h"
#include "game/content/HangarCatalogue.h"
#include "game/content/PlaneCatalogue.h"
#include "game/account/MenuConnection.h"
#include "game/menu/CreateObj.h"
#include "game/menu/ScreenShapeLayout.h"
#include "audio/SoundSource.h"
#include "prefs/PlayerPrefs.h"
#include "scenes/menu/AviatecaPanelBuilder.h"
#include "scenes/menu/ChangelogPanelBuilder.h"
#include "scenes/menu/HelpPanelBuilder.h"
#include "scenes/menu/LevelPanelBuilder.h"
#include "scenes/menu/LoadingPanelBuilder.h"
#include "scenes/menu/MainScreenBuilder.h"
#include "scenes/menu/MenuSceneParts.h"
#include "scenes/menu/MenuSoundBuilder.h"
#include "scenes/menu/MenuTemplates.h"
#include "scenes/menu/MenuWarmUp.h"
#include "scenes/menu/NoticePanelsBuilder.h"
#include "scenes/menu/ProgressPanelBuilder.h"
#include "scenes/menu/SettingsPanelBuilder.h"
#include "scenes/menu/ShopPanelBuilder.h"
#include "scenes/menu/StatisticsPanelBuilder.h"
#include "ui/Canvas.h"

namespace propwash {

using art::Palette;
using platform::GameObject;

namespace {

// Indexed by rarity code, like the card frames, so the order must follow the codes. A list shorter
// than kRarityCount still compiles and leaves null pointers at its end: a new rarity needs its
// label here.
constexpr std::array<const char*, ContainerLoot::kRarityCount> kRarityLabels{"Обычный", "Редкий", "Очень редкий",
                                                                             "Легендарный", "Зимний"};

}  // namespace

// A negative count is clamped first, since the cast to size_t would turn it into a huge length. A
// count of 3 gives {true, false, false}; 0 or -1 gives an empty list.
std::vector<bool> MenuSceneBuilder::InitialOwnership(int planeCount) {
    std::vector<bool> owned(static_cast<std::size_t>(std::max(planeCount, 0)), false);
    // With no planes there is no element 0 to write.
    if (!owned.empty()) owned[0] = true;
    return owned;
}

// Counts the matching hangars instead of passing the constant, so a catalogue with ids 0 and 1
// alone gives 2, and one with ids 0 to 4 gives 3. WireContent filters by the same test, which
// keeps this number equal to its count of statistics rows.
CloudRecordBuilder MenuSceneBuilder::RecordBuilder(const GameContent& content) {
    int hangarKinds = 0;
    for (const HangarSpec& hangar : content.hangars.Hangars()) {
        if (hangar.id < kStatisticsHangarKinds) ++hangarKinds;
    }
    return CloudRecordBuilder(InitialOwnership(content.planes.Count()), hangarKinds);
}

void MenuSceneBuilder::Build(platform::Scene& scene, const GameContent& content) {
    // Between flights the store has a quiet moment: its log of the flight's commits is folded away.
    platform::PlayerPrefs::Store().TruncateJournal();
    MenuWarmUp::Run(content.planes, content.hangars);
    MenuSceneParts parts;
    parts.content = &content;
    BuildCamera(scene);
    // Before the panels, so that their builders find the controllers' pointers in parts.
    BuildManager(scene, parts);
    MenuSoundBuilder::Build(scene, parts);
    GameObject& canvas = *scene.CreateObject("Canvas");
    canvas.AddComponent<platform::Canvas>();
    parts.layout = canvas.AddComponent<ScreenShapeLayout>();
    // In drawing order: each panel over the main screen and the panels before it.
    using PanelBuild = void (*)(GameObject& canvas, MenuSceneParts& parts);
    // The list's element type is deduced from its entries, so each builder must have exactly this
    // signature. A new panel's place in the list decides what it covers; the loading panel is last
    // and lies over the rest.
    for (PanelBuild build : {&MainScreenBuilder::Build, &ShopPanelBuilder::Build, &ProgressPanelBuilder::BuildTasks,
                             &ProgressPanelBuilder::BuildTrials, &AviatecaPanelBuilder::Build,
                             &StatisticsPanelBuilder::Build, &HelpPanelBuilder::Build, &SettingsPanelBuilder::Build,
                             &ChangelogPanelBuilder::Build, &LevelPanelBuilder::Build, &NoticePanelsBuilder::Build,
                             &LoadingPanelBuilder::Build}) {
        build(canvas, parts);
    }
    // Last, because it moves the links away: a panel builder running later would write into
    // emptied ones. It also uses the music, volume and changelog components, which BuildManager
    // does not make, so the builders above must have put them in parts.
    WireContent(content, parts);
}

void MenuSceneBuilder::BuildCamera(platform::Scene& scene) {
    auto* camera = scene.CreateObject("Main Camera")->AddComponent<platform::Camera>();
    camera->backgroundColor = Palette::kMenuSky;
}

void MenuSceneBuilder::BuildManager(platform::Scene& scene, MenuSceneParts& parts) {
    // The menu first: it loads the saved state that its siblings' screens then read.
    GameObject& manager = *scene.CreateObject(std::string(MenuConnection::kObjectName));
    parts.menu = manager.AddComponent<Menu>();
    parts.aviateca = manager.AddComponent<Aviateca>();
    parts.containerLoot = manager.AddComponent<ContainerLoot>();
    parts.planeStatistics = manager.AddComponent<PlaneStatistics>();
    parts.playerStatistics = manager.AddComponent<PlayerStatistics>();
    parts.hangarsStatistics = manager.AddComponent<HangarsStatistics>();
    parts.statisticsPanel = manager.AddComponent<StatisticsPanel>();
    // After the menu, whose saved state they pay into.
    parts.tasks = manager.AddComponent<TasksInMenu>();
    parts.trials = manager.AddComponent<TrialsInMenu>();
}

// Joins the catalogues to the components in three stages: fill the links and public lists, hand
// the links over, then ask for the changelog pictures. Lists filled in the same loop share their
// indices, so an entry skipped in one must be skipped in the other.
void MenuSceneBuilder::WireContent(const GameContent& content, MenuSceneParts& parts) {
    const PlaneCatalogue& planes = content.planes;
    const HangarCatalogue& hangars = content.hangars;
    Menu::Links& menu = parts.menuLinks;
    ContainerLoot& loot = *parts.containerLoot;
    // Plane pictures are painted when first shown (PlaneStatistics::PlaneImage).
    parts.planeStatistics->planesImages.assign(planes.Planes().size(), nullptr);
    parts.planeStatisticsLinks.planesNumber = planes.Count();
    parts.playerStatisticsLinks.planesNumber = planes.Count();
    // The capture holds its own copy of what Planes() returns, not a reference to a local of this
    // function, which has ended by the time a picture is painted later.
    parts.planeStatisticsLinks.paintPicture = [list = planes.Planes()](int id) -> platform::SpritePtr {
        // Checked while id is still signed: -1 cast to size_t would be a huge index. With 40
        // planes, 0 to 39 give a picture, while -1 and 40 give null.
        if (id < 0 || id >= static_cast<int>(list.size())) return nullptr;
        return art::SpriteLibrary::PlanePicture(list[static_cast<std::size_t>(id)]);
    };
    parts.musicLinks.sounds = MenuSoundBuilder::MenuTracks();
    for (const PlaneSpec& plane : planes.Planes()) {
        auto record = std::make_shared<Plane>();
        // Filled before the next line moves the pointer away and leaves record null. Each plane
        // gets a record of its own.
        MenuTemplates::FillPlane(*record, plane);
        menu.planesTemplates.push_back({MenuTemplates::PlaneModel(plane), std::move(record)});
        loot.planesNames.push_back(plane.name);
    }
    menu.builtInOwnership = InitialOwnership(planes.Count());
    for (int i = 0; i < Menu::kFlagCount; ++i)
        menu.flagsSprites[static_cast<std::size_t>(i)] = art::SpriteLibrary::Flag(i);
    menu.newsChannelUrl = content.links.NewsChannelUrl();

    // One code selects both the label and the card frame, which keeps the wording and the picture
    // of a rarity together.
    for (int code = 0; code < ContainerLoot::kRarityCount; ++code) {
        loot.rarityOfFrame[static_cast<std::size_t>(code)] = kRarityLabels[static_cast<std::size_t>(code)];
        parts.aviatecaLinks.rarityCards[static_cast<std::size_t>(code)] = art::SpriteLibrary::PlaneFrame(code);
    }
    loot.commonPlanes = planes.RarityList(ContainerLoot::kCommon);
    loot.rarePlanes = planes.RarityList(ContainerLoot::kRare);
    loot.veryRarePlanes = planes.RarityList(ContainerLoot::kVeryRare);
    loot.legendaryPlanes = planes.RarityList(ContainerLoot::kLegendary);
    loot.winterPlanes = planes.RarityList(ContainerLoot::kWinter);
    parts.containerLootLinks.statisticsHangarKinds = kStatisticsHangarKinds;
    parts.containerLootLinks.audio = parts.musicSource;
    // Backings on which each rarity label colour reads: light behind black, dark behind the bright ones.
    parts.aviatecaLinks.rarityBackings = Palette::kRarityBackings;

    for (const HangarSpec& hangar : hangars.Hangars()) {
        // Skips by id, not by position, so the hangars' order in the catalogue does not decide
        // which are counted. The name and the row template are added together and stay at the same
        // index.
        if (hangar.id >= kStatisticsHangarKinds) continue;
        parts.hangarsStatistics->hangarsNames.push_back(hangar.name);
        parts.hangarsStatisticsLinks.rowTemplates.push_back(MenuTemplates::HangarStatisticsRow(hangar));
    }

    // From here on the links in parts are moved-from and must not be filled or read. The plane
    // statistics now have paintPicture, which the pictures below depend on.
    HandOverLinks(parts);

    // The newest planes are those with the highest ids. With 40 planes this starts at 36 and shows
    // 36 to 39; with 3 planes the difference is -1, the clamp gives 0, and all three are shown.
    const int newest = std::max(0, planes.Count() - kChangelogPlanes);
    for (int id = newest; id < planes.Count(); ++id) {
        parts.changelogPictures->temp.push_back(parts.planeStatistics->PlaneImage(id));
    }
}

// Every component pointer is used without a check, so all twelve must be set by now. Meant to run
// once per build: a second call would hand over links already emptied by the moves.
void MenuSceneBuilder::HandOverLinks(MenuSceneParts& parts) {
    parts.menu->SetLinks(std::move(parts.menuLinks));
    parts.aviateca->SetLinks(std::move(parts.aviatecaLinks));
    parts.planeStatistics->SetLinks(std::move(parts.planeStatisticsLinks));
    parts.playerStatistics->SetLinks(std::move(parts.playerStatisticsLinks));
    parts.hangarsStatistics->SetLinks(std::move(parts.hangarsStatisticsLinks));
    parts.containerLoot->SetLinks(std::move(parts.containerLootLinks));
    parts.statisticsPanel->SetLinks(std::move(parts.statisticsPanelLinks));
    parts.tasks->SetLinks(std::move(parts.tasksLinks));
    parts.trials->SetLinks(std::move(parts.trialsLinks));
    parts.music->SetLinks(std::move(parts.musicLinks));
    parts.musicVolume->SetLinks(std::move(parts.musicVolumeLinks));
    parts.soundVolume->SetLinks(std::move(parts.soundVolumeLinks));
}

// Registering builds nothing yet; the lambda does that when the scene manager calls it. The
// capture refers to the caller's content object, so it stays valid after this function returns.
void RegisterMenuScene(const GameContent& content) {
    platform::SceneManager::RegisterBuilder(MenuSceneBuilder::kSceneIndex,
                                            [&content](platform::Scene& scene) { MenuSceneBuilder::Build(scene, content); });
}

}  // namespace propwash
