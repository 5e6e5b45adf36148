/*
 * Reads, changes or lists saved preferences from the command line, printing results as one-line
 * JSON. The arguments are split and checked first, because the later steps index the words and
 * dereference the parsed type without testing them again. A SQLite store for the chosen directory
 * is then installed as the process-wide PlayerPrefs store, which is how the PlayerPrefsSafe calls
 * reach that file without being passed a store. The exit code is 0 for success or help, 2 for bad
 * usage or an unreadable value, and 1 when the store cannot be read or written.
 */
#include "game/save/PrefsCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <type_traits>

#include "base/DataDirectory.h"
#include "base/FloatChars.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "prefs/PlayerPrefs.h"
#include "prefs/SqlitePreferenceStore.h"

namespace propwash::platform {
namespace {

// Floats as JSON numbers in their shortest round-trip form ("0.1", not 0.10000000149011612).
using Json = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

constexpr std::string_view kUsage =
    "usage: propwash prefs [--data DIR] get KEY TYPE\n"
    "       propwash prefs [--data DIR] set KEY TYPE VALUE\n"
    "       propwash prefs [--data DIR] list\n"
    "TYPE: int | float (protected), string | bool | plainfloat (plain)\n";

// Int and Float go through the masked and checked pair of entries; the other three are single
// entries under the key itself. The type is the caller's claim about the key, not something looked
// up from it.
enum class ValueType { Int, Float, String, Bool, PlainFloat };

std::optional<ValueType> ParseType(std::string_view type) {
    if (type == "int") return ValueType::Int;
    if (type == "float") return ValueType::Float;
    if (type == "string") return ValueType::String;
    if (type == "bool") return ValueType::Bool;
    if (type == "plainfloat") return ValueType::PlainFloat;
    return std::nullopt;
}

// An indent of -1 keeps the object on one line, so list output is one entry per line. The replace
// handler matters because keys and texts come from the command line or the store: with the default
// handler, bytes that are not UTF-8 would throw.
std::string Dump(const Json& line) { return line.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The catalogue's default for a protected number, 0 for a key it does not know.
double ProtectedDefault(std::string_view key) {
    // Only a numeric default is taken; a key whose catalogue default is of another kind falls
    // through to 0. A double holds every 32-bit integer exactly, so the cast back to int in
    // PrefsValueJson loses nothing.
    const auto match = SavedKeys::FindStored(key);
    if (match && match->key->defaultValue.kind == SavedValue::Kind::Number) return match->key->defaultValue.number;
    return 0.0;
}

// A whole text that reads as Number; for floats a finite one only (the game has no use for "nan" or
// "inf", and a saved NaN would reach every sum the value enters).
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const auto [end, status] = platform::FromChars(text.data(), text.data() + text.size(), value);
    // Success alone is not enough, since parsing may stop early: "12x" yields 12 with end at the
    // "x", and "1.5" read as an int stops at the point. Requiring end to be the end of the text
    // rejects both.
    if (status != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// Takes the words and also the stored letters, in exactly this case; "TRUE" or "1" gives nullopt.
std::optional<bool> ParseBool(std::string_view text) {
    if (text == "true" || text == "T") return true;
    if (text == "false" || text == "F") return false;
    return std::nullopt;
}

// Stores the value; false when VALUE does not read as TYPE.
bool SetValue(std::string_view key, ValueType type, std::string_view text) {
    // Each typed case writes only after its parse succeeded, so a false return leaves the store's
    // entries as they were.
    switch (type) {
        case ValueType::Int: {
            const auto value = ParseNumber<std::int32_t>(text);
            if (value) PlayerPrefsSafe::ByName::SetInt(key, *value);
            return value.has_value();
        }
        case ValueType::Float: {
            const auto value = ParseNumber<float>(text);
            if (value) PlayerPrefsSafe::ByName::SetFloat(key, *value);
            return value.has_value();
        }
        case ValueType::PlainFloat: {
            const auto value = ParseNumber<float>(text);
            if (value) PlayerPrefs::SetFloat(key, *value);
            return value.has_value();
        }
        case ValueType::Bool: {
            const auto value = ParseBool(text);
            if (value) PlayerPrefsSafe::ByName::SetBool(key, *value);
            return value.has_value();
        }
        // Any text is a valid string, the empty one included, so this case cannot fail.
        case ValueType::String: PlayerPrefs::SetString(key, text); return true;
    }
    return false;
}

// Shows the entry as the store holds it, without decoding: a protected number appears as two
// integer entries under digest keys, and a bool as the string "T" or "F".
std::string EntryJson(const PreferenceEntry& entry) {
    Json line;
    line["key"] = entry.key;
    line["type"] = std::string(PreferenceTypeName(entry.Type()));
    std::visit([&line](const auto& value) { line["value"] = value; }, entry.value);
    return Dump(line);
}

struct Arguments {
    std::string dataDir;
    std::vector<std::string> words;  // the subcommand and its operands
};

// The option counts only before the first word, so in "set KEY string --data" the last word is the
// value to store. For "--data d get k int" the directory is "d" and the words are get, k, int. A
// missing or empty directory gives nullopt, and a repeated option overrides the earlier one.
std::optional<Arguments> SplitArguments(const std::vector<std::string>& args) {
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" && parsed.words.empty()) {
            if (i + 1 >= args.size() || args[i + 1].empty()) return std::nullopt;
            parsed.dataDir = args[++i];
        } else {
            parsed.words.push_back(args[i]);
        }
    }
    return parsed;
}

// The sizes count the subcommand itself, so "get" needs 3 words and "set" 4. Passing here is what
// allows words[1] and words[2] to be used, and ParseType(words[2]) to be dereferenced, further on.
// The value of "set" is not examined until SetValue.
bool ValidOperands(const std::vector<std::string>& words) {
    if (words.empty()) return false;
    const std::string& command = words[0];
    if (command == "list") return words.size() == 1;
    if (command == "get") return words.size() == 3 && !words[1].empty() && ParseType(words[2]);
    if (command == "set") return words.size() == 4 && !words[1].empty() && ParseType(words[2]);
    return false;
}

// Installs the file store for the command's lifetime and puts the game's previous store back after.
class InstalledStore {
public:
    // Install hands back the store it replaces, which is kept here so the destructor can reinstall
    // it on every return path. References obtained from PlayerPrefs::Store() in between must not
    // outlive this object.
    explicit InstalledStore(std::unique_ptr<PreferenceStore> store) : _previous(PlayerPrefs::Install(std::move(store))) {}
    ~InstalledStore() { PlayerPrefs::Install(std::move(_previous)); }
    InstalledStore(const InstalledStore&) = delete;
    InstalledStore& operator=(const InstalledStore&) = delete;

private:
    std::unique_ptr<PreferenceStore> _previous;
};

}  // namespace

// Works on whichever store is installed at the time of the call. It gives nullopt only for an
// unknown type name; an absent key still yields a line, with present false and the default as its
// value.
std::optional<std::string> PrefsValueJson(std::string_view key, std::string_view typeName) {
    const auto type = ParseType(typeName);
    if (!type) return std::nullopt;
    const PreferenceStore& store = PlayerPrefs::Store();
    Json line;
    line["key"] = std::string(key);
    line["type"] = std::string(typeName);
    switch (*type) {
        case ValueType::Int:
            // HasKey verifies the check entry, so a number that fails it is reported as not
            // present, with the catalogue default as its value.
            line["present"] = PlayerPrefsSafe::ByName::HasKey(key);
            line["value"] = PlayerPrefsSafe::ByName::GetInt(key, static_cast<std::int32_t>(ProtectedDefault(key)));
            break;
        case ValueType::Float:
            line["present"] = PlayerPrefsSafe::ByName::HasKey(key);
            line["value"] = PlayerPrefsSafe::ByName::GetFloat(key, static_cast<float>(ProtectedDefault(key)));
            break;
        case ValueType::String:
            line["present"] = store.TypeOf(key) == PreferenceType::String;
            line["value"] = PlayerPrefs::GetString(key);
            break;
        case ValueType::Bool:
            // Bools are stored as text, hence the String type here. Any string entry counts as
            // present: one holding "yes" prints present true and value false.
            line["present"] = store.TypeOf(key) == PreferenceType::String;
            line["value"] = PlayerPrefsSafe::ByName::GetBool(key);
            break;
        case ValueType::PlainFloat:
            // Plain floats are the volume keys, which read 1.0 when absent.
            line["present"] = store.TypeOf(key) == PreferenceType::Float;
            line["value"] = PlayerPrefs::GetFloat(key, SavedKeys::VolumeDefault);
            break;
    }
    return Dump(line);
}

namespace {

bool AsksForHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), [](const std::string& word) { return word == "--help" || word == "-h"; });
}

