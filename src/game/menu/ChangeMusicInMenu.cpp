/*
 * Plays one of two menu tracks, with Start feeding the stored id through ChangeMusic so that
 * startup and a button press share the path that swaps the clip, stores the id and recolours the
 * buttons.
 */
#include "game/menu/ChangeMusicInMenu.h"

#include "audio/SoundSource.h"
#include "game/art/Palette.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Image.h"

namespace propwash {
void ChangeMusicInMenu::Start() { ChangeMusic(PlayerPrefsSafe::GetInt(keys::MusicInMenuId)); }

void ChangeMusicInMenu::ChangeMusic(int value) {
    if (value == 0 || value == 1) {
        _selectedTrack = value;
        if (_links.audio) _links.audio->SetClip(_links.sounds[static_cast<std::size_t>(value)]);
        PlayerPrefsSafe::SetInt(keys::MusicInMenuId, value);
        MarkSelected();
    }
    // Outside the check on purpose of the flow: a value such as 2 restarts the current clip.
    if (_links.audio && _links.audio->isActiveAndEnabled()) _links.audio->Play();
}

void ChangeMusicInMenu::MarkSelected() {
    for (std::size_t i = 0; i < _links.trackButtons.size(); ++i) {
        if (_links.trackButtons[i]) {
            const bool selected = static_cast<int>(i) == _selectedTrack;
            _links.trackButtons[i]->color = selected ? art::Palette::kTrackSelected : art::Palette::kTrackNotSelected;
        }
    }
}

}  // namespace propwash
