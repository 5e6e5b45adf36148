/*
 * Looks up a collider's body on each call, caching nothing.
 */
#include "engine/Collider2D.h"

#include "engine/Rigidbody2D.h"

namespace propwash::platform {

Rigidbody2D* Collider2D::attachedRigidbody() const { return GetComponentInParent<Rigidbody2D>(); }

}  // namespace propwash::platform
