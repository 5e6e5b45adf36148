#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "prefs/PreferenceStore.h"

namespace propwash::platform {

// A store's committed writes as one line of JSON, for the page's journal (web/pre.js) and back:
// {"key": ["int", 5], "money": ["float", <the float's 32-bit pattern>], "email": ["string", "..."],
// "gone": null}. Floats keep their bits, so -0 and NaN payloads come back as they were.
class PreferenceWritesJson {
public:
    // A value, or nullopt for a deleted key.
    using Write = std::pair<std::string, std::optional<PreferenceValue>>;

    // Nullopt when a key or a text is not UTF-8, which JSON cannot carry.
    template <typename Writes>
    static std::optional<std::string> Encode(const Writes& writes) {
        std::vector<std::pair<std::string_view, const std::optional<PreferenceValue>*>> list;
        list.reserve(writes.size());
        for (const auto& [key, value] : writes) list.emplace_back(key, &value);
        return EncodeList(list);
    }
    // Nullopt when the text is not of that form.
    static std::optional<std::vector<Write>> Decode(std::string_view text);

private:
    static std::optional<std::string> EncodeList(
        const std::vector<std::pair<std::string_view, const std::optional<PreferenceValue>*>>& writes);
};

}  // namespace propwash::platform
