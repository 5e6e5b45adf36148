/*
 * Keeps the window's size and fullscreen flag in a small text file. Format and ParseText are a
 * pair and must change together, or files written before the change are turned down. Parsing is
 * all or nothing: one bad part gives no state at all.
 */
#include "host/WindowStateFile.h"

#include "shared/Log.h"

namespace propwash::platform {
namespace {

// The space is part of the key, so what follows the prefix is the bare value.
constexpr std::string_view kSizeKey = "size ";
constexpr std::string_view kFullscreenKey = "fullscreen ";

// The next line of text (without its newline), text moved past it.
std::string_view TakeLine(std::string_view& text) {
    // Without a newline the rest of the text is the line and nothing remains; an empty text gives
    // an empty line.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

// Only these exact lower-case words count; another spelling makes the whole file invalid.
std::optional<bool> ParseYesNo(std::string_view word) {
    if (word == "yes") return true;
    if (word == "no") return false;
    return std::nullopt;
}

}  // namespace

WindowStateFile::WindowStateFile(const std::filesystem::path& dataDirectory)
        : _file(dataDirectory / std::string(kFileName)) {}

std::optional<WindowStateFile::State> WindowStateFile::Load() const {
    const std::optional<std::string> text = _file.Read();
    // No text to read is normal on a first start, so only a file that does not parse is logged.
    if (!text) return std::nullopt;
    std::optional<State> state = ParseText(*text);
    if (!state) Log::Warning(_file.Path().string() + " is not a window state; the window opens at its first size");
    return state;
}

bool WindowStateFile::Save(const State& state) const { return _file.Write(Format(state)); }

std::string WindowStateFile::Format(const State& state) {
    return std::string(kSizeKey) + state.size.ToText() + "\n" + std::string(kFullscreenKey) +
           (state.fullscreen ? "yes" : "no") + "\n";
}

std::optional<WindowStateFile::State> WindowStateFile::ParseText(std::string_view text) {
    const std::string_view sizeLine = TakeLine(text);
    const std::string_view fullscreenLine = TakeLine(text);
    // Text left after two lines is refused, but a missing last newline is not: "size 1600x900", a
    // newline and "fullscreen yes" still parse.
    if (!text.empty() || !sizeLine.starts_with(kSizeKey) || !fullscreenLine.starts_with(kFullscreenKey)) {
        return std::nullopt;
    }
    const std::optional<WindowSize> size = WindowSize::Parse(sizeLine.substr(kSizeKey.size()));
    const std::optional<bool> fullscreen = ParseYesNo(fullscreenLine.substr(kFullscreenKey.size()));
    if (!size || !fullscreen) return std::nullopt;
    return State{*size, *fullscreen};
}

}  // namespace propwash::platform
