#pragma once

#include "base/Rect.h"
#include "base/Vector.h"
#include "engine/Component.h"

namespace propwash::platform {

// A vertical list: the object's active children are laid out top to bottom inside its rect, each as
// tall as its RectTransform's sizeDelta.y (rowHeight without one) and placed horizontally by its
// own anchors, with `spacing` between rows and `padding` at both ends. The content scrolls by
// scrollOffset (reference pixels from the top, kept within the content). Rows wholly outside the
// list's rect are neither drawn nor clickable, and a row partly outside is drawn and clicked only
// inside it (UiLayout's clip).
//
// A pointer held on the list drags its content: once it has moved kTapSlop from where it went down,
// the content follows it; let go, the content coasts on at the pointer's last speed, slowing by
// e every kCoastSeconds of real time, until it is slower than kStopSpeed or meets an end. A pointer
// let go before it moved that far is a tap, and the UI presses what is under the point it went down
// on (unless it went down to catch the coasting content).
class ScrollList : public Component {
public:
    static constexpr float kTapSlop = 24.0f;       // reference pixels
    static constexpr float kCoastSeconds = 0.35f;  // the speed's time constant while coasting
    static constexpr float kStopSpeed = 20.0f;     // reference pixels a second
    static constexpr float kTopSpeed = 12000.0f;   // one jerky frame must not fling the list away
    static constexpr float kWheelNotch = 120.0f;   // reference pixels one notch of a wheel scrolls

    float spacing = 10.0f;
    float padding = 10.0f;
    float rowHeight = 100.0f;

    float scrollOffset() const { return _scrollOffset; }
    void SetScrollOffset(float offset);
    // Both stop the content coasting.
    void ScrollBy(float delta);
    void ScrollToTop();

    // Height of all rows with spacing and padding.
    float ContentHeight() const;
    // The row's rect for a list at listRect, scroll applied (offset kept within the content).
    Rect RowRect(const GameObject& row, const Rect& listRect) const;
    bool RowVisible(const Rect& rowRect, const Rect& listRect) const { return rowRect.Overlaps(listRect); }

    // The pointer went down on the list, moved while held, was let go. EndDrag is true for a tap.
    void BeginDrag(Vector2 referencePoint);
    void DragTo(Vector2 referencePoint);
    bool EndDrag();
    void CancelDrag();
    bool dragging() const { return _held; }
    bool scrolledByDrag() const { return _draggedPastSlop; }
    Vector2 dragStart() const { return _downPoint; }
    // Reference pixels a second the content moves (positive: later rows come up); 0 at rest.
    float velocity() const { return _velocity; }

    void Update() override;

private:
    float RowHeightOf(const GameObject& row) const;
    void StopCoasting();
    void MeasureDragSpeed(float seconds);
    void Coast(float seconds);

    float _scrollOffset = 0.0f;
    bool _held = false;
    bool _caughtCoasting = false;
    bool _draggedPastSlop = false;
    bool _releasedThisFrame = false;
    Vector2 _downPoint;
    float _offsetAtDown = 0.0f;
    float _movedSinceUpdate = 0.0f;
    float _velocity = 0.0f;
};

}  // namespace propwash::platform
