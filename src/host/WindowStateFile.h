#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/PrivateFile.h"
#include "render/WindowSize.h"

namespace propwash::platform {

// The window's last size out of fullscreen and whether it was fullscreen, kept between starts in
// `window` in the data directory: a setting of this machine's screen, so neither in the saved state
// nor in the cloud record. Two lines of text ("size 1600x900", "fullscreen yes"), replaced whole.
class WindowStateFile {
public:
    static constexpr std::string_view kFileName = "window";

    struct State {
        WindowSize size;
        bool fullscreen = false;
        bool operator==(const State&) const = default;
    };

    explicit WindowStateFile(const std::filesystem::path& dataDirectory);

    // Empty when there is no file yet, or one this game did not write (then the first start's size is used).
    std::optional<State> Load() const;
    bool Save(const State& state) const;

    static std::string Format(const State& state);
    static std::optional<State> ParseText(std::string_view text);

private:
    PrivateFile _file;
};

}  // namespace propwash::platform
