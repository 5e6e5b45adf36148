/*
 * Picks a label's font size and narrows its box, remembering the text, canvas width and own box
 * width of the last fit. LateUpdate makes the cheap test on text and canvas; Refit measures the
 * box and stops if text and width are unchanged.
 */
#include "game/widgets/FittedLabel.h"

#include "engine/GameObject.h"
#include "game/widgets/LabelFit.h"
#include "ui/Canvas.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/UiLayout.h"

namespace propwash {

void FittedLabel::LateUpdate() {
    const auto* label = GetComponent<platform::Label>();
    if (label && label->text == _fittedText && platform::Canvas::ReferenceSize().x == _canvasWidth) return;
    Refit();
}

void FittedLabel::Refit() {
    auto* label = GetComponent<platform::Label>();
    auto* rect = GetComponent<platform::RectTransform>();
    if (label == nullptr || rect == nullptr) return;
    _canvasWidth = platform::Canvas::ReferenceSize().x;
    const platform::Rect box = platform::UiLayout::RectOf(gameObject());
    // The measured box is already narrowed by the last fit, so that is added back: 180 measured
    // and 20 taken off make 200.
    const float ownWidth = box.width + _narrowing;
    if (label->text == _fittedText && ownWidth == _fittedWidth) return;
    _fittedText = label->text;
    _fittedWidth = ownWidth;
    // An empty text gets the full width back, undoing an earlier narrowing.
    LabelFit::Fit fit{baseSize, ownWidth};
    if (!label->text.empty()) fit = LabelFit::Shared().FitFor(label->text, {ownWidth, box.height}, baseSize, smallestSize);
    label->fontSize = fit.fontSize;
    // Narrowed on both sides alike: with the pivot in the middle the box keeps its centre.
    rect->sizeDelta.x += _narrowing - (ownWidth - fit.width);
    _narrowing = ownWidth - fit.width;
}

}  // namespace propwash
