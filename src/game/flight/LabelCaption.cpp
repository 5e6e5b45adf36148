/*
 * Late in each frame, compares the subject's text with the caption's active state and switches it
 * only on a difference.
 */
#include "game/flight/LabelCaption.h"

#include "engine/GameObject.h"
#include "ui/Label.h"

namespace propwash {

void LabelCaption::LateUpdate() {
    if (!_caption || !_subject) return;
    const bool shown = !_subject->text.empty();
    if (_caption->activeSelf() != shown) _caption->SetActive(shown);
}

}  // namespace propwash
