#pragma once

#include <string>
#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/save/TypedKey.h"

namespace propwash {

namespace platform {
class Label;
class Slider;
class SoundSource;
}  // namespace platform

// One volume control of the settings: a slider 0..1 whose value is kept as a plain float under its
// key (the flight's sound objects read the same key) and shown as a percentage. Put it on an object
// that stays active, so the sound it governs gets its volume before the settings are first opened.
class ChangeVolume : public platform::Component {
public:
    float volume = 1.0f;

    void Awake() override;
    // After each frame's updates: takes a moved slider's value, then shows it.
    void LateUpdate() override;

    // The label's number: the volume in percent rounded to the nearest whole number, halves to even.
    static int Percent(float volume);

    struct Links {
        platform::Ref<platform::SoundSource> audioSrc;  // none for a volume only the flight applies
        platform::Ref<platform::Slider> slider;
        platform::Ref<platform::Label> volumeText;
        std::string textValue;      // the label's prefix
        PlainFloat saveVolumeKey;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void Apply();

    Links _links;
};

}  // namespace propwash
