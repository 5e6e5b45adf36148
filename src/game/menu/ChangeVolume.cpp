/*
 * Keeps a slider, a stored float, a label and a sound source on one volume: Awake loads the stored
 * value, then LateUpdate polls the slider each frame, stores a change and refreshes the label and
 * source.
 */
#include "game/menu/ChangeVolume.h"

#include <cmath>

#include "audio/SoundSource.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace propwash {

void ChangeVolume::Awake() {
    if (PlayerPrefsSafe::HasKey(_links.saveVolumeKey)) {
        volume = PlayerPrefsSafe::GetPlainFloat(_links.saveVolumeKey, SavedKeys::VolumeDefault);
    } else {
        volume = SavedKeys::VolumeDefault;
        PlayerPrefsSafe::SetPlainFloat(_links.saveVolumeKey, volume);
    }
    // Starting the slider at the loaded volume keeps the first LateUpdate from taking the slider's
    // own initial value for a move and storing it.
    if (_links.slider) _links.slider->SetValueWithoutNotify(volume);
    if (_links.audioSrc) _links.audioSrc->SetVolume(volume);
}

void ChangeVolume::LateUpdate() {
    if (_links.slider && _links.slider->value() != volume) {
        volume = _links.slider->value();
        PlayerPrefsSafe::SetPlainFloat(_links.saveVolumeKey, volume);
    }
    Apply();
}

void ChangeVolume::Apply() {
    if (_links.volumeText) {
        std::string text = _links.textValue + std::to_string(Percent(volume)) + "%";
        if (_links.volumeText->text != text) _links.volumeText->text = std::move(text);
    }
    if (_links.audioSrc) _links.audioSrc->SetVolume(volume);
}

int ChangeVolume::Percent(float volume) {
    // The default rounding mode rounds halves to the even neighbour: 12.5 gives 12, 37.5 gives 38.
    const float percent = std::nearbyint(volume * 100.0f);
    // Converting NaN or infinity to int is undefined, so such a volume shows as 0.
    return std::isfinite(percent) ? static_cast<int>(percent) : 0;
}

}  // namespace propwash
