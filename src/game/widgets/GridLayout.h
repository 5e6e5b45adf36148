#pragma once

#include "base/Vector.h"
#include "engine/Component.h"

namespace propwash {

// Lays the object's children out as a grid of equal cells, left to right and top to bottom, and
// makes its own height that of the rows (reference pixels), so that as the one row of a ScrollList
// it becomes a scrolling grid. With clipToParent it shows only the cells that lie wholly inside its
// parent's rect (the list's view) and hides the rest, so nothing is drawn outside the view; every
// child then takes a cell, shown or not. Without it, hidden children take no cell.
class GridLayout : public platform::Component {
public:
    platform::Vector2 cellSize{300.0f, 200.0f};
    platform::Vector2 spacing{16.0f, 16.0f};
    float padding = 8.0f;
    int columns = 0;        // 0: as many as fit the width
    bool fitWidth = false;  // widen the cells so that the columns fill the width
    bool clipToParent = false;
    bool centerColumns = false;  // share the width left over by whole columns between both sides

    // Also on being shown: a grid filled while hidden starts its first frame only on the next one,
    // and must not be drawn once with every child at its template's place.
    void OnEnable() override { Arrange(); }
    void LateUpdate() override { Arrange(); }
    // Places the children now (also done after every frame's updates).
    void Arrange();
    int ColumnCount() const;
};

}  // namespace propwash
