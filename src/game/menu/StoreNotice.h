#pragma once

#include <string_view>
#include <utility>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "prefs/PreferenceStore.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
}  // namespace platform

// A line on the menu that tells the player what became of their save when the game started: that
// progress will not be saved (a read-only file, no usable data directory), or that a damaged save was
// set aside and play starts afresh. The second is told once a run; the first every time the menu opens,
// as it stays true. Hidden when all is well.
class StoreNotice : public platform::Component {
public:
    using Condition = platform::PreferenceStore::Condition;

    struct Links {
        platform::Ref<platform::GameObject> banner;  // shown only while there is something to say
        platform::Ref<platform::Label> text;
    };
    void SetLinks(Links links) { _links = std::move(links); }

    void Awake() override;

    // The text for a condition of the store; empty when there is nothing to tell.
    static std::string_view TextFor(Condition condition);
    // Forgets that the set-aside save was told, as a new run would (tests).
    static void ResetForNewRun();

private:
    Links _links;
};

}  // namespace propwash
