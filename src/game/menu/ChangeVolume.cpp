#include "game/menu/ChangeVolume.h"

#include <cmath>

#include "audio/SoundSource.h"
#include "game/save/SavedKeys.h"
#include "prefs/PlayerPrefs.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace propwash {

void ChangeVolume::Awake() {
    if (platform::PlayerPrefs::HasKey(_saveVolumeKey)) {
        volume = platform::PlayerPrefs::GetFloat(_saveVolumeKey, SavedKeys::VolumeDefault);
    } else {
        volume = SavedKeys::VolumeDefault;
        platform::PlayerPrefs::SetFloat(_saveVolumeKey, volume);
    }
    if (_slider) _slider->SetValueWithoutNotify(volume);
    if (_audioSrc) _audioSrc->SetVolume(volume);
}

void ChangeVolume::LateUpdate() {
    if (_slider && _slider->value() != volume) {
        volume = _slider->value();
        platform::PlayerPrefs::SetFloat(_saveVolumeKey, volume);
    }
    Apply();
}

void ChangeVolume::Apply() {
    if (_volumeText) {
        std::string text = _textValue + std::to_string(Percent(volume)) + "%";
        if (_volumeText->text != text) _volumeText->text = std::move(text);
    }
    if (_audioSrc) _audioSrc->SetVolume(volume);
}

int ChangeVolume::Percent(float volume) {
    // The default rounding mode rounds halves to the even neighbour: 12.5 gives 12, 37.5 gives 38.
    const float percent = std::nearbyint(volume * 100.0f);
    return std::isfinite(percent) ? static_cast<int>(percent) : 0;
}

}  // namespace propwash
