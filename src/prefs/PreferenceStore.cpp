/*
 * Turns a key into its lookup hash and a preference type into its stored name.
 */
#include "prefs/PreferenceStore.h"

#include "base/TransparentStringHash.h"

namespace propwash::platform {

std::uint64_t PreferenceKeyHash(std::string_view text) { return TransparentStringHash{}(text); }

std::string_view PreferenceTypeName(PreferenceType type) {
    switch (type) {
        case PreferenceType::Int: return "int";
        case PreferenceType::Float: return "float";
        case PreferenceType::String: return "string";
    }
    // Reached only by a value outside the enumerators.
    return "string";
}

}  // namespace propwash::platform
