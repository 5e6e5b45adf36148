#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/Vector.h"
#include "engine/KeyCode.h"
#include "engine/Ref.h"

namespace propwash::platform {

class Component;

// What the player did, fed by the window or the headless driver before a frame, read by the game
// through the Input facade during it. One-frame state (key downs, the back press, queued clicks,
// typed text, scrolls, drags) is cleared at the end of each frame.
class InputState {
public:
    struct Click {
        Vector2 referencePoint;  // reference pixels, from the canvas top-left, y down
    };
    // The held pointer moved to a point, or was let go there.
    struct Drag {
        Vector2 referencePoint;
        bool released = false;
    };
    struct Scroll {
        Vector2 referencePoint;
        float amount;  // reference pixels; positive moves the list's content up (shows later rows)
    };

    void SetKeyHeld(KeyCode key, bool held);
    void SetTouching(bool touching) { _touchCount = touching ? 1 : 0; }
    void SetTouchCount(int count) { _touchCount = count < 0 ? 0 : count; }
    void PressBack();  // Escape reads held (and down) for exactly the next frame
    void QueueClick(Vector2 referencePoint) { _clicks.push_back({referencePoint}); }
    void QueuePress(Component& pressable);  // a programmatic click run in the frame's button phase
    void QueueText(std::string utf8) { _typed += utf8; }
    void QueueScroll(Vector2 referencePoint, float amount) { _scrolls.push_back({referencePoint, amount}); }
    void QueueDrag(Vector2 referencePoint) { _drags.push_back({referencePoint, false}); }
    void QueueRelease(Vector2 referencePoint) { _drags.push_back({referencePoint, true}); }

    int touchCount() const { return _touchCount; }
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;

    // The field typed text goes to (a click on a text field focuses it, elsewhere unfocuses).
    Component* focusedInput() const { return _focused.get(); }
    void SetFocusedInput(Component* input);
    // The control the held pointer drags (a slider pressed, or a list the pointer went down on, and
    // not yet let go), or null.
    Component* draggedControl() const { return _dragged.get(); }
    void SetDraggedControl(Component* control);

    // Engine side.
    std::vector<Click> TakeClicks();
    std::vector<Ref<Component>> TakePresses();
    std::vector<Scroll> TakeScrolls();
    std::vector<Drag> TakeDrags();
    std::string TakeTyped();
    void EndFrame();

private:
    static constexpr int kKeys = static_cast<int>(KeyCode::Count);
    static int Index(KeyCode key) { return static_cast<int>(key); }

    std::array<bool, kKeys> _held{};
    std::array<bool, kKeys> _down{};
    std::array<bool, kKeys> _up{};
    bool _backPulse = false;
    int _touchCount = 0;
    std::vector<Click> _clicks;
    std::vector<Ref<Component>> _presses;
    std::vector<Scroll> _scrolls;
    std::vector<Drag> _drags;
    std::string _typed;
    Ref<Component> _focused;
    Ref<Component> _dragged;
};

}  // namespace propwash::platform