// `get` and `list` only read: they open an existing store read-only and never create the data
// directory or an empty database, so a mistyped --data cannot pass for a fresh profile.
std::unique_ptr<SqlitePreferenceStore> OpenForReading(const std::filesystem::path& directory, std::ostream& err) {
    const std::filesystem::path file = DataDirectory::PrefsFile(directory);
    std::error_code status;
    // The error_code overload does not throw; a path that cannot be examined takes the same branch
    // as a missing file.
    if (!std::filesystem::exists(file, status)) {
        err << "propwash prefs: nothing is saved in " << directory.string() << " (no " << file.filename().string()
            << " there); check --data\n";
        return nullptr;
    }
    std::string error;
    // A null store is the failure signal, and the reason has been printed by then, so the caller
    // only has to return 1.
    auto store = SqlitePreferenceStore::OpenReadOnly(file, error);
    if (!store) err << "propwash prefs: " << file.string() << " cannot be read: " << error << "\n";
    return store;
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (AsksForHelp(args)) {
        out << kUsage;
        return 0;
    }
    const auto parsed = SplitArguments(args);
    if (!parsed || !ValidOperands(parsed->words)) {
        err << kUsage;
        return 2;
    }
    const std::vector<std::string>& words = parsed->words;
    if (words[0] == "set" && !ParseType(words[2])) {
        err << kUsage;
        return 2;
    }

    const std::filesystem::path directory = DataDirectory::Resolve(parsed->dataDir);
    if (words[0] != "set") {
        auto readStore = OpenForReading(directory, err);
        if (!readStore) return 1;
        InstalledStore installed(std::move(readStore));
        if (words[0] == "list") {
            for (const PreferenceEntry& entry : PlayerPrefs::Store().Entries()) out << EntryJson(entry) << "\n";
        } else {
            out << *PrefsValueJson(words[1], words[2]) << "\n";
        }
        return 0;
    }
    std::string error;
    if (!DataDirectory::Ensure(directory, error)) {
        err << "propwash prefs: cannot use data directory " << directory.string() << ": " << error << "\n";
        return 1;
    }
    auto fileStore = SqlitePreferenceStore::Open(DataDirectory::PrefsFile(directory));
    // Asked before the move, which leaves fileStore null.
    const bool persistent = fileStore->IsPersistent();
    InstalledStore installed(std::move(fileStore));

    const std::string& key = words[1];
    const std::string& typeName = words[2];
    if (!SetValue(key, *ParseType(typeName), words[3])) {
        err << "propwash prefs: \"" << words[3] << "\" is not a " << typeName << " value\n" << kUsage;
        return 2;
    }
    // The setters change only the store's in-memory state; Commit is what writes it out. A store
    // that is not persistent fails here without a commit being tried, so success is never reported
    // for a value that would vanish with the process.
    if (!persistent || !PlayerPrefs::Commit()) {
        err << "propwash prefs: the store in " << directory.string() << " could not be written\n";
        return 1;
    }
    // Reads the value back through the store instead of echoing the argument, so the line shows
    // what was understood: "007" as an int prints 7, and "T" as a bool prints true.
    out << *PrefsValueJson(key, typeName) << "\n";
    return 0;
}

}  // namespace propwash::platform
