#pragma once

#include <functional>
#include <string>

#include "base/Color.h"
#include "engine/Component.h"

namespace propwash::platform {

// A one-line text field. A click focuses it; typed text goes to the focused field. In password mode
// it is drawn as one dot per character and its text never appears in DisplayText.
class TextInput : public Component {
public:
    std::string placeholder;
    bool password = false;
    int characterLimit = 0;  // characters (code points); 0: no limit
    float fontSize = 32.0f;  // reference pixels
    Color textColor = Color::Black();
    Color placeholderColor{0.5f, 0.5f, 0.5f, 1.0f};
    bool interactable = true;
    std::function<void(const std::string&)> onValueChanged;

    const std::string& text() const { return _text; }
    // Replaces the text (cut to characterLimit); calls onValueChanged when it changes.
    void SetText(std::string utf8);
    void AppendText(const std::string& utf8);
    void EraseLastCharacter();
    // What the field shows: the text, or a dot per character in password mode (empty text: "").
    std::string DisplayText() const;

    bool focused() const;
    void Focus();

private:
    std::string _text;
};

}  // namespace propwash::platform
