#pragma once

#include <map>
#include <string>
#include <string_view>

namespace propwash::server {

// Fields of an application/x-www-form-urlencoded text (a query string or a form body): '+' is a
// space, %XX a byte; a malformed escape is kept as written. A repeated name keeps its first value.
class FormFields {
public:
    explicit FormFields(std::string_view encoded);

    // The field's decoded value; empty when absent.
    std::string Get(const std::string& name) const;

    static std::string Decode(std::string_view encoded);

private:
    std::map<std::string, std::string> _fields;
};

}  // namespace propwash::server
