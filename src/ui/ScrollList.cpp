#include "ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "ui/RectTransform.h"
#include "ui/UiLayout.h"

namespace propwash::platform {

void ScrollList::SetScrollOffset(float offset) {
    if (!std::isfinite(offset)) return;
    float visible = UiLayout::RectOf(gameObject()).height;
    float most = std::max(0.0f, ContentHeight() - visible);
    _scrollOffset = std::clamp(offset, 0.0f, most);
}

void ScrollList::ScrollBy(float delta) {
    StopCoasting();
    SetScrollOffset(_scrollOffset + delta);
}

void ScrollList::ScrollToTop() {
    StopCoasting();
    _scrollOffset = 0.0f;
}

// Also a coast that a release in this frame would start.
void ScrollList::StopCoasting() {
    _velocity = 0.0f;
    _releasedThisFrame = false;
    _movedSinceUpdate = 0.0f;
}

void ScrollList::BeginDrag(Vector2 referencePoint) {
    _held = true;
    _caughtCoasting = _velocity != 0.0f;
    _velocity = 0.0f;
    _draggedPastSlop = false;
    _releasedThisFrame = false;
    _downPoint = referencePoint;
    _offsetAtDown = _scrollOffset;
    _movedSinceUpdate = 0.0f;
}

void ScrollList::DragTo(Vector2 referencePoint) {
    if (!_held) return;
    const Vector2 moved = referencePoint - _downPoint;
    if (!_draggedPastSlop && std::hypot(moved.x, moved.y) < kTapSlop) return;
    _draggedPastSlop = true;
    // The content sticks to the pointer: it has moved as far as the pointer since it went down.
    const float before = _scrollOffset;
    SetScrollOffset(_offsetAtDown - moved.y);
    _movedSinceUpdate += _scrollOffset - before;
}

bool ScrollList::EndDrag() {
    if (!_held) return false;
    _held = false;
    _releasedThisFrame = _draggedPastSlop;
    return !_draggedPastSlop && !_caughtCoasting;
}

void ScrollList::CancelDrag() {
    _held = false;
    StopCoasting();
}

void ScrollList::Update() {
    const float seconds = Time::unscaledDeltaTime();
    if (seconds <= 0.0f) return;
    if (_held || _releasedThisFrame) {
        MeasureDragSpeed(seconds);
        _releasedThisFrame = false;
        // Released: the content coasts on from the next frame.
        return;
    }
    Coast(seconds);
}

// The pointer's speed over the last frames, the latest weighing most: a pointer that stops before it
// is let go leaves the content (nearly) still.
void ScrollList::MeasureDragSpeed(float seconds) {
    const float sample = _movedSinceUpdate / seconds;
    _movedSinceUpdate = 0.0f;
    _velocity = std::clamp(0.7f * sample + 0.3f * _velocity, -kTopSpeed, kTopSpeed);
    if (_held) return;
    if (std::abs(_velocity) < kStopSpeed) _velocity = 0.0f;
}

void ScrollList::Coast(float seconds) {
    if (_velocity == 0.0f) return;
    const float before = _scrollOffset;
    SetScrollOffset(_scrollOffset + _velocity * seconds);
    _velocity *= std::exp(-seconds / kCoastSeconds);
    // At an end the content stops there rather than pressing on.
    const bool stoppedByEnd = _scrollOffset == before;
    if (stoppedByEnd || std::abs(_velocity) < kStopSpeed) _velocity = 0.0f;
}

float ScrollList::RowHeightOf(const GameObject& row) const {
    const RectTransform* rect = row.GetComponent<RectTransform>();
    return rect ? rect->sizeDelta.y : rowHeight;
}

// Five active rows of 100 with the default spacing and padding give 20 + 500 + 40 = 560, so a list
// 400 tall scrolls by at most 160. Without rows only the padding remains.
float ScrollList::ContentHeight() const {
    float height = 2.0f * padding;
    int rows = 0;
    const GameObject& list = gameObject();
    for (int i = 0; i < list.childCount(); ++i) {
        const GameObject* row = list.GetChild(i);
        if (!row->activeSelf()) continue;
        if (rows++ > 0) height += spacing;
        height += RowHeightOf(*row);
    }
    return height;
}

Rect ScrollList::RowRect(const GameObject& row, const Rect& listRect) const {
    float most = std::max(0.0f, ContentHeight() - listRect.height);
    // Clamped again here because rows may have gone or the list may have grown since the offset
    // was set; the stored offset is not changed.
    float offset = std::clamp(_scrollOffset, 0.0f, most);
    float top = listRect.y + padding - offset;
    const GameObject& list = gameObject();
    for (int i = 0; i < list.childCount(); ++i) {
        const GameObject* each = list.GetChild(i);
        if (each == &row) break;
        if (each->activeSelf()) top += RowHeightOf(*each) + spacing;
    }
    float height = RowHeightOf(row);
    Rect horizontal{listRect.x, top, listRect.width, height};
    if (const RectTransform* rect = row.GetComponent<RectTransform>()) {
        // The row's own anchors place it across; the list places it down.
        Rect placed = rect->ComputeRect(horizontal);
        horizontal.x = placed.x;
        horizontal.width = placed.width;
    }
    return horizontal;
}

}  // namespace propwash::platform
