#include "game/rules/FixedDecimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace propwash {
namespace {

struct FixedCase {
    float value;
    int decimals;
    const char* text;
};

TEST(FixedDecimalTest, RoundsTheShortestDecimalFormHalfAwayFromZero) {
    const std::vector<FixedCase> cases{
        {2.475f, 2, "2.48"},     // Як-1's multiplier: binary 2.47499990..., shortest 2.475
        {1.005f, 2, "1.01"},     // binary 1.00499999...
        {456.65f, 1, "456.7"},   // binary 456.649993...
        {4.25f, 1, "4.3"},       // an exact half goes up, not to even
        {0.125f, 2, "0.13"},
        {2.465f, 2, "2.47"},
        {-2.475f, 2, "-2.48"},   // away from zero on both sides
        {-0.004f, 2, "0.00"},    // no minus sign on a zero
        {-0.0f, 1, "0.0"},
        {0.0f, 0, "0"},
        {999.995f, 2, "1000.00"},  // the carry runs through every digit
        {9.5f, 0, "10"},
        {2.5f, 0, "3"},
        {-2.5f, 0, "-3"},
        {0.45f, 0, "0"},
        {0.05f, 1, "0.1"},
        {4.2f, 1, "4.2"},
        {260.0f, 1, "260.0"},
        {1100.0f, 0, "1100"},
        {1e-7f, 2, "0.00"},
        {123456789.0f, 1, "123456790.0"},  // the float's shortest digits, no grouping
        {3.0e10f, 2, "30000000000.00"},
        {1.23456789f, 6, "1.234568"},
    };
    for (const FixedCase& c : cases) {
        EXPECT_EQ(FixedDecimal::Format(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    }
}

TEST(FixedDecimalTest, PercentShiftsTheDecimalFormBeforeRounding) {
    const std::vector<FixedCase> cases{
        {0.4567f, 1, "45.7%"},
        {0.00125f, 1, "0.1%"},
        {0.00175f, 1, "0.2%"},
        {0.02475f, 1, "2.5%"},  // 2.475 shows 2.5: the shift is exact, the rounding then goes up
        {0.75f, 1, "75.0%"},
        {1.0f, 1, "100.0%"},
        {0.0f, 1, "0.0%"},
        {0.9995f, 1, "100.0%"},
    };
    for (const FixedCase& c : cases) {
        EXPECT_EQ(FixedDecimal::Percent(c.value, c.decimals), c.text) << c.value;
    }
}

TEST(FixedDecimalTest, NumbersThatAreNotFiniteShowAsZero) {
    EXPECT_EQ(FixedDecimal::Format(std::numeric_limits<float>::quiet_NaN(), 2), "0.00");
    EXPECT_EQ(FixedDecimal::Format(std::numeric_limits<float>::infinity(), 1), "0.0");
    EXPECT_EQ(FixedDecimal::Percent(-std::numeric_limits<float>::infinity(), 1), "0.0%");
}

}  // namespace
}  // namespace propwash
