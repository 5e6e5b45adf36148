#pragma once

#include <string>

#include "engine/Component.h"

namespace propwash {

// Fits the label on its object to its box with LabelFit: a font size from baseSize down to
// smallestSize, and a box narrowed about its centre (its pivot x is 0.5) so that the lines come out even. Refits when the
// label's text or its box's width changes (checked when shown and after every frame's updates);
// code that sets the text of a label already on screen calls Refit at once, so that no frame shows
// the text unfitted. The box keeps its own placement apart from the narrowing.
class FittedLabel : public platform::Component {
public:
    float baseSize = 22.0f;      // reference pixels
    float smallestSize = 20.0f;  // reference pixels

    void OnEnable() override { Refit(); }
    // Cheap while nothing changed: a box changes width only with the screen's width, or when a
    // layout resizes it (GridLayout calls Refit then).
    void LateUpdate() override;
    void Refit();

private:
    std::string _fittedText;
    float _canvasWidth = -1.0f;  // reference pixels, when last fitted
    float _fittedWidth = -1.0f;  // the box's own width when last fitted
    float _narrowing = 0.0f;     // taken off the box's width, reference pixels
};

}  // namespace propwash
