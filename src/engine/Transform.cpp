#include "engine/Transform.h"

#include <cmath>
#include <numbers>

#include "base/BitCast.h"
#include "engine/GameObject.h"

namespace propwash::platform {
namespace {

constexpr float kDegreesToRadians = std::numbers::pi_v<float> / 180.0f;

using Placement = Transform::Placement;

// pose: the parent's world pose on entry, the child's on return.
void ComposeInto(Placement& pose, const Transform& local, const Placement& linear) {
    const Vector3 origin = pose.Apply(local.localPosition);
    const Vector2 axisX = pose.ApplyLinear(linear.axisX);
    const Vector2 axisY = pose.ApplyLinear(linear.axisY);
    pose.axisX = axisX;
    pose.axisY = axisY;
    pose.origin = origin;
    pose.zSign = pose.zSign * linear.zSign;
}

// Deeper chains than this are walked in pieces (no scene comes close).
constexpr int kChainChunk = 16;

// The world pose of `transform` (identity for null): composed from the root down. Down to the first
// level that turns, scales or flips, the linear part is the identity, so composing only adds
// origins (the identity changes nothing); below it the general composition runs.
Placement PoseOf(const Transform* transform) {
    if (!transform) return {};
    const Transform* chain[kChainChunk];
    int depth = 0;
    const Transform* above = transform;
    for (; above && depth < kChainChunk; above = above->parent()) chain[depth++] = above;
    Placement pose;
    bool identityLinear = above == nullptr;
    if (!identityLinear) pose = PoseOf(above);
    while (depth > 0) {
        const Transform& level = *chain[--depth];
        if (level.IsPlainShift()) {
            pose.origin = identityLinear ? pose.origin + level.localPosition : pose.Apply(level.localPosition);
        } else if (identityLinear) {
            const Placement linear = level.LocalLinear();
            pose = {linear.axisX, linear.axisY, pose.origin + level.localPosition, linear.zSign};
            identityLinear = false;
        } else {
            ComposeInto(pose, level, level.LocalLinear());
        }
    }
    return pose;
}

// The world position of a local point under `transform` when every level up to the root only
// shifts (nothing turns, scales or flips): the sum of the local positions, from the root down.
// False otherwise.
bool ShiftedOnly(const Transform* transform, Vector3 localPoint, Vector3& world) {
    if (!transform->parent()) {  // the common case: right under a root
        if (!transform->IsPlainShift()) return false;
        world = transform->localPosition + localPoint;
        return true;
    }
    const Transform* chain[kChainChunk];
    int depth = 0;
    for (const Transform* level = transform; level; level = level->parent()) {
        if (depth == kChainChunk || !level->IsPlainShift()) return false;
        chain[depth++] = level;
    }
    Vector3 origin;
    while (depth > 0) origin = origin + chain[--depth]->localPosition;
    world = origin + localPoint;
    return true;
}

// The world angle: the sum of rotations up an unflipped chain; a flip mirrors the angles above it.
float WorldRotationOf(const Transform* transform) {
    if (!transform) return 0.0f;
    const float above = WorldRotationOf(transform->parent());
    return transform->flipX ? transform->localRotation - above : above + transform->localRotation;
}

}  // namespace

void Transform::RefreshTurn() const {
    float radians = localRotation * kDegreesToRadians;
    _turn = {std::cos(radians), std::sin(radians)};
    _turnKey = BitCast<std::uint32_t>(localRotation);
}

Vector3 Transform::Placement::Invert(Vector3 p) const {
    float det = axisX.x * axisY.y - axisY.x * axisX.y;
    float dx = p.x - origin.x;
    float dy = p.y - origin.y;
    if (det == 0.0f) return {0.0f, 0.0f, (p.z - origin.z) * zSign};
    return {(axisY.y * dx - axisY.x * dy) / det, (-axisX.y * dx + axisX.x * dy) / det, (p.z - origin.z) * zSign};
}

// The origin of an object's pose is its parent's pose applied to its local position.
Vector3 Transform::PositionThroughChain() const {
    Vector3 world;
    if (ShiftedOnly(_parent, localPosition, world)) return world;
    return PoseOf(_parent).Apply(localPosition);
}

void Transform::SetPositionThroughChain(Vector3 worldPosition) {
    Vector3 parentOrigin;
    if (ShiftedOnly(_parent, {}, parentOrigin)) {
        localPosition = worldPosition - parentOrigin;
        return;
    }
    localPosition = PoseOf(_parent).Invert(worldPosition);
}

float Transform::rotation() const { return WorldRotationOf(this); }

void Transform::SetRotation(float worldDegrees) {
    float parentRotation = WorldRotationOf(parent());
    localRotation = flipX ? worldDegrees + parentRotation : worldDegrees - parentRotation;
}

bool Transform::worldFlipX() const {
    bool flip = false;
    for (const Transform* level = this; level; level = level->parent()) flip = flip != level->flipX;
    return flip;
}

Vector2 Transform::lossyScale() const {
    const Transform* above = parent();
    if (!above) return localScale;
    const Vector2 scale = above->lossyScale();
    return {scale.x * localScale.x, scale.y * localScale.y};
}

float Transform::localEulerZ() const {
    float angle = std::fmod(localRotation, 360.0f);
    if (angle < 0.0f) angle += 360.0f;
    if (angle >= 360.0f) angle -= 360.0f;
    return angle;
}

Vector3 Transform::TransformPoint(Vector3 localPoint) const { return WorldPlacement().Apply(localPoint); }

Transform::Placement Transform::PlacementThroughChain() const { return PoseOf(this); }

Vector3 Transform::InverseTransformPoint(Vector3 worldPoint) const { return WorldPlacement().Invert(worldPoint); }

Vector2 Transform::TransformDirection(Vector2 localDirection) const {
    float radians = rotation() * kDegreesToRadians;
    Vector2 turned{localDirection.x * std::cos(radians) - localDirection.y * std::sin(radians),
                   localDirection.x * std::sin(radians) + localDirection.y * std::cos(radians)};
    if (worldFlipX()) turned.x = -turned.x;
    return turned;
}

}  // namespace propwash::platform
