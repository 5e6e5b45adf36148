/*
 * Splits URL-encoded text into names and values and decodes both. The constructor cuts at '&' and
 * then at the first '=' before it decodes, so an escaped %26 or %3D ends up inside a name or value
 * instead of splitting it; Get then looks up the decoded name.
 */
#include "server/http/FormFields.h"

namespace propwash::server {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

FormFields::FormFields(std::string_view encoded) {
    while (!encoded.empty()) {
        const std::size_t end = encoded.find('&');
        const std::string_view pair = encoded.substr(0, end);
        encoded = end == std::string_view::npos ? std::string_view() : encoded.substr(end + 1);
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        const std::string name = Decode(pair.substr(0, equals));
        // A name without '=' is stored with an empty value, which Get reports just like an absent
        // field.
        const std::string value = equals == std::string_view::npos ? std::string() : Decode(pair.substr(equals + 1));
        _fields.emplace(name, value);
    }
}

std::string FormFields::Get(const std::string& name) const {
    auto found = _fields.find(name);
    return found == _fields.end() ? std::string() : found->second;
}

std::string FormFields::Decode(std::string_view encoded) {
    std::string decoded;
    decoded.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < encoded.size() && HexValue(encoded[i + 1]) >= 0 &&
                   HexValue(encoded[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A; the bounds check leaves a trailing "%4"
            // to the branch below.
            decoded += static_cast<char>(HexValue(encoded[i + 1]) * 16 + HexValue(encoded[i + 2]));
            i += 2;
        } else {
            decoded += c;
        }
    }
    return decoded;
}

}  // namespace propwash::server
