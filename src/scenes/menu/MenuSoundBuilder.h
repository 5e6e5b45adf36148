#pragma once

#include <array>

#include "audio/AudioClip.h"
#include "game/menu/ChangeMusicInMenu.h"

namespace propwash {

namespace platform {
class Scene;
}

struct MenuSceneParts;

// Builds the menu's sound: the object "MenuMusic" that plays the chosen track, and the volume
// controls of the music and the sounds.
class MenuSoundBuilder {
public:
    using Tracks = std::array<platform::AudioClipPtr, ChangeMusicInMenu::kTrackCount>;

    static void Build(platform::Scene& scene, MenuSceneParts& parts);
    // The menu's two music tracks, made once per process and synthesised on first need: never while
    // the sound device is silent (headless runs, tests), on the first play otherwise.
    static const Tracks& MenuTracks();
};

}  // namespace propwash
