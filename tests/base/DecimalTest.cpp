/*
 * Checks a decimal number that keeps its digits and its count of decimals as written. Texts are
 * parsed, then rounded, divided by a power of ten or compared, and the results are mostly checked
 * as text, which also shows the trailing zeros that a comparison by value would miss.
 */
#include "base/Decimal.h"

#include <gtest/gtest.h>

namespace propwash {
namespace {

// Only for texts that are known to parse, since the optional is dereferenced without a check.
Decimal D(const char* text) { return *Decimal::Parse(text); }

TEST(DecimalTest, ParseKeepsEveryDigit) {
    EXPECT_EQ(D("-1234.5678").ToString(), "-1234.5678");
    EXPECT_EQ(D("+12").ToString(), "12");
    EXPECT_EQ(D(".5").ToString(), "0.5");
    EXPECT_EQ(D("0.10").ToString(), "0.10");
    // 38 digits are the most that parse; the last entry of the refused list below has 39.
    EXPECT_EQ(D("12345678901234567890123456789012345678").ToString(), "12345678901234567890123456789012345678");
    for (const char* bad : {"", "-", ".", "1.2.3", "1e5", "12a", "123456789012345678901234567890123456789"}) {
        EXPECT_FALSE(Decimal::Parse(bad)) << bad;
    }
}

TEST(DecimalTest, RoundHalfEven) {
    // Only an exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4, but 2.5000001 is
    // past the half and gives 3.
    const std::vector<std::pair<const char*, const char*>> cases{
        {"2.5", "2"}, {"3.5", "4"}, {"-2.5", "-2"}, {"-3.5", "-4"}, {"2.5000001", "3"},
        {"0.4", "0"}, {"-0.6", "-1"}, {"7", "7"}, {"999.5", "1000"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(D(text).RoundHalfEven().ToString(), expected) << text;
}

TEST(DecimalTest, DivisionByPowersOfTenIsExact) {
    EXPECT_EQ(D("1234").DividedByPowerOfTen(3).ToString(), "1.234");
    EXPECT_EQ(D("-5").DividedByPowerOfTen(4).ToString(), "-0.0005");
    EXPECT_EQ(D("1").DividedByPowerOfTen(40).ToString(), "0.00000000000000000000000000000000000000");
}

TEST(DecimalTest, ComparesAcrossScales) {
    EXPECT_EQ(D("1000"), D("1000.000"));
    EXPECT_LT(D("999.999"), D("1000"));
    EXPECT_GT(D("1000.001"), D("1000"));
    // The scales must be brought together before comparing: as bare digits -10005 is above
    // -100025, but at two decimals -100050 is below -100025.
    EXPECT_LT(D("-1000.5"), D("-1000.25"));
    EXPECT_GT(D("0.0001"), D("-0.0001"));
}

}  // namespace
}  // namespace propwash
