#pragma once

#include <string>

namespace propwash {

// The fixed-decimal number formats of the screens ("0", "0.0", "0.00" and "0.0%"): the float's
// shortest decimal form (the digits that read back as the same float) rounded to `decimals` places,
// halves away from zero, so 2.475f shows as 2.48 although its binary value lies a little below.
// Point as separator, no grouping; a value that rounds to zero shows without a minus sign, and one
// that is not finite shows as 0.
class FixedDecimal {
public:
    static constexpr int kMaxDecimals = 6;

    static std::string Format(float value, int decimals);
    // The percent format: the decimal form times 100 (a shift of its point, exact), then rounded,
    // then "%" ("0.0%": 0.4567 shows 45.7%).
    static std::string Percent(float fraction, int decimals);

private:
    static std::string Rounded(float value, int decimals, int pointShift);
};

}  // namespace propwash
