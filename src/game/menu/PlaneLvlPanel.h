#pragma once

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

private:
    friend class MenuSceneBuilder;

    void LogLevelTable(float minSpeed, float multiplier, float boost) const;

    platform::Ref<platform::Label> _lvlText;
    platform::Ref<platform::Label> _experienceText;
    platform::Ref<platform::Label> _percentText;
    platform::Ref<platform::Slider> _experienceSlider;  // 0 .. 1, shows the fraction of the level done
};

}  // namespace propwash
