#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
}  // namespace platform

// Shows a caption ("Рекорд:") only while the label it names has a text, so that a label the flight
// empties at its end does not leave its caption behind.
class LabelCaption : public platform::Component {
public:
    void LateUpdate() override;

    void Configure(platform::GameObject& caption, platform::Label& subject) {
        _caption = &caption;
        _subject = &subject;
    }

private:
    platform::Ref<platform::GameObject> _caption;
    platform::Ref<platform::Label> _subject;
};

}  // namespace propwash
