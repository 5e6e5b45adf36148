/*
 * Moves its object toward the finish point each physics step and puts it back at the start on
 * arrival.
 */
#include "game/flight/BackgroundMove.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace propwash {

void BackgroundMove::FixedUpdate() {
    const platform::Vector2 moved = platform::Vector2::MoveTowards(transform().position().xy(), _finishPos,
                                                                   _speed * platform::Time::deltaTime());
    transform().SetPosition({moved.x, moved.y, 0.0f});
    // The exact comparison relies on MoveTowards ending on the finish point itself.
    if (moved.x == _finishPos.x) transform().SetPosition({_startPos.x, _startPos.y, 0.0f});
}

}  // namespace propwash
