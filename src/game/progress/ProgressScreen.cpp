/*
 * Gives the tasks and trials screens their link to the host, their tab switching and their
 * repeating check. FindHost has to run before the host is needed: until then IsLogged answers
 * false and SendRecord does nothing.
 */
#include "game/progress/ProgressScreen.h"

#include <utility>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/progress/ProgressHost.h"
#include "ui/Image.h"

namespace propwash {

using platform::GameObject;

namespace {

void Mark(const platform::Ref<GameObject>& button, bool selected) {
    if (!button) return;
    if (auto* image = button->GetComponent<platform::Image>()) {
        image->color = selected ? art::Palette::kTabSelected : art::Palette::kTabNotSelected;
    }
}

}  // namespace

void ProgressScreen::Show(const platform::Ref<GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void ProgressScreen::SwitchTabs(const platform::Ref<GameObject>& firstButton,
                                const platform::Ref<GameObject>& secondButton,
                                const platform::Ref<GameObject>& firstList,
                                const platform::Ref<GameObject>& secondList, bool firstSelected) {
    // Both tabs are written from the one flag, so exactly one is marked selected and the other's
    // list is hidden.
    Mark(firstButton, firstSelected);
    Mark(secondButton, !firstSelected);
    Show(firstList, firstSelected);
    Show(secondList, !firstSelected);
}

void ProgressScreen::FindHost() {
    if (_menu) return;
    // ProgressHost is not a Component, so the host is cast across to one to fit the Ref, and Host
    // casts it back on each use.
    if (auto* host = GetComponent<ProgressHost>()) _menu = dynamic_cast<Component*>(host);
}

// Casting a null pointer gives null, so callers need only the one null test.
ProgressHost* ProgressScreen::Host() const { return dynamic_cast<ProgressHost*>(_menu.get()); }

bool ProgressScreen::IsLogged() const {
    const ProgressHost* host = Host();
    return host != nullptr && host->IsLogged();
}

void ProgressScreen::SendRecord() {
    if (ProgressHost* host = Host()) host->SendRecord();
}

// The routine owns the check and re-arms itself after each run; without Again it would not repeat.
void ProgressScreen::StartChecks(std::function<void()> check) {
    StartRoutine(kCheckSeconds, [check = std::move(check)](platform::Routine& routine) {
        check();
        routine.Again(kCheckSeconds);
    });
}

}  // namespace propwash
