#include "game/rules/FixedDecimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/FloatChars.h"

namespace propwash {
namespace {

// The shortest decimal form as its digits and the place of the point: value = 0.digits × 10^point.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int point = 0;
};

DecimalDigits ShortestDigits(float value) {
    char text[32];
    const auto result = platform::ToChars(text, text + sizeof text, value, std::chars_format::scientific);
    const std::string_view form(text, static_cast<std::size_t>(result.ptr - text));  // "-2.475e+00"
    DecimalDigits decimal;
    std::size_t at = 0;
    if (form[at] == '-') {
        decimal.negative = true;
        ++at;
    }
    const std::size_t exponentMark = form.find('e');
    for (; at < exponentMark; ++at) {
        if (form[at] != '.') decimal.digits += form[at];
    }
    int exponent = 0;
    std::string_view exponentText = form.substr(exponentMark + 1);
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    decimal.point = exponent + 1;
    return decimal;
}

// Adds one unit in the last place of a digit string; true when it carried out of the first digit.
bool Increment(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

}  // namespace

std::string FixedDecimal::Format(float value, int decimals) { return Rounded(value, decimals, 0); }

std::string FixedDecimal::Percent(float fraction, int decimals) { return Rounded(fraction, decimals, 2) + "%"; }

std::string FixedDecimal::Rounded(float value, int decimals, int pointShift) {
    decimals = std::clamp(decimals, 0, kMaxDecimals);
    if (!std::isfinite(value)) value = 0.0f;
    DecimalDigits decimal = ShortestDigits(value);
    decimal.point += pointShift;

    // Whole and kept fractional digits as one string, padded with zeros as the point needs.
    const int leadingZeros = std::max(0, -decimal.point);
    std::string all(static_cast<std::size_t>(leadingZeros), '0');
    all += decimal.digits;
    const int pointAt = std::max(decimal.point, 0);  // digits before the point in `all`
    const auto kept = static_cast<std::size_t>(pointAt + decimals);
    if (all.size() < kept + 1) all.resize(kept + 1, '0');
    const bool roundUp = all[kept] >= '5';  // the shortest form's 5 is the tie: away from zero
    all.resize(kept);
    if (roundUp && Increment(all)) all.insert(all.begin(), '1');

    const std::size_t wholeDigits = all.size() - static_cast<std::size_t>(decimals);
    std::string whole = all.substr(0, wholeDigits);
    const std::string fraction = all.substr(wholeDigits);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.empty() ? 0 : whole.size() - 1));
    if (whole.empty()) whole = "0";
    const bool zero = all.find_first_not_of('0') == std::string::npos;
    std::string text = decimal.negative && !zero ? "-" : "";
    text += whole;
    if (decimals > 0) text += "." + fraction;
    return text;
}

}  // namespace propwash
