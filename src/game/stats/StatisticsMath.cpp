/*
 * Divides first and tests the quotient, so 0 / 0 and 5 / 0 both give 0.
 */
#include "game/stats/StatisticsMath.h"

#include <cmath>

namespace propwash {

float StatisticsMath::Ratio(float numerator, float denominator) {
    const float ratio = numerator / denominator;
    return std::isfinite(ratio) ? ratio : 0.0f;
}

}  // namespace propwash
