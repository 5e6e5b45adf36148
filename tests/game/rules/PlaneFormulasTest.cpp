/*
 * Checks the plane formulas against results worked out by hand: boost, which has separate rules
 * for jets and propellers, and the multiplier that grows with speed.
 */
#include <gtest/gtest.h>

#include "game/rules/PlaneFormulas.h"

namespace propwash {
namespace {

// Power is in kilonewtons for a jet and in horsepower for a propeller; weight is in kilograms and
// speed in km/h.
struct BoostCase {
    const char* what;
    bool isReactive;
    float power, weight, speed;
    float expected;  // worked out by hand
};

// A zero divisor, which is weight for the jet and speed for the propeller, must give 0 and not
// infinity.
TEST(PlaneFormulas, BoostOfJetsAndPropellersInTable) {
    const BoostCase cases[] = {
        {"jet: 20 kN × 1700 / 3400 kg", true, 20.0f, 3400.0f, 800.0f, 10.0f},
        {"a jet's boost ignores the speed", true, 20.0f, 3400.0f, 100.0f, 10.0f},
        {"propeller: 1000 hp × 0.7355 × 3000 / (300 km/h × 3000 kg)", false, 1000.0f, 3000.0f, 300.0f, 2.4516666f},
        {"the same propeller at twice the speed pulls half", false, 1000.0f, 3000.0f, 600.0f, 1.2258333f},
        {"a weightless jet", true, 20.0f, 0.0f, 800.0f, 0.0f},
        {"a propeller standing still", false, 1000.0f, 3000.0f, 0.0f, 0.0f},
    };
    for (const BoostCase& c : cases) {
        EXPECT_FLOAT_EQ(PlaneFormulas::Boost(c.isReactive, c.power, c.weight, c.speed), c.expected) << c.what;
    }
}

TEST(PlaneFormulas, MultiplierAddsSpeedPerHandling) {
    EXPECT_FLOAT_EQ(PlaneFormulas::Multiplier(1.5f, 600.0f, 5.0f), 2.7f);  // 1.5 + 600 / 500
    EXPECT_FLOAT_EQ(PlaneFormulas::Multiplier(1.5f, 600.0f, 0.0f), 1.5f);  // no handling adds nothing
}

}  // namespace
}  // namespace propwash
