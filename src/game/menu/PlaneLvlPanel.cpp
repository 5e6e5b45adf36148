/*
 * Turns a plane's total experience into a level, a percentage and a slider position. Level limits
 * are running sums of the per-level steps, so the progress shown is what lies above the previous
 * limit, divided by the current step. Each opening also writes the table of limits to the debug
 * log.
 */
#include "game/menu/PlaneLvlPanel.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "game/rules/FixedDecimal.h"
#include "shared/Log.h"
#include "game/rules/FormatNumsHelper.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace propwash {
namespace {

// The "0.0%" number format: the fraction times 100 with one decimal, then the percent sign.
std::string Percent(float fraction) { return FixedDecimal::Percent(fraction, 1); }

}  // namespace

void PlaneLvlPanel::OpenLvlPanel(float experience, float minSpeed, float multiplier, float boost) {
    const int lvl = FormatNumsHelper::CheckLvl(experience, minSpeed, multiplier, boost);
    const float full = FullExperienceToNextLvl(minSpeed, multiplier, lvl, boost);
    if (_links.lvlText) _links.lvlText->text = std::to_string(lvl) + " уровень";
    // The top level has no further step to measure against, so the bar is simply full.
    if (lvl == FormatNumsHelper::MaxLevel) {
        if (_links.percentText) _links.percentText->text = "max";
        if (_links.experienceText) _links.experienceText->text = FormatNumsHelper::FormatNum(experience) + " exp";
        if (_links.experienceSlider) _links.experienceSlider->SetValue(1.0f);
    } else {
        // At level 1 the sum has no terms and gives 0, so progress counts from zero.
        const float before = FullExperienceToNextLvl(minSpeed, multiplier, lvl - 1, boost);
        const float step = FormatNumsHelper::ExperienceToNextLvl(minSpeed, multiplier, lvl, boost);
        // With steps of 100 and 150 for levels 1 and 2, a level 2 plane with 160 experience gives
        // (160 - 100) / 150 = 0.4, shown as 40.0%. The text beside it uses totals instead: 160
        // against 250.
        float fraction = (experience - before) / step;
        if (!std::isfinite(fraction)) fraction = 0.0f;  // a plane with no level base, or no experience read
        if (_links.percentText) _links.percentText->text = Percent(fraction);
        if (_links.experienceText) {
            _links.experienceText->text =
                FormatNumsHelper::FormatNum(experience) + " /" + FormatNumsHelper::FormatNum(full) + " exp";
        }
        if (_links.experienceSlider) _links.experienceSlider->SetValue(fraction);
    }
    LogLevelTable(minSpeed, multiplier, boost);
}

float PlaneLvlPanel::FullExperienceToNextLvl(float minSpeed, float multiplier, int lvl, float boost) {
    float total = 0.0f;
    // Both ends are included, so passing lvl gives the total that ends that level and lvl - 1 the
    // total that starts it.
    for (int k = 1; k <= lvl; ++k) total += FormatNumsHelper::ExperienceToNextLvl(minSpeed, multiplier, k, boost);
    return total;
}

void PlaneLvlPanel::LogLevelTable(float minSpeed, float multiplier, float boost) const {
    // Starts at 2 because level 1 needs no experience; the row for level 3 sums steps 1 and 2.
    for (int i = 2; i <= FormatNumsHelper::MaxLevel; ++i) {
        Log::Debug(std::to_string(i) + " lvl - " +
                            FormatNumsHelper::FormatNum(FullExperienceToNextLvl(minSpeed, multiplier, i - 1, boost)) +
                            " м");
    }
}

}  // namespace propwash
