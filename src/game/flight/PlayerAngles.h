#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

class GameManager;

// Tilts the player's plane: the nose rises by 0.2° per physics step up to 7° while climbing below
// the top of the band and settles back to level otherwise; after the crash the wreck noses down
// without limit. The tilt is read back signed (not as 0..360), so it keeps to the band 0..7°.
class PlayerAngles : public platform::Component {
public:
    static constexpr float kClimbStep = 0.2f;    // degrees per physics step
    static constexpr float kMaxTilt = 7.0f;      // degrees
    static constexpr float kWreckStep = -0.25f;  // degrees per physics step

    void Start() override;
    void FixedUpdate() override;

    float Angle() const { return _angle; }  // degrees, positive nose up

private:
    void Tilt(float degrees);
    bool HolderAtTop() const;

    float _angle = 0.0f;
    platform::Ref<GameManager> _gameManager;
};

}  // namespace propwash
