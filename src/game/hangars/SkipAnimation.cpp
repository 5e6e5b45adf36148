/*
 * Handles background taps only while ContainerLoot reports a scrolling reveal; _try remembers the
 * first tap between clicks.
 */
#include "game/hangars/SkipAnimation.h"

#include "game/hangars/ContainerLoot.h"
#include "ui/Label.h"

namespace propwash {

bool SkipAnimation::Revealing() const { return _links.containerLoot && _links.containerLoot->isScrolling; }

void SkipAnimation::Update() {
    if (!Revealing() && _links.skipAnimText) _links.skipAnimText->text.clear();
}

void SkipAnimation::OnBgClicked() {
    if (!Revealing()) return;
    if (_try == 0) {
        _try = 1;
        if (_links.skipAnimText) _links.skipAnimText->text = kPrompt;
        return;
    }
    if (_links.skipAnimText) _links.skipAnimText->text = " ";
    // Revealing() has already proved containerLoot non-null, so it is used here without a check.
    _links.containerLoot->ShowResults();
    _try = 0;
}

}  // namespace propwash
