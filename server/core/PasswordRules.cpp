/*
 * Checks a password in stages: valid UTF-8 first, then length, and for a new one the characters
 * themselves. CheckNew builds on CouldBeStored, so whatever it accepts also passes the login
 * check.
 */
#include "server/core/PasswordRules.h"

#include <algorithm>

#include "server/core/Utf8.h"

namespace propwash::server {
namespace {

constexpr std::size_t kMinPasswordChars = 6;
constexpr std::size_t kMaxPasswordChars = 100;

// C0, DEL and C1: tabs and line breaks included.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Unicode's White_Space outside the controls, and the zero-width characters that look like nothing.
bool IsBlank(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200D) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

bool PasswordRules::CouldBeStored(std::string_view password) {
    if (!Utf8::IsValid(password)) return false;
    // Counted in code points, not bytes: six Cyrillic letters take 12 bytes and just meet the
    // minimum of 6.
    const std::size_t chars = Utf8::CountCodePoints(password);
    return chars >= kMinPasswordChars && chars <= kMaxPasswordChars;
}

std::optional<ServiceError> PasswordRules::CheckNew(std::string_view password) {
    if (!CouldBeStored(password)) return ServiceError::InvalidPassword();
    const std::u32string codePoints = Utf8::Decode(password);
    // One control character is enough to refuse, while blanks refuse only when nothing else is
    // there: "a b c d" passes, six spaces do not. The length check has already turned away an
    // empty password, for which all_of would be true.
    if (std::any_of(codePoints.begin(), codePoints.end(), IsControl) ||
        std::all_of(codePoints.begin(), codePoints.end(), IsBlank)) {
        return ServiceError::InvalidPasswordCharacters();
    }
    return std::nullopt;
}

}  // namespace propwash::server
