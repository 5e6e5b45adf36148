#pragma once

namespace propwash {

namespace platform {
class GameObject;
}

struct MenuSceneParts;

// Builds the small windows the menu shows by itself: the New Year gift, the notice that a panel
// works only online, and the wait the server asks for while it is busy.
class NoticePanelsBuilder {
public:
    static void Build(platform::GameObject& canvas, MenuSceneParts& parts);
};

}  // namespace propwash
