#pragma once

#include <type_traits>

namespace propwash::platform {

// std::bit_cast, which the browser build's C++ library (libc++ 13) does not have: the same
// compiler built-in that the standard one is made of.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From), "BitCast between types of different sizes");
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}

}  // namespace propwash::platform
