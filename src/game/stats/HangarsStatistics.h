#pragma once

#include <string>
#include <utility>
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

    struct Links {
        platform::Ref<platform::GameObject> parent;  // the rows' container
        std::vector<platform::Prefab> rowTemplates;  // by hangar kind
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void FillRow(platform::GameObject& row, int kind) const;

    Links _links;
};

}  // namespace propwash
