/*
 * Sets a sound source's volume once, on waking, from the saved preference, storing the default
 * when none exists.
 */
#include "game/flight/CheckVolume.h"

#include "audio/SoundSource.h"
#include "engine/GameObject.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"

namespace propwash {

void CheckVolume::Awake() {
    _audioSrc = GetComponent<platform::SoundSource>();
    // Without a source nothing is read or saved.
    if (!_audioSrc) return;
    if (PlayerPrefsSafe::HasKey(_saveVolumeKey)) {
        _volume = PlayerPrefsSafe::GetPlainFloat(_saveVolumeKey, 0.0f);
    } else {
        _volume = SavedKeys::VolumeDefault;
        PlayerPrefsSafe::SetPlainFloat(_saveVolumeKey, _volume);
    }
    _audioSrc->SetVolume(_volume);
    // Only an exact 0 removes the object; 0.01 keeps it.
    if (_volume == 0.0f && !_inMenu) Destroy(&gameObject());
}

}  // namespace propwash
