/*
 * Converts floating-point values to text and back with the C library's formatting and parsing
 * calls. For shortest output, special values are spelled out first; any other value is reduced to
 * its digits and the place of its point, then laid out in fixed or scientific form and copied to
 * the caller's range. Parsing goes the other way: the start of the text is checked against the
 * narrower from_chars grammar before strtof or strtod sees it, and the end they report is mapped
 * back onto the caller's range. The float and double overloads share templates.
 */
#include "base/FloatChars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace propwash::platform {
namespace {

// A finite, non-zero value as its shortest round-trip decimal digits: value = 0.digits × 10^(point).
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;  // where the decimal point goes, counted from the first digit
};

// Parses at the type's own precision. Read as a double, "1e-01" would not equal 0.1f, and the
// search for the shortest digits would run on to needlessly long text.
template <class Float>
Float ReadBack(const char* text) {
    if constexpr (sizeof(Float) == sizeof(float)) {
        return std::strtof(text, nullptr);
    } else {
        return std::strtod(text, nullptr);
    }
}

// printf's %.*e rounds correctly, so the first precision whose text reads back the value gives the
// shortest digits, and the nearest ones of that length.
template <class Float>
Decimal ShortestDecimal(Float value) {
    // Precision counts digits after the first, so these limits mean 9 and 17 significant digits,
    // enough for any float or double to read back exactly.
    constexpr int kMaxPrecision = sizeof(Float) == sizeof(float) ? 8 : 16;
    char text[48];
    int precision = 0;
    for (; precision < kMaxPrecision; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
        if (ReadBack<Float>(text) == value) break;
    }
    // The loop ended with one digit fewer in the buffer, and that text did not read back, so it is
    // written again at the full length.
    if (precision == kMaxPrecision) std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(value));
    Decimal decimal;
    const char* at = text;
    if (*at == '-') {
        decimal.negative = true;
        ++at;
    }
    for (; *at != 'e'; ++at)
        if (*at != '.') decimal.digits.push_back(*at);
    // The exponent assumes a point after the first digit, while this field counts from before it.
    // 150 prints as "1.5e+02", giving digits "15" and point 3.
    decimal.point = std::atoi(at + 1) + 1;
    while (decimal.digits.size() > 1 && decimal.digits.back() == '0') decimal.digits.pop_back();
    return decimal;
}

