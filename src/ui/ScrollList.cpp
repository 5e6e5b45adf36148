/*
 * Stacks the active children of a list and works out how far they can scroll. Positions are not
 * stored: RowRect adds up the rows before the one asked for on each call, so showing, hiding or
 * resizing a row takes effect at once.
 */
#include "ui/ScrollList.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "ui/RectTransform.h"
#include "ui/UiLayout.h"

namespace propwash::platform {

void ScrollList::SetScrollOffset(float offset) {
    if (!std::isfinite(offset)) return;
    float visible = UiLayout::RectOf(gameObject()).height;
    float most = std::max(0.0f, ContentHeight() - visible);
    _scrollOffset = std::clamp(offset, 0.0f, most);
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
