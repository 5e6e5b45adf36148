#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace propwash::server {

// An e-mail address that passed the syntax check, kept in its compared form: surrounding blanks
// removed and ASCII letters lower-cased, so "Pilot@Mail.RU " and "pilot@mail.ru" are one account.
// Accepts dot-atom local parts and host names (UTF-8 allowed in both); no quoted local parts, no IP
// literals.
class EmailAddress {
public:
    static std::optional<EmailAddress> Parse(std::string_view text);

    const std::string& Normalized() const { return _normalized; }

private:
    explicit EmailAddress(std::string normalized) : _normalized(std::move(normalized)) {}

    static bool IsValidLocalPart(std::string_view local);
    static bool IsValidDomain(std::string_view domain);
    static bool IsValidLabel(std::string_view label);

    std::string _normalized;
};

}  // namespace propwash::server