// An integer too long for the shortest digits: every text of that length reads back, and the
// standard picks the one nearest the value, which is the value itself.
std::string ExactInteger(double value) {
    // The largest double has 309 digits before the point, so sign and terminator fit too.
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

std::string FixedText(const Decimal& decimal, double value) {
    std::string text = decimal.negative ? "-" : "";
    const int count = static_cast<int>(decimal.digits.size());
    // Padding with zeros would give the wrong digits here: 2^60 has the shortest digits
    // 1152921504606847 and point 19, but must print as 1152921504606846976.
    if (decimal.point > count) return ExactInteger(value);
    if (decimal.point <= 0) {
        text += "0.";
        // A point at or before the first digit needs filler zeros: 0.00125 has digits "125" and
        // point -2, so two zeros follow "0.".
        text.append(static_cast<std::size_t>(-decimal.point), '0');
        text += decimal.digits;
    } else if (decimal.point == count) {
        text += decimal.digits;
    } else {
        text.append(decimal.digits, 0, static_cast<std::size_t>(decimal.point));
        text += '.';
        text.append(decimal.digits, static_cast<std::size_t>(decimal.point), std::string::npos);
    }
    return text;
}

std::string ScientificText(const Decimal& decimal) {
    std::string text = decimal.negative ? "-" : "";
    text += decimal.digits[0];
    if (decimal.digits.size() > 1) {
        text += '.';
        text.append(decimal.digits, 1, std::string::npos);
    }
    const int exponent = decimal.point - 1;
    char tail[16];
    // The exponent always has a sign and at least two digits, as in "1e+05", and grows to three
    // when needed.
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + tail;
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
    // The size is checked before copying, so a range that is too short is left untouched. No
    // terminator is written on success; the returned pointer marks the end.
    if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

// Zeros, infinities and NaN as the standard forms spell them; empty for every other value.
template <class Float>
std::string SpecialText(Float value) {
    // signbit also sees the sign of negative zero and of a NaN, which a comparison with zero would
    // miss.
    const char* sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return std::string(sign) + "nan";
    if (std::isinf(value)) return std::string(sign) + "inf";
    if (value == 0) return std::string(sign) + "0";
    return {};
}

template <class Float>
std::to_chars_result ShortestOf(char* first, char* last, Float value) {
    if (std::string special = SpecialText(value); !special.empty()) return Put(first, last, special);
    const Decimal decimal = ShortestDecimal(value);
    std::string fixed = FixedText(decimal, static_cast<double>(value));
    std::string scientific = ScientificText(decimal);
    // Strictly shorter, so a tie stays fixed: 10000 and "1e+04" both take five characters and give
    // "10000", while 100000 gives "1e+05".
    return Put(first, last, scientific.size() < fixed.size() ? scientific : fixed);
}

template <class Float>
std::to_chars_result ShortestFixedOf(char* first, char* last, Float value) {
    if (std::string special = SpecialText(value); !special.empty()) return Put(first, last, special);
    return Put(first, last, FixedText(ShortestDecimal(value), static_cast<double>(value)));
}

template <class Float>
std::to_chars_result ShortestScientificOf(char* first, char* last, Float value) {
    if (std::isnan(value) || std::isinf(value)) return Put(first, last, SpecialText(value));
    // Zero has no digits to search for, and the plain "0" used elsewhere lacks the exponent this
    // form requires.
    if (value == 0) return Put(first, last, std::signbit(value) ? "-0e+00" : "0e+00");
    return Put(first, last, ScientificText(ShortestDecimal(value)));
}

// The word must be given in lower case, since only the input's letters are folded. The end is
// tested before each read because the range need not be terminated.
bool StartsWithNoCase(const char* first, const char* last, const char* word) {
    for (; *word != '\0'; ++word, ++first)
        if (first == last || (*first | 0x20) != *word) return false;
    return true;
}

template <class Float>
std::from_chars_result ParseOf(const char* first, const char* last, Float& value) {
    const char* at = first;
    if (at != last && *at == '-') ++at;
    // strtod would skip leading blanks and take a '+', so the first character after an optional
    // minus is checked here.
    const bool numeric = at != last && ((*at >= '0' && *at <= '9') || *at == '.');
    const bool named = StartsWithNoCase(at, last, "inf") || StartsWithNoCase(at, last, "nan");
    if (!numeric && !named) return {first, std::errc::invalid_argument};
    // strtod would read "0x1p3" as hexadecimal; from_chars's general format stops after the 0.
    std::string text(first, last);
    // Cuts the copy just after the zero, keeping a minus if there is one: "-0x1p3" becomes "-0"
    // and the returned pointer stops at the 'x'.
    if (numeric && last - at >= 2 && at[0] == '0' && (at[1] | 0x20) == 'x') text.resize(static_cast<std::size_t>(at - first) + 1);
    char* end = nullptr;
    // The C functions set errno on a range error but do not clear it on success, so an old ERANGE
    // would look like a new one.
    errno = 0;
    const Float parsed = sizeof(Float) == sizeof(float) ? static_cast<Float>(std::strtof(text.c_str(), &end))
                                                        : static_cast<Float>(std::strtod(text.c_str(), &end));
    // Catches text that passed the first-character check but holds no number, such as a lone ".".
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    // ERANGE may also be reported for a tiny subnormal result, which is still usable. Only
    // overflow to infinity or underflow to zero is refused, and value then keeps its old contents.
    if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {stop, std::errc::result_out_of_range};
    value = parsed;
    return {stop, std::errc()};
}

}  // namespace

std::to_chars_result FloatChars::Shortest(char* first, char* last, float value) { return ShortestOf(first, last, value); }
std::to_chars_result FloatChars::Shortest(char* first, char* last, double value) { return ShortestOf(first, last, value); }

std::to_chars_result FloatChars::ShortestFixed(char* first, char* last, float value) {
    return ShortestFixedOf(first, last, value);
}
std::to_chars_result FloatChars::ShortestFixed(char* first, char* last, double value) {
    return ShortestFixedOf(first, last, value);
}

std::to_chars_result FloatChars::ShortestScientific(char* first, char* last, float value) {
    return ShortestScientificOf(first, last, value);
}
std::to_chars_result FloatChars::ShortestScientific(char* first, char* last, double value) {
    return ShortestScientificOf(first, last, value);
}

std::to_chars_result FloatChars::Scientific(char* first, char* last, double value, int precision) {
    // Zero goes on to snprintf because it must show the requested digits: with precision 2 it
    // reads "0.00e+00".
    if (std::string special = SpecialText(value); !special.empty() && !(value == 0)) return Put(first, last, special);
    char text[400];
    const int length = std::snprintf(text, sizeof text, "%.*e", precision, value);
    // snprintf returns the length it needed, so a result that reaches the buffer size was cut
    // short and is reported as too large.
    if (length < 0 || length >= static_cast<int>(sizeof text)) return {last, std::errc::value_too_large};
    return Put(first, last, std::string(text, static_cast<std::size_t>(length)));
}

std::from_chars_result FloatChars::Parse(const char* first, const char* last, float& value) {
    return ParseOf(first, last, value);
}
std::from_chars_result FloatChars::Parse(const char* first, const char* last, double& value) {
    return ParseOf(first, last, value);
}

}  // namespace propwash::platform
