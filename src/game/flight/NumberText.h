#pragma once

#include <string>

namespace propwash {

// Number texts of the flight's labels, point as decimal separator, never "nan" or "inf" (a value
// that is not finite shows as 0).
class NumberText {
public:
    // Exactly `decimals` (0 to 6) fractional digits of the shortest decimal form, halves away from
    // zero (FixedDecimal: 456.65 gives 456.7 with "0.0", 2.475 gives 2.48 with "0.00").
    static std::string Fixed(float value, int decimals);
    // The plain float-to-text form: the shortest text that reads back as the same float, without an
    // exponent below ten million ("437", "4.2", "0.95").
    static std::string Plain(float value);
};

}  // namespace propwash
