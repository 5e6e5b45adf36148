#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace propwash::platform {

enum class PreferenceType { Int, Float, String };

// One stored value; the alternative is the entry's type (32-bit integer, 32-bit float, text).
using PreferenceValue = std::variant<std::int32_t, float, std::string>;

struct PreferenceEntry {
    std::string key;
    PreferenceValue value;

    PreferenceType Type() const { return static_cast<PreferenceType>(value.index()); }
};

// A key with its hash already computed (PreferenceKeyHash), for keys looked up over and over: the
// digest keys of protected values. Stores that do not hash by it just use the text.
struct PreferenceKey {
    std::string_view text;
    std::uint64_t hash = 0;
};

std::uint64_t PreferenceKeyHash(std::string_view text);

// "int", "float", "string": the names the store file and the prefs command use.
std::string_view PreferenceTypeName(PreferenceType type);

// The persistent key-value store under PlayerPrefs: a flat map from text keys to typed entries. Each
// entry keeps the type it was last written with; reading it as another type finds nothing. Reads see
// every write at once; Commit makes all writes since the last Commit durable together, or none of
// them. Main thread only.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    // An entry of any type exists under key.
    virtual bool Has(std::string_view key) const = 0;
    virtual std::optional<PreferenceType> TypeOf(std::string_view key) const = 0;
    // nullopt when absent or of another type.
    virtual std::optional<std::int32_t> GetInt(std::string_view key) const = 0;
    virtual std::optional<float> GetFloat(std::string_view key) const = 0;
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    // GetInt of two keys in one call, with their hashes precomputed: a protected value is always read
    // as such a pair, and this is what keeps a protected read close to a plain one.
    virtual std::pair<std::optional<std::int32_t>, std::optional<std::int32_t>> GetIntPair(
        const PreferenceKey& first, const PreferenceKey& second) const {
        return {GetInt(first.text), GetInt(second.text)};
    }

    // Each replaces whatever entry, of whatever type, was under key.
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void Delete(std::string_view key) = 0;

    // Every entry as stored, sorted by key.
    virtual std::vector<PreferenceEntry> Entries() const = 0;

    // Makes the writes since the last Commit durable in one step. False when they could not be
    // stored; they are then kept and tried again by the next Commit.
    virtual bool Commit() = 0;

    // Hands back the disk space the store keeps beside its data for committed writes (a write-ahead
    // log), once their content is in the data itself. A store without such a log has nothing to do.
    virtual void TruncateJournal() {}

    // What the player should be told about the store as it was found at opening.
    enum class Condition {
        Saving,      // all is well
        ReadOnly,    // the saved progress is read, but nothing will be written back
        NotSaved,    // no file could be used: this run starts empty and saves nothing
        MovedAside,  // a damaged file was kept aside and the progress starts afresh
    };
    virtual Condition OpeningCondition() const { return Condition::Saving; }
};

}  // namespace propwash::platform
