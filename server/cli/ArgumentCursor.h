#pragma once

#include <string>
#include <vector>

namespace propwash::server {

// Walks a command's arguments in order; TakeValue reads an option's value or says it is missing.
class ArgumentCursor {
public:
    explicit ArgumentCursor(const std::vector<std::string>& arguments) : _arguments(arguments) {}

    bool Done() const { return _next >= _arguments.size(); }
    const std::string& Next() { return _arguments[_next++]; }
    bool TakeValue(const std::string& option, std::string& value, std::string& error);

private:
    const std::vector<std::string>& _arguments;
    std::size_t _next = 0;
};

}  // namespace propwash::server
