#pragma once

#include <array>
#include <utility>
#include <vector>

#include "audio/AudioClip.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class Image;
class SoundSource;
}  // namespace platform

// The menu's music: one of two tracks, chosen in the settings and remembered under "musicInMenuId".
class ChangeMusicInMenu : public platform::Component {
public:
    static constexpr int kTrackCount = 2;

    void Start() override;
    // Track 0 or 1 is selected and stored; any other value changes nothing. Then the music plays
    // from the start if its source is active.
    void ChangeMusic(int value);

    int SelectedTrack() const { return _selectedTrack; }

    struct Links {
        std::array<platform::AudioClipPtr, kTrackCount> sounds;
        platform::Ref<platform::SoundSource> audio;
        // The settings' track buttons, coloured to show which track plays.
        std::vector<platform::Ref<platform::Image>> trackButtons;
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void MarkSelected();

    Links _links;
    int _selectedTrack = 0;
};

}  // namespace propwash
