#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/save/TypedKey.h"

namespace propwash {

namespace platform {
class SoundSource;
}

// Applies the saved volume of its sound group to the sound source on the same object, in either
// scene. The volume is a plain float under its group's key (keys::MusicVolume, keys::SoundVolume) (the menu's volume controls
// write the same keys); an absent key means full volume and is written at once. A silent sound
// object of the flight scene removes itself.
class CheckVolume : public platform::Component {
public:
    void Awake() override;

    // Scene data: the preference key of this source's sound group, and whether the object belongs
    // to the menu (a menu object stays even when silent).
    void Configure(const PlainFloat& saveVolumeKey, bool inMenu) {
        _saveVolumeKey = saveVolumeKey;
        _inMenu = inMenu;
    }
    float Volume() const { return _volume; }

private:
    platform::Ref<platform::SoundSource> _audioSrc;
    float _volume = 1.0f;
    PlainFloat _saveVolumeKey;
    bool _inMenu = false;
};

}  // namespace propwash
