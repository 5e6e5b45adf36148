#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace propwash {

__extension__ typedef __int128 Int128;

// An exact decimal number: a signed 128-bit integer mantissa scaled by a power of ten
// (value = mantissa / 10^scale, scale 0 to 38). Up to 38 significant digits; enough for money shown
// in decimal arithmetic without binary rounding. Only what the number display needs is here.
class Decimal {
public:
    static constexpr int MaxScale = 38;
    static constexpr int MaxDigits = 38;

    Decimal() = default;
    static Decimal FromInt64(std::int64_t value);
    // "-1234.5678", "+12", ".5"; at most MaxDigits digits, no exponent. Anything else gives nullopt.
    static std::optional<Decimal> Parse(std::string_view text);

    bool IsZero() const { return _mantissa == 0; }
    bool IsNegative() const { return _mantissa < 0; }
    Int128 Mantissa() const { return _mantissa; }
    int Scale() const { return _scale; }

    // The nearest integer, a half going to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    Decimal RoundHalfEven() const;
    // Exact division by 10^digits (the scale grows); past MaxScale the dropped digits round half to even.
    Decimal DividedByPowerOfTen(int digits) const;

    // Exact digits, no trailing fractional zeros beyond the scale: "-1.250" for mantissa -1250, scale 3.
    std::string ToString() const;

    std::strong_ordering operator<=>(const Decimal& other) const;
    bool operator==(const Decimal& other) const { return (*this <=> other) == std::strong_ordering::equal; }

private:
    Decimal(Int128 mantissa, int scale) : _mantissa(mantissa), _scale(scale) {}

    Int128 _mantissa = 0;
    int _scale = 0;
};

}  // namespace propwash
