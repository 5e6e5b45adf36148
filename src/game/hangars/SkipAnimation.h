#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class Label;
}

class ContainerLoot;

// Ends a hangar's reveal early with two taps on the results panel's background: the first shows the
// prompt, the second skips. While no reveal plays its label stays empty.
class SkipAnimation : public platform::Component {
public:
    static constexpr std::string_view kPrompt = "Нажмите ещё раз, чтобы пропустить анимацию...";

    struct Links {
        platform::Ref<platform::Label> skipAnimText;
        platform::Ref<ContainerLoot> containerLoot;
    };
    void SetLinks(Links links) { _links = std::move(links); }

    void Update() override;
    void OnBgClicked();
    bool IsArmed() const { return _try == 1; }

private:
    bool Revealing() const;

    Links _links;
    int _try = 0;
};

}  // namespace propwash
