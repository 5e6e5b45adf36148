/*
 * Keeps a field's UTF-8 text and edits it by whole code points, so cutting and erasing do not
 * split a multi-byte character. Appending and erasing build a new string and hand it to SetText,
 * the one place that applies the limit, stores the text and notifies. The field does not know its
 * own focus: the current engine's input state holds the focused field.
 */
#include "ui/TextInput.h"

#include "engine/Engine.h"

namespace propwash::platform {
namespace {

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int CountCodePoints(const std::string& utf8) {
    int count = 0;
    for (char c : utf8) {
        if (!IsContinuationByte(c)) ++count;
    }
    return count;
}

// The longest prefix holding at most `limit` code points.
std::string CutToCodePoints(const std::string& utf8, int limit) {
    int count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (IsContinuationByte(utf8[i])) continue;
        // Tested at the lead byte of the first character too many, so the last kept character
        // keeps all its bytes: with limit 2, "aéb" is cut at byte 3, before the "b".
        if (count++ == limit) return utf8.substr(0, i);
    }
    return utf8;
}

}  // namespace

void TextInput::SetText(std::string utf8) {
    if (characterLimit > 0) utf8 = CutToCodePoints(utf8, characterLimit);
    // Compared after the cut, so typing into a full field changes nothing and notifies nobody.
    if (utf8 == _text) return;
    _text = std::move(utf8);
    if (onValueChanged) {
        // The copy keeps the running function alive if the handler replaces or clears
        // onValueChanged.
        auto notify = onValueChanged;
        notify(_text);
    }
}

void TextInput::AppendText(const std::string& utf8) { SetText(_text + utf8); }

void TextInput::EraseLastCharacter() {
    if (_text.empty()) return;
    std::size_t end = _text.size() - 1;
    while (end > 0 && IsContinuationByte(_text[end])) --end;
    SetText(_text.substr(0, end));
}

std::string TextInput::DisplayText() const {
    if (!password) return _text;
    std::string dots;
    for (int i = CountCodePoints(_text); i > 0; --i) dots += "\u2022";
    return dots;
}

bool TextInput::focused() const {
    return Engine::HasCurrent() && Engine::Current().input().focusedInput() == this;
}

void TextInput::Focus() {
    if (Engine::HasCurrent()) Engine::Current().input().SetFocusedInput(this);
}

}  // namespace propwash::platform
