#pragma once

#include "base/Rect.h"
#include "engine/Component.h"

namespace propwash::platform {

// A vertical list: the object's active children are laid out top to bottom inside its rect, each as
// tall as its RectTransform's sizeDelta.y (rowHeight without one) and placed horizontally by its
// own anchors, with `spacing` between rows and `padding` at both ends. The content scrolls by
// scrollOffset (reference pixels from the top, kept within the content). Rows wholly outside the
// list's rect are neither drawn nor clickable.
class ScrollList : public Component {
public:
    float spacing = 10.0f;
    float padding = 10.0f;
    float rowHeight = 100.0f;

    float scrollOffset() const { return _scrollOffset; }
    void SetScrollOffset(float offset);
    void ScrollBy(float delta) { SetScrollOffset(_scrollOffset + delta); }
    void ScrollToTop() { _scrollOffset = 0.0f; }

    // Height of all rows with spacing and padding.
    float ContentHeight() const;
    // The row's rect for a list at listRect, scroll applied (offset kept within the content).
    Rect RowRect(const GameObject& row, const Rect& listRect) const;
    bool RowVisible(const Rect& rowRect, const Rect& listRect) const { return rowRect.Overlaps(listRect); }

private:
    float RowHeightOf(const GameObject& row) const;
    float _scrollOffset = 0.0f;
};

}  // namespace propwash::platform
