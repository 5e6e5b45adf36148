/*
 * Empties one frame's input queues in a fixed order: presses, clicks, drags, wheel turns, typed
 * text. Clicks come before drags so that a control grabbed in this frame already receives the
 * frame's pointer moves. What the pointer holds is kept in InputState between frames: a click sets
 * it, and a release or a control that can no longer be used clears it.
 */
#include "ui/UiInput.h"

#include <string>

#include "shared/Log.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/InputState.h"
#include "engine/KeyCode.h"
#include "ui/Button.h"
#include "ui/ScrollList.h"
#include "ui/Slider.h"
#include "ui/TextInput.h"
#include "ui/UiRaycaster.h"

namespace propwash::platform {
namespace {

// Null where the point hits no raycast target, even inside a list's rect, so a bare gap there
// neither drags nor scrolls.
ScrollList* ListAt(const Scene& scene, Vector2 referencePoint) {
    GameObject* target = UiRaycaster::TopTargetAt(scene, referencePoint);
    return target ? target->GetComponentInParent<ScrollList>() : nullptr;
}

// On a list the pointer drags the content, and a button under it waits for the pointer to be let go
// unmoved (a tap) before it is pressed. Sliders and text fields in a list take the pointer at once.
void PointerDown(Scene& scene, InputState& input, Vector2 referencePoint) {
    ScrollList* list = ListAt(scene, referencePoint);
    Component* receiver = list ? UiRaycaster::ReceiverAt(scene, referencePoint) : nullptr;
    const bool takesPointerAtOnce = dynamic_cast<Slider*>(receiver) || dynamic_cast<TextInput*>(receiver);
    if (!list || takesPointerAtOnce) {
        UiRaycaster::DispatchClick(scene, referencePoint);
        return;
    }
    // This path sends no click yet, so the text field has to lose its focus here.
    input.SetFocusedInput(nullptr);
    list->BeginDrag(referencePoint);
    input.SetDraggedControl(list);
}

void DragList(Scene& scene, InputState& input, ScrollList& list, const InputState::Drag& drag) {
    // A list hidden while held gives up the drag without a tap, so nothing under the pointer is
    // pressed.
    if (!list.isActiveAndEnabled()) {
        list.CancelDrag();
        input.SetDraggedControl(nullptr);
        return;
    }
    // The release carries a last point, which must count before the tap is judged: 30 pixels away
    // exceeds the slop of 24 and presses nothing, 10 pixels away is still a tap.
    list.DragTo(drag.referencePoint);
    if (!drag.released) return;
    // Cleared before the click is sent, because that click may itself set a new dragged control.
    input.SetDraggedControl(nullptr);
    if (list.EndDrag()) UiRaycaster::DispatchClick(scene, list.dragStart());
}

}  // namespace

void UiInput::InstallOn(Engine& engine) {
    static UiInput dispatcher;  // stateless: one serves every engine
    if (!engine.HasInputDispatcher()) engine.SetInputDispatcher(&dispatcher);
}

void UiInput::Dispatch(Scene& scene, InputState& input) {
    for (const Ref<Component>& press : input.TakePresses()) {
        auto* button = dynamic_cast<Button*>(press.get());
        if (button && !button->Press()) Log::Debug("A queued press of \"" + button->handlerName + "\" was refused");
    }
    for (const InputState::Click& click : input.TakeClicks()) PointerDown(scene, input, click.referencePoint);
    for (const InputState::Drag& drag : input.TakeDrags()) {
        // Looked up anew for each entry, since the one before may have let go of the control.
        if (auto* list = dynamic_cast<ScrollList*>(input.draggedControl())) {
            DragList(scene, input, *list, drag);
            continue;
        }
        auto* slider = dynamic_cast<Slider*>(input.draggedControl());
        // A slider hidden or switched off under the pointer lets go of it.
        const bool usable = slider && slider->isActiveAndEnabled() && slider->interactable;
        if (usable) UiRaycaster::DragSlider(*slider, drag.referencePoint);
        if (drag.released || !usable) input.SetDraggedControl(nullptr);
    }
    for (const InputState::Scroll& scroll : input.TakeScrolls()) {
        if (ScrollList* list = ListAt(scene, scroll.referencePoint)) list->ScrollBy(scroll.amount);
    }
    // Taken even when no field can use it, so text typed without a focus is dropped and does not
    // turn up in a later frame.
    std::string typed = input.TakeTyped();
    auto* focused = dynamic_cast<TextInput*>(input.focusedInput());
    if (focused && (!focused->isActiveAndEnabled() || !focused->interactable)) focused = nullptr;
    if (focused) {
        // Text goes in before Backspace: "ab" and Backspace in one frame add just "a".
        if (!typed.empty()) focused->AppendText(typed);
        if (input.GetKeyDown(KeyCode::Backspace)) focused->EraseLastCharacter();
    }
}

}  // namespace propwash::platform
