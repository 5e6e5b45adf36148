/*
 * Does exact base-ten arithmetic on an integer mantissa and a count of fractional digits. Parse
 * builds the pair from text, the rounding and dividing methods return new values, and ToString
 * writes the digits back out. Both rounding paths go through one helper, so ties behave alike, and
 * comparison works on values of different scales without changing either.
 */
#include "base/Decimal.h"

#include <algorithm>

namespace propwash {
namespace {

Int128 PowerOfTen(int exponent) {
    Int128 value = 1;
    for (int i = 0; i < exponent; ++i) value *= 10;
    return value;
}

// Divides by 10^digits, rounding the remainder half to even.
Int128 DivideRoundHalfEven(Int128 value, int digits) {
    if (digits <= 0) return value;
    const Int128 divisor = PowerOfTen(digits);
    Int128 quotient = value / divisor;  // truncates toward zero
    const Int128 remainder = value % divisor;
    const Int128 twiceRemainder = (remainder < 0 ? -remainder : remainder) * 2;
    // Doubling the remainder tests for a half without fractions. 25 over 10 leaves 5, a tie, and
    // the even quotient 2 stays; 35 over 10 also ties, but 3 is odd and becomes 4.
    const bool roundAway = twiceRemainder > divisor || (twiceRemainder == divisor && quotient % 2 != 0);
    // The sign comes from value because the quotient may already be zero: -7 over 10 truncates to
    // 0 and must step to -1.
    if (roundAway) quotient += (value < 0 ? -1 : 1);
    return quotient;
}

}  // namespace

Decimal Decimal::FromInt64(std::int64_t value) { return Decimal(static_cast<Int128>(value), 0); }

std::optional<Decimal> Decimal::Parse(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Int128 mantissa = 0;
    int scale = 0;
    int significantDigits = 0;
    int digits = 0;
    bool seenPoint = false;
    for (const char c : text) {
        if (c == '.') {
            if (seenPoint) return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        ++digits;
        // Leading zeros don't use up the digit limit, though zeros after the point still count
        // towards the scale.
        if (mantissa != 0 || c != '0') ++significantDigits;
        if (significantDigits > MaxDigits) return std::nullopt;
        if (seenPoint) {
            if (scale == MaxScale) return std::nullopt;
            ++scale;
        }
        mantissa = mantissa * 10 + (c - '0');
    }
    // Refuses empty text, a lone sign and a lone point; "5." passes with scale 0.
    if (digits == 0) return std::nullopt;
    return Decimal(negative ? -mantissa : mantissa, scale);
}

Decimal Decimal::RoundHalfEven() const { return Decimal(DivideRoundHalfEven(_mantissa, _scale), 0); }

Decimal Decimal::DividedByPowerOfTen(int digits) const {
    if (digits <= 0) return *this;
    const int room = MaxScale - _scale;
    if (digits <= room) return Decimal(_mantissa, _scale + digits);
    return Decimal(DivideRoundHalfEven(_mantissa, digits - room), MaxScale);
}

std::string Decimal::ToString() const {
    Int128 magnitude = _mantissa < 0 ? -_mantissa : _mantissa;
    std::string digits;
    // Runs at least once, so zero still yields a digit. Digits come out lowest first, and the
    // zeros padded on next become leading ones: mantissa 5 at scale 3 goes "5", "5000", "0005",
    // "0.005".
    do {
        digits.push_back(static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    while (static_cast<int>(digits.size()) <= _scale) digits.push_back('0');
    std::reverse(digits.begin(), digits.end());
    if (_scale > 0) digits.insert(digits.end() - _scale, '.');
    if (_mantissa < 0) digits.insert(digits.begin(), '-');
    return digits;
}

std::strong_ordering Decimal::operator<=>(const Decimal& other) const {
    // Compare whole parts first, then the fractions at a common scale, so that no product overflows.
    const Int128 ownUnit = PowerOfTen(_scale);
    const Int128 otherUnit = PowerOfTen(other._scale);
    const Int128 ownWhole = _mantissa / ownUnit;
    const Int128 otherWhole = other._mantissa / otherUnit;
    if (ownWhole != otherWhole) return ownWhole < otherWhole ? std::strong_ordering::less : std::strong_ordering::greater;
    const int commonScale = std::max(_scale, other._scale);
    // The remainder keeps the mantissa's sign, so -1.5 against -1.25 compares -50 with -25 and
    // comes out less.
    const Int128 ownFraction = (_mantissa % ownUnit) * PowerOfTen(commonScale - _scale);
    const Int128 otherFraction = (other._mantissa % otherUnit) * PowerOfTen(commonScale - other._scale);
    if (ownFraction == otherFraction) return std::strong_ordering::equal;
    return ownFraction < otherFraction ? std::strong_ordering::less : std::strong_ordering::greater;
}

}  // namespace propwash
