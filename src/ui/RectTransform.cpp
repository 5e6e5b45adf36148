/*
 * Fills in anchors, pivot and offsets for the common layouts, and resolves them against a parent
 * rectangle. The layout is worked out with y up and flipped to y down only in the result.
 */
#include "ui/RectTransform.h"

namespace propwash::platform {

RectTransform& RectTransform::Stretch(float inset) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {0.0f, 0.0f};
    sizeDelta = {-2.0f * inset, -2.0f * inset};
    return *this;
}

RectTransform& RectTransform::Place(Vector2 anchor, Vector2 position, Vector2 size) {
    anchorMin = anchor;
    anchorMax = anchor;
    pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
    return *this;
}

// In a 1000×500 parent at the origin, a 200×100 widget placed at anchor (0, 1) with offset (20,
// -30) has its pivot 470 above the bottom and its lower edge at 370, so its top is 500 - 370 - 100
// = 30.
Rect RectTransform::ComputeRect(const Rect& parent) const {
    // Horizontal: as usual. Vertical: measured up from the parent's bottom edge, then turned into
    // the y-down form.
    float left0 = parent.x + anchorMin.x * parent.width;
    float left1 = parent.x + anchorMax.x * parent.width;
    float up0 = anchorMin.y * parent.height;
    float up1 = anchorMax.y * parent.height;
    float width = (left1 - left0) + sizeDelta.x;
    float height = (up1 - up0) + sizeDelta.y;
    float pivotX = left0 + (left1 - left0) * pivot.x + anchoredPosition.x;
    float pivotUp = up0 + (up1 - up0) * pivot.y + anchoredPosition.y;
    float left = pivotX - width * pivot.x;
    float bottomUp = pivotUp - height * pivot.y;
    return {left, parent.yMax() - bottomUp - height, width, height};
}

}  // namespace propwash::platform
