/*
 * Carries the menu scene between its builders while it is still incomplete. A builder takes the
 * struct by reference, stores the components it adds and fills in their links, so one panel's
 * links can name objects made by another builder. The pointers own nothing and stay null until a
 * builder sets them, so code that reads one depends on the builder that sets it having run.
 */
#pragma once

#include "game/hangars/ContainerLoot.h"
#include "game/menu/Aviateca.h"
#include "game/menu/ChangeMusicInMenu.h"
#include "game/menu/ChangeVolume.h"
#include "game/menu/Menu.h"
#include "game/progress/TasksInMenu.h"
#include "game/progress/TrialsInMenu.h"
#include "game/stats/HangarsStatistics.h"
#include "game/stats/PlaneStatistics.h"
#include "game/stats/PlayerStatistics.h"
#include "game/stats/StatisticsPanel.h"

namespace propwash {

namespace platform {
class SoundSource;
}

// Forward declarations are enough for types held by pointer. The classes whose nested Links are
// stored by value below need their full headers.
class CreateObj;
class ScreenShapeLayout;
struct GameContent;

// What the menu scene's builders create, for the wiring: the components, and the links each panel's
// builder collects for them, handed over once the scene has everything (MenuSceneBuilder).
struct MenuSceneParts {
    const GameContent* content = nullptr;
    ScreenShapeLayout* layout = nullptr;
    Menu* menu = nullptr;
    Aviateca* aviateca = nullptr;
    ContainerLoot* containerLoot = nullptr;
    PlaneStatistics* planeStatistics = nullptr;
    PlayerStatistics* playerStatistics = nullptr;
    HangarsStatistics* hangarsStatistics = nullptr;
    StatisticsPanel* statisticsPanel = nullptr;
    TasksInMenu* tasks = nullptr;
    TrialsInMenu* trials = nullptr;
    ChangeMusicInMenu* music = nullptr;
    // Two components of one type on the same object, so a lookup by type could not tell them
    // apart; each has its own links below.
    ChangeVolume* musicVolume = nullptr;
    ChangeVolume* soundVolume = nullptr;
    CreateObj* changelogPictures = nullptr;
    platform::SoundSource* musicSource = nullptr;

    Menu::Links menuLinks;
    Aviateca::Links aviatecaLinks;
    PlaneStatistics::Links planeStatisticsLinks;
    PlayerStatistics::Links playerStatisticsLinks;
    HangarsStatistics::Links hangarsStatisticsLinks;
    ContainerLoot::Links containerLootLinks;
    StatisticsPanel::Links statisticsPanelLinks;
    TasksInMenu::Links tasksLinks;
    TrialsInMenu::Links trialsLinks;
    ChangeMusicInMenu::Links musicLinks;
    ChangeVolume::Links musicVolumeLinks;
    ChangeVolume::Links soundVolumeLinks;
};

}  // namespace propwash
