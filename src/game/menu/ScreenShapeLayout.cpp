/*
 * Holds two values for each registered widget and writes the set that matches the canvas width.
 * The Add methods record entries, and Apply, run on Awake and on every LateUpdate, writes them
 * only when the shape changes or an entry was added.
 */
#include "game/menu/ScreenShapeLayout.h"

#include "engine/GameObject.h"
#include "ui/Canvas.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"

namespace propwash {

// The wide placement is read here, so register a widget while it still has its wide placement.
// Clearing _applied makes the next Apply write even if the shape is unchanged.
void ScreenShapeLayout::AddPlacement(platform::RectTransform& rect, const Placement& narrow) {
    _placements.push_back({&rect, Read(rect), narrow});
    _applied = false;
}

void ScreenShapeLayout::AddFontSize(platform::Label& label, float narrowSize) {
    _fonts.push_back({&label, label.fontSize, narrowSize});
    _applied = false;
}

void ScreenShapeLayout::AddWideOnly(platform::GameObject& object) {
    _wideOnly.emplace_back(&object);
    _applied = false;
}

void ScreenShapeLayout::Apply() {
    // The comparison is strict: a canvas exactly narrowBelow wide counts as wide.
    const bool narrow = platform::Canvas::ReferenceSize().x < narrowBelow;
    // Without this return, every frame would overwrite whatever else changed these widgets.
    if (_applied && narrow == _narrow) return;
    _narrow = narrow;
    _applied = true;
    for (const PlacementSwitch& entry : _placements) {
        if (entry.rect) Write(*entry.rect, narrow ? entry.narrow : entry.wide);
    }
    for (const FontSwitch& entry : _fonts) {
        if (entry.label) entry.label->fontSize = narrow ? entry.narrow : entry.wide;
    }
    for (const auto& object : _wideOnly) {
        if (object) object->SetActive(!narrow);
    }
}

ScreenShapeLayout::Placement ScreenShapeLayout::Read(const platform::RectTransform& rect) {
    return {rect.anchorMin, rect.anchorMax, rect.pivot, rect.anchoredPosition, rect.sizeDelta};
}

void ScreenShapeLayout::Write(platform::RectTransform& rect, const Placement& placement) {
    rect.anchorMin = placement.anchorMin;
    rect.anchorMax = placement.anchorMax;
    rect.pivot = placement.pivot;
    rect.anchoredPosition = placement.anchoredPosition;
    rect.sizeDelta = placement.sizeDelta;
}

}  // namespace propwash
