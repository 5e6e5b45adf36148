#include "game/flight/CheckVolume.h"

#include "audio/SoundSource.h"
#include "engine/GameObject.h"
#include "game/save/SavedKeys.h"
#include "prefs/PlayerPrefs.h"

namespace propwash {

void CheckVolume::Awake() {
    _audioSrc = GetComponent<platform::SoundSource>();
    if (!_audioSrc) return;
    if (platform::PlayerPrefs::HasKey(_saveVolumeKey)) {
        _volume = platform::PlayerPrefs::GetFloat(_saveVolumeKey);
    } else {
        _volume = SavedKeys::VolumeDefault;
        platform::PlayerPrefs::SetFloat(_saveVolumeKey, _volume);
    }
    _audioSrc->SetVolume(_volume);
    if (_volume == 0.0f && !_inMenu) Destroy(&gameObject());
}

}  // namespace propwash
