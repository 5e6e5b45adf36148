/*
 * Creates the objects behind the menu's music and volume settings and records them in
 * MenuSceneParts. Build adds the components and fills their links without starting playback; the
 * tracks come separately from MenuTracks.
 */
#include "scenes/menu/MenuSoundBuilder.h"

#include "audio/SoundSource.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "game/art/SoundSynth.h"
#include "game/save/SavedKeys.h"
#include "scenes/menu/MenuSceneParts.h"

namespace propwash {

using platform::GameObject;

const MenuSoundBuilder::Tracks& MenuSoundBuilder::MenuTracks() {
    // A function-local static, so every caller shares the same clips. The order is the track index
    // passed to MenuMusic: 0 is the march, 1 the waltz. The array's size is kTrackCount, so
    // raising that count without adding a clip here leaves an empty entry at the end.
    static const Tracks tracks{
        platform::AudioClip::OnFirstNeed(
            "menu_march", [] { return art::SoundSynth::MenuMusic(0); }, art::SoundSynth::kSampleRate),
        platform::AudioClip::OnFirstNeed(
            "menu_waltz", [] { return art::SoundSynth::MenuMusic(1); }, art::SoundSynth::kSampleRate)};
    return tracks;
}

void MenuSoundBuilder::Build(platform::Scene& scene, MenuSceneParts& parts) {
    GameObject& music = *scene.CreateObject("MenuMusic");
    parts.musicSource = music.AddComponent<platform::SoundSource>();
    parts.musicSource->SetLoop(true);
    parts.music = music.AddComponent<ChangeMusicInMenu>();
    parts.musicLinks.audio = parts.musicSource;

    // The volume controls live outside the settings panel, so the music has its volume from the start.
    GameObject& controls = *scene.CreateObject("VolumeControls");
    parts.musicVolume = controls.AddComponent<ChangeVolume>();
    parts.musicVolumeLinks.audioSrc = parts.musicSource;
    parts.musicVolumeLinks.saveVolumeKey = keys::MusicVolume;
    parts.musicVolumeLinks.textValue = "Музыка: ";
    // Unlike the music's control, this one is given no audio source here, just its save key and
    // caption.
    parts.soundVolume = controls.AddComponent<ChangeVolume>();
    parts.soundVolumeLinks.saveVolumeKey = keys::SoundVolume;
    parts.soundVolumeLinks.textValue = "Звуки: ";
}

}  // namespace propwash
