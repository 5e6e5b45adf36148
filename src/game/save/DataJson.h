#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/save/Data.h"

namespace propwash {

// The JSON text of a cloud record: one object, members in field order, numbers as JSON numbers
// (floats in their shortest form, which reads back to the same 32-bit value), truth values,
// strings and arrays.
class DataJson {
public:
    // A float that is not finite is written as 0; text that is not UTF-8 has its stray bytes
    // replaced by U+FFFD, so the result is always valid JSON.
    static std::string ToJson(const Data& data);

    // The record, or nullopt when the text is unreadable: not a JSON object, or a member of the wrong
    // JSON type (an int that is not a whole 32-bit number included). A missing member and null read as
    // 0, false or empty; so does a null array element.
    static std::optional<Data> FromJson(std::string_view text);
};

}  // namespace propwash
