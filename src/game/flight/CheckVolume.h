#pragma once

#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class SoundSource;
}

// Applies the saved volume of its sound group to the sound source on the same object, in either
// scene. The volume is a plain float under the key named in the scene (the menu's volume controls
// write the same keys); an absent key means full volume and is written at once. A silent sound
// object of the flight scene removes itself.
class CheckVolume : public platform::Component {
public:
    void Awake() override;

    // Scene data: the preference key of this source's sound group, and whether the object belongs
    // to the menu (a menu object stays even when silent).
    void Configure(std::string saveVolumeKey, bool inMenu) {
        _saveVolumeKey = std::move(saveVolumeKey);
        _inMenu = inMenu;
    }
    float Volume() const { return _volume; }

private:
    platform::Ref<platform::SoundSource> _audioSrc;
    float _volume = 1.0f;
    std::string _saveVolumeKey;
    bool _inMenu = false;
};

}  // namespace propwash
