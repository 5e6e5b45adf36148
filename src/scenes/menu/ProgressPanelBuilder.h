#pragma once

#include "game/menu/Menu.h"

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the tasks and the trials panels, which differ only in their names, captions and handlers
// and in the trials' coupon balance: a wide window with two tabs under the divider, the countdown
// and the renewal button on the tab row at the right, a list per tab under them, and the renewal
// question over the window.
class ProgressPanelBuilder {
public:
    static void BuildTasks(platform::GameObject& canvas, MenuSceneParts& parts);
    static void BuildTrials(platform::GameObject& canvas, MenuSceneParts& parts);

    // What tells the two panels apart: their names, the screen's methods their buttons call and the
    // links the screens name apart.
    struct Names;
    template <class Screen>
    struct Wiring;

private:
    struct Built;
    template <class Screen>
    static Built Build(platform::GameObject& canvas, MenuSceneParts& parts, Screen* screen,
                       typename Screen::Links& links, const Names& names, const Wiring<Screen>& wiring);
    template <class Screen>
    static void BuildTabRow(platform::GameObject& window, Screen* screen, const Names& names,
                            const Wiring<Screen>& wiring, Built& made);
    template <class Screen>
    static void BuildRenewal(platform::GameObject& panel, Screen* screen, const Names& names,
                             const Wiring<Screen>& wiring, Built& made);
    template <class Screen>
    static void Link(typename Screen::Links& links, Menu::Links& menu, const Wiring<Screen>& wiring, const Built& made);
};

}  // namespace propwash
