#pragma once

#include <string_view>

#include "render/Sprite.h"

namespace propwash {

// What the hangars ask of the menu scene's controller (it lives on the same object as ContainerLoot):
// the login state and the backend calls, plane ownership and grants, and the plane pictures.
class HangarHost {
public:
    virtual ~HangarHost() = default;

    virtual bool IsLogged() const = 0;
    // Asks the backend for its clock; returns at once.
    virtual void CheckDate() = 0;
    // Sends the whole saved state as the entry `dataName` while logged in.
    virtual void SaveData(std::string_view dataName) = 0;
    // 1 when plane id is owned, else 0.
    virtual int CheckPlane(int id) const = 0;
    // Grants plane id: 1 when newly granted, 0 when it was owned.
    virtual int GetPlane(int id) = 0;
    // The nation flag of plane id, or null.
    virtual platform::SpritePtr PlaneFlag(int id) const = 0;
    // The picture of plane id, painted on first use.
    virtual platform::SpritePtr PlaneImage(int id) = 0;
    // An opening changed the hangar statistics: the statistics rows are rebuilt.
    virtual void HangarStatisticsChanged() = 0;
};

}  // namespace propwash
