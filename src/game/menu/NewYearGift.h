#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

class DateTime;
class Menu;

// The New Year gift window, on its panel: it shows at most once a calendar day on this device (the
// day is kept on the device, not in the cloud record), and it closes by its close button or by a tap
// outside the window. Its «Открыть» goes to the shop through the menu.
class NewYearGift : public platform::Component {
public:
    struct Links {
        platform::Ref<Menu> menu;
    };
    void SetLinks(Links links) { _links = std::move(links); }

    // The window has already shown on this device on the calendar day of `now` (local time).
    static bool ShownOn(const DateTime& now);
    static bool ShownToday();

    // The panel came up: today is the day it showed.
    void OnEnable() override;
    // The close button and a tap outside the window.
    void Close();

private:
    Links _links;
};

}  // namespace propwash
