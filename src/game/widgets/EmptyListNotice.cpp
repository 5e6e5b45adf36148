/*
 * Compares the notice's state with whether the list has rows and switches it only on a difference,
 * since the check runs every frame.
 */
#include "game/widgets/EmptyListNotice.h"

#include "engine/GameObject.h"

namespace propwash {

void EmptyListNotice::Refresh() {
    if (!notice) return;
    // An unset list counts as empty.
    const bool empty = !list || !HasRows(*list);
    if (notice->activeSelf() != empty) notice->SetActive(empty);
}

bool EmptyListNotice::HasRows(const platform::GameObject& list) {
    for (int i = 0; i < list.childCount(); ++i) {
        if (!list.GetChild(i)->IsPendingDestroy()) return true;
    }
    return false;
}

}  // namespace propwash
