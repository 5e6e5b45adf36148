/*
 * Places children in cells numbered by a running count, so a skipped child leaves no gap, then
 * sets the grid's own height when its parent is a ScrollList. Positions start at the top left
 * corner, with y going negative downwards. Because Arrange runs every frame, labels are refitted
 * and children switched on or off only where something changed.
 */
#include "game/widgets/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "game/widgets/FittedLabel.h"
#include "ui/RectTransform.h"
#include "ui/ScrollList.h"
#include "ui/UiLayout.h"

namespace propwash {

int GridLayout::ColumnCount() const {
    if (columns > 0) return columns;
    const float width = platform::UiLayout::RectOf(gameObject()).width - 2.0f * padding;
    // The last cell has no spacing after it, so one spacing is added to the width: 300 wide cells
    // with 16 between them in 932 give 948 / 316 = 3 columns.
    const int fit = static_cast<int>(std::floor((width + spacing.x) / (cellSize.x + spacing.x)));
    return std::max(1, fit);
}

void GridLayout::Arrange() {
    const platform::Rect own = platform::UiLayout::RectOf(gameObject());
    const int count = ColumnCount();
    platform::Vector2 cell = cellSize;
    if (fitWidth) {
        cell.x = std::max(1.0f, (own.width - 2.0f * padding - static_cast<float>(count - 1) * spacing.x) /
                                    static_cast<float>(count));
    }
    float left = padding;
    if (centerColumns && !fitWidth) {
        const float used = static_cast<float>(count) * cell.x + static_cast<float>(count - 1) * spacing.x;
        // Three 300 wide cells with 16 between them use 932; in a width of 1000 the left margin is
        // 34.
        left = std::max(padding, (own.width - used) * 0.5f);
    }
    int placed = 0;
    for (int i = 0; i < gameObject().childCount(); ++i) {
        platform::GameObject* child = gameObject().GetChild(i);
        // When clipping, inactive children must stay in the count: they may be cells hidden by
        // this loop earlier, and skipping them would shift the others and never show them again.
        if (child->IsPendingDestroy() || (!clipToParent && !child->activeSelf())) continue;
        auto* rect = child->GetComponent<platform::RectTransform>();
        if (rect == nullptr) continue;
        const int row = placed / count;
        const int column = placed % count;
        const platform::Vector2 at{left + static_cast<float>(column) * (cell.x + spacing.x),
                                   -(padding + static_cast<float>(row) * (cell.y + spacing.y))};
        // Compared before Place overwrites the old size.
        const bool resized = rect->sizeDelta.x != cell.x || rect->sizeDelta.y != cell.y;
        rect->Place({0.0f, 1.0f}, at, cell);
        // A new child's labels have not had a frame yet: fit them to the cell now.
        if (resized) {
            for (FittedLabel* label : child->GetComponentsInChildren<FittedLabel>()) label->Refit();
        }
        ++placed;
        if (clipToParent) {
            const platform::GameObject* view = gameObject().parent();
            const platform::Rect viewRect = view ? platform::UiLayout::RectOf(*view) : own;
            const float top = own.y - at.y;
            // The half pixel of tolerance keeps a cell that lines up with the view's edge from
            // being hidden by rounding.
            const bool inside = top >= viewRect.y - 0.5f && top + cell.y <= viewRect.yMax() + 0.5f;
            if (child->activeSelf() != inside) child->SetActive(inside);
        }
    }
    // As a list's row the grid is as tall as its rows; elsewhere its own rect stays as set.
    const platform::GameObject* holder = gameObject().parent();
    if (holder == nullptr || holder->GetComponent<platform::ScrollList>() == nullptr) return;
    // Rounds up: 7 cells in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = (placed + count - 1) / count;
    if (auto* ownRect = GetComponent<platform::RectTransform>()) {
        ownRect->sizeDelta.y = 2.0f * padding + static_cast<float>(rows) * cell.y +
                               static_cast<float>(std::max(0, rows - 1)) * spacing.y;
    }
}

}  // namespace propwash
