#pragma once

#include <charconv>
#include <system_error>
#include <type_traits>

namespace propwash::platform {

// std::to_chars and std::from_chars for floating-point numbers, written over snprintf and strtod for
// the browser build, whose C++ library (libc++ 13) has only the integer forms. Same results as the
// standard ones: the shortest text that reads back the same value, fixed or scientific, whichever
// is shorter (fixed on a tie); from_chars's grammar (no leading blanks or '+', no hexadecimal).
// Call the ToChars/FromChars functions below: they are the standard library's wherever it has them.
class FloatChars {
public:
    static std::to_chars_result Shortest(char* first, char* last, float value);
    static std::to_chars_result Shortest(char* first, char* last, double value);
    // chars_format::fixed without a precision: the shortest digits, never an exponent.
    static std::to_chars_result ShortestFixed(char* first, char* last, float value);
    static std::to_chars_result ShortestFixed(char* first, char* last, double value);
    // chars_format::scientific without a precision: the shortest digits, always with an exponent.
    static std::to_chars_result ShortestScientific(char* first, char* last, float value);
    static std::to_chars_result ShortestScientific(char* first, char* last, double value);
    // chars_format::scientific with a precision.
    static std::to_chars_result Scientific(char* first, char* last, double value, int precision);

    static std::from_chars_result Parse(const char* first, const char* last, float& value);
    static std::from_chars_result Parse(const char* first, const char* last, double& value);
};

#if defined(_LIBCPP_VERSION)
template <class Number>
std::to_chars_result ToChars(char* first, char* last, Number value) {
    if constexpr (std::is_floating_point_v<Number>) {
        return FloatChars::Shortest(first, last, value);
    } else {
        return std::to_chars(first, last, value);
    }
}
template <class Float>
std::to_chars_result ToChars(char* first, char* last, Float value, std::chars_format format) {
    if (format == std::chars_format::fixed) return FloatChars::ShortestFixed(first, last, value);
    if (format == std::chars_format::scientific) return FloatChars::ShortestScientific(first, last, value);
    return FloatChars::Shortest(first, last, value);
}
// Only chars_format::scientific is ever asked for with a precision.
template <class Float>
std::to_chars_result ToChars(char* first, char* last, Float value, std::chars_format, int precision) {
    return FloatChars::Scientific(first, last, static_cast<double>(value), precision);
}
template <class Number>
std::from_chars_result FromChars(const char* first, const char* last, Number& value) {
    if constexpr (std::is_floating_point_v<Number>) {
        return FloatChars::Parse(first, last, value);
    } else {
        return std::from_chars(first, last, value);
    }
}
#else
template <class Float>
std::to_chars_result ToChars(char* first, char* last, Float value) {
    return std::to_chars(first, last, value);
}
template <class Float>
std::to_chars_result ToChars(char* first, char* last, Float value, std::chars_format format) {
    return std::to_chars(first, last, value, format);
}
template <class Float>
std::to_chars_result ToChars(char* first, char* last, Float value, std::chars_format format, int precision) {
    return std::to_chars(first, last, value, format, precision);
}
template <class Float>
std::from_chars_result FromChars(const char* first, const char* last, Float& value) {
    return std::from_chars(first, last, value);
}
#endif

}  // namespace propwash::platform
