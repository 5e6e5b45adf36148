#pragma once

#include <string>

namespace propwash {

// Number texts of the flight's labels, point as decimal separator, never "nan" or "inf" (a value
// that is not finite shows as 0).
class NumberText {
public:
    // Exactly `decimals` (0 to 6) fractional digits, rounded to nearest with halves away from zero
    // ("0.0" gives 456.7, "0.00" gives 2.45). A value that rounds to zero shows without a minus sign.
    static std::string Fixed(float value, int decimals);
    // The plain float-to-text form: the shortest text that reads back as the same float, without an
    // exponent below ten million ("437", "4.2", "0.95").
    static std::string Plain(float value);
};

}  // namespace propwash
