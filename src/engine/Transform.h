#pragma once

#include <cstdint>

#include "base/BitCast.h"
#include "base/Vector.h"

namespace propwash::platform {

class GameObject;

// Where an object sits, relative to its parent. The local values are plain fields; the world
// getters and setters go through the parent chain (no world value is cached, so any change shows at
// once; only the cosine and sine of the last localRotation seen are kept, keyed on its exact value,
// so an unturned or steadily turned object costs no trigonometry per query).
// The world layout is: position, then flip, then rotation, then scale (a flipped parent mirrors its
// children and negates their z, as a turn of 180° about the vertical axis does).
class Transform {
public:
    // A placement in the world as an affine map of local points: x and y go through the columns
    // axisX and axisY and then origin; z is multiplied by zSign (a flip negates it) and added.
    struct Placement {
        Vector2 axisX{1.0f, 0.0f};
        Vector2 axisY{0.0f, 1.0f};
        Vector3 origin;
        float zSign = 1.0f;

        Vector2 ApplyLinear(Vector2 v) const { return axisX * v.x + axisY * v.y; }
        Vector2 ApplyPoint(Vector2 p) const {
            Vector2 planar = ApplyLinear(p);
            return {origin.x + planar.x, origin.y + planar.y};
        }
        Vector3 Apply(Vector3 p) const {
            Vector2 planar = ApplyLinear(p.xy());
            return {origin.x + planar.x, origin.y + planar.y, origin.z + zSign * p.z};
        }
        Vector3 Invert(Vector3 p) const;
    };

    Vector3 localPosition;       // world units
    float localRotation = 0.0f;  // degrees counter-clockwise about the view axis, as set
    bool flipX = false;          // "turned 180° about the vertical axis": mirrors left and right
    Vector2 localScale{1.0f, 1.0f};

    GameObject& gameObject() const { return *_owner; }
    Transform* parent() const { return _parent; }

    // Right under a root that only shifts (the usual place of moving things), the world position is
    // a sum; anything else goes up the chain.
    Vector3 position() const {
        if (!_parent) return localPosition;
        if (!_parent->_parent && _parent->IsPlainShift()) return _parent->localPosition + localPosition;
        return PositionThroughChain();
    }
    void SetPosition(Vector3 worldPosition) {
        if (!_parent) {
            localPosition = worldPosition;
        } else if (!_parent->_parent && _parent->IsPlainShift()) {
            localPosition = worldPosition - _parent->localPosition;
        } else {
            SetPositionThroughChain(worldPosition);
        }
    }
    // The world counterpart of localRotation: the sum of rotations up an unflipped chain; a flip
    // in between mirrors the angles above it. SetRotation(rotation()) changes nothing.
    float rotation() const;
    void SetRotation(float worldDegrees);
    bool worldFlipX() const;
    Vector2 lossyScale() const;  // product of the scales up the chain (rotation ignored)

    // localRotation read back as an angle in [0, 360): -0.2 reads as 359.8.
    float localEulerZ() const;
    // (cos, sin) of localRotation; computed again only when localRotation has changed.
    Vector2 LocalTurn() const {
        if (BitCast<std::uint32_t>(localRotation) != _turnKey) RefreshTurn();
        return _turn;
    }

    // The map TransformPoint applies: worth taking once to place several points. A root, or an
    // object right under a root that only shifts, has its own linear part (worked out here, in
    // registers); deeper objects go up the chain.
    Placement WorldPlacement() const {
        if (_parent && (_parent->_parent || !_parent->IsPlainShift())) return PlacementThroughChain();
        const Vector3 origin = _parent ? _parent->localPosition + localPosition : localPosition;
        if (IsPlainShift()) return {{1.0f, 0.0f}, {0.0f, 1.0f}, origin, 1.0f};
        const Placement local = LocalLinear();
        return {local.axisX, local.axisY, origin, local.zSign};
    }
    // The local linear part (flip, rotation and scale) as a placement at the origin.
    Placement LocalLinear() const {
        const Vector2 turn = LocalTurn();  // (cos, sin)
        const float mirror = flipX ? -1.0f : 1.0f;  // a flip negates x (a product, not a lane write)
        return {{mirror * (turn.x * localScale.x), turn.y * localScale.x},
                {mirror * (-turn.y * localScale.y), turn.x * localScale.y},
                {},
                mirror};
    }
    Vector3 TransformPoint(Vector3 localPoint) const;
    Vector3 InverseTransformPoint(Vector3 worldPoint) const;
    Vector2 TransformDirection(Vector2 localDirection) const;  // rotation and flip, no scale

    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(float degrees) { localRotation += degrees; }

    // Unturned, unscaled and unflipped: it only moves its children.
    bool IsPlainShift() const {
        return !flipX && BitCast<std::uint32_t>(localRotation) == 0 && localScale.x == 1.0f &&
               localScale.y == 1.0f;
    }

private:
    friend class GameObject;
    explicit Transform(GameObject& owner) : _owner(&owner) {}

    void RefreshTurn() const;
    Placement PlacementThroughChain() const;
    Vector3 PositionThroughChain() const;
    void SetPositionThroughChain(Vector3 worldPosition);

    GameObject* _owner;
    Transform* _parent = nullptr;  // the parent object's transform; kept by GameObject
    mutable std::uint32_t _turnKey = 0;  // the bits of the localRotation _turn belongs to (0.0f)
    mutable Vector2 _turn{1.0f, 0.0f};
};

}  // namespace propwash::platform
