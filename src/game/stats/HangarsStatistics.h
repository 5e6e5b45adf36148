#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
}

// The hangar tab of the statistics window: one row per money hangar kind opened at least once, made
// from that kind's row template (which carries the kind's name and picture). Row layout relied upon:
// the six figure labels come first in child order.
class HangarsStatistics : public platform::Component {
public:
    // One name per hangar kind; its length is the number of kinds H (the cloud record carries H too).
    std::vector<std::string> hangarsNames;

    void Awake() override;
    void UpdateHangarsStatistics();
    int HangarKinds() const { return static_cast<int>(hangarsNames.size()); }

private:
    friend class MenuSceneBuilder;

    void FillRow(platform::GameObject& row, int kind) const;

    platform::Ref<platform::GameObject> _parent;
    std::vector<platform::Prefab> _rowTemplates;  // by hangar kind
};

}  // namespace propwash
