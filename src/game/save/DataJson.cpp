/*
 * Turns a record into compact JSON text and back. Writing walks the fields and appends to one
 * string through the WriteValue overloads. Reading lets the nlohmann parser send events to
 * RecordReader, which remembers the current member as a typed pointer into the record and stores
 * values there as they arrive. Unknown members are skipped with whatever is nested in them, but a
 * wrong type in a known member stops the parse, and the half-filled record is then thrown away.
 */
#include "game/save/DataJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/FloatChars.h"

namespace propwash {
namespace {

using Json = nlohmann::json;

// Length of the well-formed UTF-8 sequence starting at text[at], or 0.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    // The index at must lie inside the text, because the lead byte is read before any length test.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) {
        // The payload bits start the code point, and min is the smallest value that needs this
        // length. For C3 A9, code starts at 3 and becomes (3 << 6) | 0x29 = 0xE9, which is at
        // least 0x80, so the length is 2.
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Rejects overlong forms, values beyond Unicode and surrogate halves. C0 80 decodes to 0,
    // below its minimum of 0x80, and so counts as malformed.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void WriteString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            ++i;
        } else if (const std::size_t length = Utf8SequenceLength(text, i); length > 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            // A malformed byte becomes the replacement character U+FFFD. Only one byte is
            // consumed, so valid text right after it is kept, and the output remains valid UTF-8,
            // which the parser requires.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
}

void WriteValue(std::string& out, float value) {
    // JSON has no notation for NaN or infinity, so they are stored as 0.
    if (!std::isfinite(value)) value = 0.0f;
    // "-0" would read back as the integer 0 and lose its sign.
    if (value == 0.0f && std::signbit(value)) {
        out += "-0.0";
        return;
    }
    char digits[32];
    out.append(digits, platform::ToChars(digits, digits + sizeof digits, value).ptr);
}

void WriteValue(std::string& out, int value) {
    // Large enough for the longest int, -2147483648, with 11 characters. No terminator is written,
    // so the end comes from the returned pointer.
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void WriteValue(std::string& out, bool value) { out += value ? "true" : "false"; }
void WriteValue(std::string& out, const std::string& value) { WriteString(out, value); }

template <class T>
void WriteValue(std::string& out, const std::vector<T>& values) {
    out += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        // The cast turns a std::vector<bool> proxy into a real bool, so that the bool overload is
        // chosen.
        WriteValue(out, static_cast<T>(values[i]));
    }
    out += ']';
}

// Reading, straight from the parser's events into the record (no document tree is built): a
// member of the wrong type makes the whole text unreadable.
using Target = std::variant<std::monostate, float*, int*, bool*, std::string*, std::vector<bool>*, std::vector<int>*,
                            std::vector<float>*>;

// Where each value type may go; false means the wrong JSON type for the field.
bool Assign(float& field, double number) { return field = static_cast<float>(number), true; }
bool Assign(int& field, double number) {
    // A whole number written with a fraction ("3.0") is still that number.
    if (number != std::trunc(number) || number < INT32_MIN || number > INT32_MAX) return false;
    // The range test has to come first, since converting an out-of-range double to int is
    // undefined.
    field = static_cast<int>(number);
    return true;
}
// Catches bool and string fields, which take no numbers; for float and int the non-template
// overloads are preferred.
template <class T>
bool Assign(T&, double) {
    return false;
}

// A float written without a point, such as 5, arrives as an integer event and is accepted here.
bool AssignInteger(float& field, std::int64_t number) { return field = static_cast<float>(number), true; }
bool AssignInteger(int& field, std::int64_t number) {
    if (number < INT32_MIN || number > INT32_MAX) return false;
    field = static_cast<int>(number);
    return true;
}
template <class T>
bool AssignInteger(T&, std::int64_t) {
    return false;
}

template <class P>
constexpr bool kIsArrayField = std::is_same_v<P, std::vector<bool>*> || std::is_same_v<P, std::vector<int>*> ||
                               std::is_same_v<P, std::vector<float>*>;

// A state machine over nesting depth: 0 is outside the record, 1 is among its members, and 2 is
// inside a member's array. Deeper levels occur only within skipped members. The stored pointers
// refer to the Data given to the constructor, which must outlive the reader and not move.
class RecordReader : public nlohmann::json_sax<Json> {
public:
    explicit RecordReader(Data& data) {
        _fields.reserve(Data::kFieldCount);
        Data::ForEachField(data, [this](std::string_view name, auto& field) { _fields.emplace_back(name, &field); });
    }

    bool Readable() const { return _readable && _sawObject; }

