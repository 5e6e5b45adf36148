#include "game/menu/ChangeMusicInMenu.h"

#include "audio/SoundSource.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Image.h"

namespace propwash {
namespace {

constexpr platform::Color kSelected{1.0f, 1.0f, 1.0f, 1.0f};
constexpr platform::Color kNotSelected{0.55f, 0.55f, 0.55f, 1.0f};

}  // namespace

void ChangeMusicInMenu::Start() { ChangeMusic(PlayerPrefsSafe::GetInt(keys::MusicInMenuId)); }

void ChangeMusicInMenu::ChangeMusic(int value) {
    if (value == 0 || value == 1) {
        _selectedTrack = value;
        if (_links.audio) _links.audio->SetClip(_links.sounds[static_cast<std::size_t>(value)]);
        PlayerPrefsSafe::SetInt(keys::MusicInMenuId, value);
        MarkSelected();
    }
    if (_links.audio && _links.audio->isActiveAndEnabled()) _links.audio->Play();
}

void ChangeMusicInMenu::MarkSelected() {
    for (std::size_t i = 0; i < _links.trackButtons.size(); ++i) {
        if (_links.trackButtons[i]) {
            _links.trackButtons[i]->color = static_cast<int>(i) == _selectedTrack ? kSelected : kNotSelected;
        }
    }
}

}  // namespace propwash
