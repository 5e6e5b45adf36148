/*
 * Works out world placements by composing flip, rotation and scale from the root object down to
 * the one asked about. The getters each pick a part of the resulting pose, while the setters use
 * the parent's pose to turn a world value back into a local field. The chain is walked on every
 * call, so the cost grows with the object's depth.
 */
#include "platform/Transform.h"

#include <cmath>
#include <numbers>

#include "platform/GameObject.h"

namespace propwash::platform {
namespace {

constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

// The object's placement in the world as an affine map: columns of the linear part, translation,
// plus the composed flip and angle (see Transform::rotation).
struct WorldPose {
    // The defaults are the identity, which PoseOf uses as the parent of a root object.
    Vector2 axisX{1.0f, 0.0f};
    Vector2 axisY{0.0f, 1.0f};
    Vector3 origin;
    float zSign = 1.0f;
    bool flip = false;
    float rotation = 0.0f;
    Vector2 scale{1.0f, 1.0f};

    Vector2 ApplyLinear(Vector2 v) const { return axisX * v.x + axisY * v.y; }
    Vector3 Apply(Vector3 p) const {
        Vector2 planar = ApplyLinear(p.xy());
        return {origin.x + planar.x, origin.y + planar.y, origin.z + zSign * p.z};
    }
    // Solves the 2x2 system by its determinant. With axes (2, 0) and (0, 4) and origin (1, 1), the
    // point (5, 9) gives (2, 2). A zero scale makes the determinant 0; x and y cannot be recovered
    // then and come back as 0. zSign is 1 or -1, so multiplying by it undoes it.
    Vector3 Invert(Vector3 p) const {
        float det = axisX.x * axisY.y - axisY.x * axisX.y;
        float dx = p.x - origin.x;
        float dy = p.y - origin.y;
        if (det == 0.0f) return {0.0f, 0.0f, (p.z - origin.z) * zSign};
        return {(axisY.y * dx - axisY.x * dy) / det, (-axisX.y * dx + axisX.x * dy) / det, (p.z - origin.z) * zSign};
    }
};

WorldPose Compose(const WorldPose& parent, const Transform& local) {
    float radians = local.localRotation * kDegreesToRadians;
    float c = std::cos(radians);
    float s = std::sin(radians);
    // Local linear part: flip * rotation * scale.
    Vector2 localX{c * local.localScale.x, s * local.localScale.x};
    Vector2 localY{-s * local.localScale.y, c * local.localScale.y};
    // The flip comes after the rotation, so it negates the x part of both columns.
    if (local.flipX) {
        localX.x = -localX.x;
        localY.x = -localY.x;
    }
    WorldPose world;
    world.axisX = parent.ApplyLinear(localX);
    world.axisY = parent.ApplyLinear(localY);
    // Only the parent's pose moves the origin; the object's own flip, rotation and scale do not.
    world.origin = parent.Apply(local.localPosition);
    world.zSign = parent.zSign * (local.flipX ? -1.0f : 1.0f);
    world.flip = parent.flip != local.flipX;
    // Mirroring reverses the sense of the parent's turn: a flipped child at 10 under a parent at
    // 30 gets -20. SetRotation inverts this, as -20 + 30 gives 10 again.
    world.rotation = local.flipX ? local.localRotation - parent.rotation : parent.rotation + local.localRotation;
    world.scale = {parent.scale.x * local.localScale.x, parent.scale.y * local.localScale.y};
    return world;
}

WorldPose PoseOf(const Transform* transform) {
    if (!transform) return {};
    return Compose(PoseOf(transform->parent()), *transform);
}

}  // namespace

Transform* Transform::parent() const {
    GameObject* parentObject = _owner->parent();
    return parentObject ? &parentObject->transform() : nullptr;
}

Vector3 Transform::position() const { return PoseOf(this).origin; }

void Transform::SetPosition(Vector3 worldPosition) {
    localPosition = PoseOf(parent()).Invert(worldPosition);
}

float Transform::rotation() const { return PoseOf(this).rotation; }

void Transform::SetRotation(float worldDegrees) {
    float parentRotation = PoseOf(parent()).rotation;
    localRotation = flipX ? worldDegrees + parentRotation : worldDegrees - parentRotation;
}

bool Transform::worldFlipX() const { return PoseOf(this).flip; }

Vector2 Transform::lossyScale() const { return PoseOf(this).scale; }

float Transform::localEulerZ() const {
    float angle = std::fmod(localRotation, 360.0f);
    if (angle < 0.0f) angle += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which must read as 0.
    if (angle >= 360.0f) angle -= 360.0f;
    return angle;
}

Vector3 Transform::TransformPoint(Vector3 localPoint) const { return PoseOf(this).Apply(localPoint); }

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const { return PoseOf(this).Invert(worldPoint); }

Vector2 Transform::TransformDirection(Vector2 localDirection) const {
    WorldPose pose = PoseOf(this);
    float radians = pose.rotation * kDegreesToRadians;
    Vector2 turned{localDirection.x * std::cos(radians) - localDirection.y * std::sin(radians),
                   localDirection.x * std::sin(radians) + localDirection.y * std::cos(radians)};
    // Mirrored after turning, in the same order as Compose.
    if (pose.flip) turned.x = -turned.x;
    return turned;
}

}  // namespace propwash::platform
