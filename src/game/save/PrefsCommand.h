#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace propwash::platform {

// `propwash prefs [--data DIR] get KEY TYPE | set KEY TYPE VALUE | list`: reads and writes the game's
// preference store from outside the game. args are the words after "prefs". TYPE is int or float
// (protected values, as the game stores them), or string, bool or plainfloat (plain entries).
// get prints {"key", "type", "present", "value"}; an absent key prints "present": false with the value
// the game would read. set stores the value, commits and prints the same line. list prints every raw
// entry {"key", "type", "value"} one line each, sorted by key. get and list only read: without a
// saved store they create nothing and fail. Returns 0 on success (and for --help, usage on out), 2 on
// bad arguments (usage on err), 1 when there is no store to read or it cannot be written.
int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The line `get` prints, for the store installed in PlayerPrefs (the headless driver's `prefs KEY
// TYPE` prints the same). nullopt for an unknown TYPE.
std::optional<std::string> PrefsValueJson(std::string_view key, std::string_view type);

}  // namespace propwash::platform
