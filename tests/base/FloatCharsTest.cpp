// The browser build formats and reads floats through FloatChars; on this machine the standard
// library's own functions are there to hold it against, value for value.
#include "base/FloatChars.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace propwash::platform {
namespace {

// The reference text. `format` counts only when `withFormat` is set, because to_chars without a
// format picks the shorter of fixed and scientific notation, which is not the same as asking for
// general.
template <class Float>
std::string Standard(Float value, std::chars_format format = std::chars_format::general, bool withFormat = false) {
    char text[512];
    auto result = withFormat ? std::to_chars(text, text + sizeof text, value, format) : std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminating zero, so the returned pointer is the only mark of where the
    // text ends.
    return std::string(text, result.ptr);
}

template <class Float>
std::string Ours(Float value, bool fixed = false) {
    char text[512];
    auto result = fixed ? FloatChars::ShortestFixed(text, text + sizeof text, value)
                        : FloatChars::Shortest(text, text + sizeof text, value);
    EXPECT_EQ(result.ec, std::errc());
    return std::string(text, result.ptr);
}

std::vector<float> SampleFloats() {
    // Hand-picked edges: both zeros, values around the switch between fixed and scientific
    // notation, the smallest normal and denormal numbers, the largest float, 2^24 = 16777216,
    // where floats stop holding every integer, and both infinities.
    std::vector<float> values{0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 4.2f, 1100.0f, 1e7f, 1.5e7f, 123456789.0f, 1e-4f, 1e-5f,
                              0.3f, 2.5f, 1e20f, 3.4028235e38f, std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::denorm_min(), 16777216.0f, 0.01f, 1234.5678f, 9.999999e-5f,
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    // The fixed seed gives the same bit patterns on each run, so a failure can be repeated.
    std::mt19937 random(20261225);
    for (int i = 0; i < 20000; ++i) {
        // Random bits rather than random values spread the samples evenly over the exponents, so
        // tiny and huge numbers come up as often as ordinary ones. NaNs and infinities are
        // dropped.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (std::isfinite(value)) values.push_back(value);
    }
    // Game-sized numbers: coins, distances, speeds.
    std::uniform_real_distribution<float> everyday(-100000.0f, 100000.0f);
    for (int i = 0; i < 20000; ++i) values.push_back(everyday(random));
    return values;
}

TEST(FloatCharsTest, ShortestFloatTextIsTheStandardOne) {
    // The message prints the bits, since a wrong decimal text would not identify the float
    // exactly.
    for (float value : SampleFloats()) ASSERT_EQ(Ours(value), Standard(value)) << std::bit_cast<std::uint32_t>(value);
}

TEST(FloatCharsTest, ShortestFixedFloatTextIsTheStandardOne) {
    for (float value : SampleFloats()) ASSERT_EQ(Ours(value, true), Standard(value, std::chars_format::fixed, true)) << value;
}

TEST(FloatCharsTest, ShortestScientificTextIsTheStandardOne) {
    for (float value : SampleFloats()) {
        char text[64];
        auto result = FloatChars::ShortestScientific(text, text + sizeof text, value);
        ASSERT_EQ(std::string(text, result.ptr), Standard(value, std::chars_format::scientific, true)) << value;
    }
    for (double value : {0.0, -0.0, 0.1, 1e300, 123456.789, 5e-324}) {
        char text[64];
        auto result = FloatChars::ShortestScientific(text, text + sizeof text, value);
        ASSERT_EQ(std::string(text, result.ptr), Standard(value, std::chars_format::scientific, true)) << value;
    }
}

TEST(FloatCharsTest, ShortestDoubleTextIsTheStandardOne) {
    std::mt19937_64 random(7);
    std::vector<double> values{0.1, 1.0 / 3.0, 1e22, 1e23, 5e-324, 1.7976931348623157e308, 100.0, 0.000123};
    for (int i = 0; i < 20000; ++i) {
        const double value = std::bit_cast<double>(static_cast<std::uint64_t>(random()));
        if (std::isfinite(value)) values.push_back(value);
    }
    for (double value : values) ASSERT_EQ(Ours(value), Standard(value)) << value;
}

TEST(FloatCharsTest, ScientificWithPrecisionIsTheStandardOne) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> wide(-1e12, 1e12);
    for (int i = 0; i < 5000; ++i) {
        // Odd passes use a full double. Even passes divide as float and then widen, which gives
        // doubles with at most 24 significant bits, the kind that comes from float data.
        const double value = i % 2 ? wide(random) : static_cast<double>(static_cast<float>(wide(random)) / 1000.0f);
        // Precision 0 leaves no decimal point, and 14 asks for more digits than a float can carry,
        // so digits beyond its accuracy must match too.
        for (int precision : {0, 6, 14}) {
            char expected[128];
            char actual[128];
            auto want = std::to_chars(expected, expected + sizeof expected, value, std::chars_format::scientific, precision);
            auto got = FloatChars::Scientific(actual, actual + sizeof actual, value, precision);
            ASSERT_EQ(std::string(actual, got.ptr), std::string(expected, want.ptr)) << value << " " << precision;
        }
    }
}

// Compares the error code, the amount of text consumed and, on success, the value. Offsets are
// compared so that a partial read is checked as well: "1.5x" must stop after three characters.
template <class Float>
void ExpectParsesAsStandard(const std::string& text) {
    Float expected = 42;
    Float actual = 42;
    const char* first = text.data();
    const char* last = first + text.size();
    auto want = std::from_chars(first, last, expected);
    auto got = FloatChars::Parse(first, last, actual);
    EXPECT_EQ(got.ec, want.ec) << text;
    EXPECT_EQ(got.ptr - first, want.ptr - first) << text;
    if (want.ec == std::errc()) {
        // NaN is not equal to itself, so two NaNs are accepted as a match separately.
        EXPECT_TRUE(actual == expected || (std::isnan(actual) && std::isnan(expected))) << text;
    }
}

TEST(FloatCharsTest, ParsingFollowsTheStandardGrammar) {
    // The list includes what from_chars refuses although strtod takes it, such as a leading blank
    // or plus sign. "0x1p3" reads as 0 and stops at the x, and "1e+" reads as 1 because the
    // exponent is incomplete. 1e39 overflows a float but fits a double, so both types are tried.
    for (const char* text : {"1", "-2.5", "4.2", ".5", "5.", "1e5", "1E-3", "  1", "+1", "", "-", "abc", "1.5x", "0x1p3",
                             "-0x10", "inf", "-Infinity", "nan", "NaN(1)", "1e", "1e+", "3.4028235e38", "1e39", "1e-50",
                             "0.000000000000000000000000000000000000000000001", "123456789012345678901234567890",
                             "0.016666666666666666", "60", "1e400", "-1e400"}) {
        ExpectParsesAsStandard<float>(text);
        ExpectParsesAsStandard<double>(text);
    }
}

TEST(FloatCharsTest, EveryShortestTextReadsBackItsValue) {
    for (float value : SampleFloats()) {
        const std::string text = Ours(value);
        float back = 0;
        FloatChars::Parse(text.data(), text.data() + text.size(), back);
        // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << text;
    }
}

}  // namespace
}  // namespace propwash::platform