    bool null() override {
        // Null means the default value: a single field becomes 0, false or empty, an array field
        // is emptied, and [1,null,3] gives 1, 0, 3.
        return Value(true, [](auto& field) { return field = {}, true; });
    }
    bool boolean(bool value) override {
        return Value(false, [value](auto& field) {
            if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>) {
                field = value;
                return true;
            }
            return false;
        });
    }
    bool number_integer(number_integer_t value) override {
        return Value(false, [value](auto& field) { return AssignInteger(field, value); });
    }
    bool number_unsigned(number_unsigned_t value) override {
        // Such a value would not fit the signed type, so it goes on as a double. A float field
        // takes it, and an int field refuses it by range.
        if (value > static_cast<number_unsigned_t>(INT64_MAX)) return number_float(static_cast<double>(value), {});
        return number_integer(static_cast<number_integer_t>(value));
    }
    bool number_float(number_float_t value, const string_t&) override {
        return Value(false, [value](auto& field) { return Assign(field, value); });
    }
    bool string(string_t& value) override {
        return Value(false, [&value](auto& field) {
            if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>) {
                field = std::move(value);
                return true;
            }
            return false;
        });
    }
    bool binary(binary_t&) override { return Fail(); }
    bool key(string_t& name) override {
        // Names deeper down belong to an object inside a skipped member and must not select a
        // field.
        if (_depth == 1) _target = Find(name);
        return true;
    }
    bool start_object(std::size_t) override {
        if (_depth == 0) {
            _sawObject = true;
        } else if (Reading()) {
            return Fail();  // no field holds an object
        }
        ++_depth;
        return true;
    }
    bool start_array(std::size_t) override {
        // For a known member only one array level is allowed, and only if the field is an array.
        // OpenArray runs last because it clears the field.
        if (_depth == 0 || (Reading() && (_depth > 1 || !OpenArray()))) return Fail();
        ++_depth;
        return true;
    }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return Fail(); }

private:
    // Members usually come in field order, so the field after the last one found is tried first.
    Target Find(std::string_view name) {
        // After dayOpened at position 4, position 5 is tried first, so a text in field order needs
        // one comparison per member. Otherwise the whole list is searched.
        if (_next < _fields.size() && _fields[_next].first == name) return _fields[_next++].second;
        for (std::size_t i = 0; i < _fields.size(); ++i) {
            if (_fields[i].first == name) {
                _next = i + 1;
                return _fields[i].second;
            }
        }
        return {};  // an unknown member is skipped, whatever it holds
    }

    // Inside a member the record has (not one being skipped).
    bool Reading() const { return !std::holds_alternative<std::monostate>(_target); }

    bool OpenArray() {
        return std::visit(
            [](auto pointer) {
                if constexpr (kIsArrayField<decltype(pointer)>) {
                    // Makes a repeated member replace the earlier array instead of adding to it.
                    pointer->clear();
                    return true;
                }
                return false;
            },
            _target);
    }

    bool Close() {
        // Back among the members, the finished array or skipped value is no longer the target.
        if (--_depth == 1) _target = {};
        return true;
    }

    bool Fail() {
        // Returning false also tells the parser to stop.
        _readable = false;
        return false;
    }

    // A value of the current member (depth 1) or an element of its array (depth 2).
    template <class Apply>
    bool Value(bool isNull, Apply apply) {
        if (_depth == 0) return Fail();
        if (!Reading()) return true;
        const bool ok = std::visit(
            [&](auto pointer) -> bool {
                using P = decltype(pointer);
                if constexpr (std::is_same_v<P, std::monostate>) {
                    return true;
                } else if constexpr (kIsArrayField<P>) {
                    // A bare value where an array belongs is a type error, except null.
                    if (_depth == 1) return isNull ? (pointer->clear(), true) : false;
                    typename std::remove_pointer_t<P>::value_type element{};
                    if (!apply(element)) return false;
                    pointer->push_back(element);
                    return true;
                } else {
                    return apply(*pointer);
                }
            },
            _target);
        return ok ? true : Fail();
    }

    std::vector<std::pair<std::string_view, Target>> _fields;
    std::size_t _next = 0;
    Target _target;
    int _depth = 0;
    bool _readable = true;
    bool _sawObject = false;
};

}  // namespace

std::string DataJson::ToJson(const Data& data) {
    std::string out;
    // Only an initial capacity to save reallocations; longer text still fits.
    out.reserve(8192);
    out += '{';
    bool first = true;
    Data::ForEachField(data, [&](std::string_view name, const auto& field) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += name;
        out += "\":";
        WriteValue(out, field);
    });
    out += '}';
    return out;
}

std::optional<Data> DataJson::FromJson(std::string_view text) {
    Data data;
    RecordReader reader(data);
    // The last argument demands that the whole input be used, so text after the closing brace is
    // an error.
    const bool parsed = Json::sax_parse(text, &reader, nlohmann::detail::input_format_t::json, true);
    if (!parsed || !reader.Readable()) return std::nullopt;
    return data;
}

}  // namespace propwash
