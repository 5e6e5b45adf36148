#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace propwash::server {

// A request body read as one JSON object. Strict RFC 8259, as nlohmann::json reads it: UTF-8 only
// (a leading byte-order mark is skipped), no comments, no trailing commas, nothing after the object;
// an empty body counts as {}. Each top-level field keeps its value when that is a text, a boolean or
// an object (with its text members); every other value is checked and skipped. A repeated name keeps
// its last value.
//
// It exists because the routes' bodies are small objects of texts, one of them up to 4 MiB of saves:
// a full JSON tree costs about 150 µs per 10 KB save, this reader about a tenth of that.
//
// Reading is bounded whatever the body holds: the values counted anywhere in it, how deeply they
// nest and the bytes of the names and texts it keeps each have a limit, checked as the reader goes,
// so a body of many small members is refused at its limit instead of being built in memory.
class JsonBody {
public:
    struct Limits {
        std::size_t maxValues = 256;  // every value, members and array elements included
        std::size_t maxDepth = 16;    // objects and arrays open at once, the body's own included
        std::size_t maxTextBytes = 4 * 1024 * 1024;  // names and texts kept, once decoded
    };
    // Why a body was not read.
    enum class Refusal { None, Malformed, TooManyValues, TooDeep, TooMuchText };
    struct Parsed;

    // nullopt when `text` is not one well-formed JSON object within the default limits.
    static std::optional<JsonBody> Parse(std::string_view text);
    static Parsed Read(std::string_view text, const Limits& limits);

    bool Has(const std::string& name) const;
    // The field's text; nullptr when it is missing or not a text.
    const std::string* Text(const std::string& name) const;
    // The field's value when it is true or false.
    std::optional<bool> Boolean(const std::string& name) const;
    // The field's members when it is an object whose member values are all texts; nullptr otherwise.
    const std::map<std::string, std::string>* TextMembers(const std::string& name) const;
    // True when the field is an object, whatever its members hold.
    bool IsObject(const std::string& name) const;

    // One top-level value as kept.
    struct Field {
        enum class Kind { Text, Boolean, Object, Other };
        Kind kind = Kind::Other;
        std::string text;
        bool boolean = false;
        std::map<std::string, std::string> textMembers;  // objects: the members whose value is a text
        std::set<std::string> otherMembers;              // objects: the members whose value is not
    };

private:
    const Field* Find(const std::string& name) const;

    std::map<std::string, Field> _fields;
};

struct JsonBody::Parsed {
    std::optional<JsonBody> body;  // set exactly when `refusal` is None
    Refusal refusal = Refusal::None;
};

}  // namespace propwash::server
