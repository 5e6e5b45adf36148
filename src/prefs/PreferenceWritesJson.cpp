/*
 * Turns a batch of preference writes into one JSON object and parses such an object back. Both
 * directions go through the same two-element array of type name and value, with null for a
 * deletion. ValueJson builds the array and ValueOf checks and unpacks it. Encoding and decoding
 * report failure as nullopt, so no JSON exception is thrown on purpose for bad text.
 */
#include "prefs/PreferenceWritesJson.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

#include "base/BitCast.h"

namespace propwash::platform {
namespace {

using Json = nlohmann::json;

// The variant's index is cast to PreferenceType, so the enum must list its types in the order of
// the variant's alternatives. A float goes out as its bits: 1.0f becomes ["float", 1065353216].
Json ValueJson(const PreferenceValue& value) {
    const std::string_view type = PreferenceTypeName(static_cast<PreferenceType>(value.index()));
    if (const auto* number = std::get_if<std::int32_t>(&value)) return Json::array({type, *number});
    if (const auto* real = std::get_if<float>(&value)) return Json::array({type, BitCast<std::uint32_t>(*real)});
    return Json::array({type, std::get<std::string>(value)});
}

// A whole number of the JSON text, when it is one that fits in 64 bits.
std::optional<std::int64_t> WholeNumber(const Json& value) {
    // Unsigned goes first because is_number_integer is also true for unsigned numbers, and 2^63
    // read as signed would turn negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<PreferenceValue> ValueOf(const Json& entry) {
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_string()) return std::nullopt;
    const std::string& type = entry[0].get_ref<const std::string&>();
    const Json& value = entry[1];
    if (type == "string") {
        if (!value.is_string()) return std::nullopt;
        return PreferenceValue(value.get<std::string>());
    }
    // A number written with a fraction, such as 5.0, is a JSON float and is refused here, even for
    // type "float".
    const std::optional<std::int64_t> number = WholeNumber(value);
    if (!number) return std::nullopt;
    if (type == "int" && *number >= std::numeric_limits<std::int32_t>::min() &&
        *number <= std::numeric_limits<std::int32_t>::max()) {
        return PreferenceValue(static_cast<std::int32_t>(*number));
    }
    if (type == "float" && *number >= 0 && *number <= std::numeric_limits<std::uint32_t>::max()) {
        return PreferenceValue(BitCast<float>(static_cast<std::uint32_t>(*number)));
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PreferenceWritesJson::EncodeList(
    const std::vector<std::pair<std::string_view, const std::optional<PreferenceValue>*>>& writes) {
    Json object = Json::object();
    for (const auto& [key, value] : writes) object[std::string(key)] = *value ? ValueJson(**value) : Json(nullptr);
    // dump throws on text that is not valid UTF-8.
    try {
        return object.dump();
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<std::vector<PreferenceWritesJson::Write>> PreferenceWritesJson::Decode(std::string_view text) {
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // fails the next test.
    const Json object = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!object.is_object()) return std::nullopt;
    std::vector<Write> writes;
    writes.reserve(object.size());
    for (const auto& [key, entry] : object.items()) {
        if (entry.is_null()) {
            writes.emplace_back(key, std::nullopt);
            continue;
        }
        auto value = ValueOf(entry);
        // One bad entry refuses the whole text, so a caller never gets part of a batch.
        if (!value) return std::nullopt;
        writes.emplace_back(key, std::move(*value));
    }
    return writes;
}

}  // namespace propwash::platform
