#pragma once

#include "platform/Vector.h"

namespace propwash::platform {

class GameObject;

// Where an object sits, relative to its parent. The local values are plain fields; the world
// getters and setters go through the parent chain (nothing is cached, so any change shows at once).
// The world layout is: position, then flip, then rotation, then scale (a flipped parent mirrors its
// children and negates their z, as a turn of 180° about the vertical axis does).
class Transform {
public:
    Vector3 localPosition;       // world units
    float localRotation = 0.0f;  // degrees counter-clockwise about the view axis, as set
    bool flipX = false;          // "turned 180° about the vertical axis": mirrors left and right
    Vector2 localScale{1.0f, 1.0f};

    GameObject& gameObject() const { return *_owner; }
    Transform* parent() const;

    Vector3 position() const;
    void SetPosition(Vector3 worldPosition);
    // The world counterpart of localRotation: the sum of rotations up an unflipped chain; a flip
    // in between mirrors the angles above it. SetRotation(rotation()) changes nothing.
    float rotation() const;
    void SetRotation(float worldDegrees);
    bool worldFlipX() const;
    Vector2 lossyScale() const;  // product of the scales up the chain (rotation ignored)

    // localRotation read back as an angle in [0, 360): -0.2 reads as 359.8.
    float localEulerZ() const;

    Vector3 TransformPoint(Vector3 localPoint) const;
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    Vector2 TransformDirection(Vector2 localDirection) const;  // rotation and flip, no scale

    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(float degrees) { localRotation += degrees; }

private:
    friend class GameObject;
    explicit Transform(GameObject& owner) : _owner(&owner) {}

    GameObject* _owner;
};

}  // namespace propwash::platform
