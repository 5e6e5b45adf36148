#pragma once

#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class Label;
class Slider;
}  // namespace platform

// The level panel of the menu: the selected plane's level, its experience against what the next
// level needs, and the progress through the current level as a percentage and a bar.
class PlaneLvlPanel : public platform::Component {
public:
    // Fills the panel for a plane with that experience (metres) and those level-formula values.
    void OpenLvlPanel(float experience, float minSpeed, float multiplier, float boost);
    // The experience needed to complete levels 1 to lvl (0 when lvl is below 1).
    static float FullExperienceToNextLvl(float minSpeed, float multiplier, int lvl, float boost);

    struct Links {
        platform::Ref<platform::Label> lvlText;
        platform::Ref<platform::Label> experienceText;
        platform::Ref<platform::Label> percentText;
        platform::Ref<platform::Slider> experienceSlider;  // 0 .. 1, shows the fraction of the level done
    };
    void SetLinks(Links links) { _links = std::move(links); }

private:
    void LogLevelTable(float minSpeed, float multiplier, float boost) const;

    Links _links;
};

}  // namespace propwash
