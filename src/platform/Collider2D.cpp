/*
 * Looks up a collider's rigidbody through GetComponentInParent on each call, keeping no cached
 * pointer.
 */
#include "platform/Collider2D.h"

#include "platform/Rigidbody2D.h"

namespace propwash::platform {

Rigidbody2D* Collider2D::attachedRigidbody() const { return GetComponentInParent<Rigidbody2D>(); }

}  // namespace propwash::platform
