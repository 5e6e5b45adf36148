/*
 * Asks the preference store how it opened and turns the answer into a banner. An empty text
 * doubles as the signal to hide it.
 */
#include "game/menu/StoreNotice.h"

#include <string>

#include "engine/GameObject.h"
#include "prefs/PlayerPrefs.h"
#include "ui/Label.h"

namespace propwash {
namespace {

// Kept outside the component so that it outlives each menu instance and lasts for the whole run.
bool movedAsideTold = false;

}  // namespace

std::string_view StoreNotice::TextFor(Condition condition) {
    switch (condition) {
        case Condition::ReadOnly:
            return "Файл сохранения доступен только для чтения: прогресс не будет сохранён.";
        case Condition::NotSaved: return "Сохранение недоступно: прогресс этой игры не будет сохранён.";
        case Condition::MovedAside: return "Файл сохранения был повреждён и отложен в сторону; прогресс начат заново.";
        case Condition::Saving: return {};
    }
    return {};
}

void StoreNotice::ResetForNewRun() { movedAsideTold = false; }

void StoreNotice::Awake() {
    Condition condition = platform::PlayerPrefs::Store().OpeningCondition();
    if (condition == Condition::MovedAside) {
        // The flag is read before it is set: the first Awake shows the notice, and later ones fall
        // back to Saving, whose empty text hides the banner.
        if (movedAsideTold) condition = Condition::Saving;
        movedAsideTold = true;
    }
    const std::string_view text = TextFor(condition);
    if (_links.text) _links.text->text = std::string(text);
    if (_links.banner) _links.banner->SetActive(!text.empty());
}

}  // namespace propwash
