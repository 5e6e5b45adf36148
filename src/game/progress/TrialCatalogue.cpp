/*
 * Draws the kind and the target of a trial. DrawTarget takes the kind's row, scales its range by a
 * basis worked out from the plane and, where the row asks for it, by the days of the month, then
 * draws and perhaps halves. The result is a whole number, or 0 when there is no usable target.
 */
#include "game/progress/TrialCatalogue.h"

#include <cmath>

#include "engine/Random.h"

namespace propwash {
namespace {

float BasisValue(TrialCatalogue::Basis basis, const TrialCatalogue::PlaneValues& plane) {
    switch (basis) {
        case TrialCatalogue::Basis::Distance: return TrialCatalogue::BaseDistance(plane);
        case TrialCatalogue::Basis::Score: return TrialCatalogue::BaseScore(plane);
        case TrialCatalogue::Basis::Coins: return TrialCatalogue::BaseCoins(plane);
        case TrialCatalogue::Basis::One: break;
    }
    return 1.0f;
}

}  // namespace

// Dividing by 3.6 turns km/h into m/s: 360 km/h gives 100 × 420 = 42000.
float TrialCatalogue::BaseDistance(const PlaneValues& plane) { return plane.startSpeed / 3.6f * 420.0f; }

float TrialCatalogue::BaseScore(const PlaneValues& plane) {
    const float handling = plane.controllAbility * 100.0f;
    // Negated so that NaN is caught along with zero and negative handling.
    if (!(handling > 0.0f)) return 0.0f;
    return plane.startSpeed / 3.6f * 420.0f * plane.maxSpeed / handling;
}

float TrialCatalogue::BaseCoins(const PlaneValues& plane) { return BaseScore(plane) / 50.0f; }

float TrialCatalogue::DrawTarget(int kind, bool isDayTrial, const PlaneValues& plane, int daysInMonth) {
    const std::array<Draw, kKinds>& table = isDayTrial ? kDayTable : kGeneralTable;
    // The kind is also the row index, so the tables must stay in kind order.
    if (kind < 0 || kind >= kKinds) return 0.0f;
    const Draw& draw = table[static_cast<std::size_t>(kind)];
    float scale = BasisValue(draw.basis, plane);
    if (draw.perDayOfMonth) scale *= static_cast<float>(daysInMonth);
    const float low = draw.low * scale;
    const float high = draw.high * scale;
    float target = 0.0f;
    if (draw.wholeNumbers) {
        // Day kind 3 asks for Range(360, 481), so 480 can be drawn.
        target = static_cast<float>(platform::Random::Range(static_cast<int>(low), static_cast<int>(high) + 1));
    } else {
        target = std::trunc(platform::Random::Range(low, high));
    }
    // Halving a whole non-negative number is exact; the floor drops the half of an odd one.
    if (draw.halved) target = std::floor(target / 2.0f);
    return std::isfinite(target) && target > 0.0f ? target : 0.0f;
}

int TrialCatalogue::RandomKind() { return platform::Random::Range(0, kKinds); }

}  // namespace propwash
