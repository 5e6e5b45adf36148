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

void UiInput::InstallOn(Engine& engine) {
    static UiInput dispatcher;  // stateless: one serves every engine
    if (!engine.HasInputDispatcher()) engine.SetInputDispatcher(&dispatcher);
}

void UiInput::Dispatch(Scene& scene, InputState& input) {
    for (const Ref<Component>& press : input.TakePresses()) {
        auto* button = dynamic_cast<Button*>(press.get());
        if (button && !button->Press()) Log::Debug("A queued press of \"" + button->handlerName + "\" was refused");
    }
    for (const InputState::Click& click : input.TakeClicks()) {
        UiRaycaster::DispatchClick(scene, click.referencePoint);
    }
    for (const InputState::Drag& drag : input.TakeDrags()) {
        auto* slider = dynamic_cast<Slider*>(input.draggedControl());
        // A slider hidden or switched off under the pointer lets go of it.
        const bool usable = slider && slider->isActiveAndEnabled() && slider->interactable;
        if (usable) UiRaycaster::DragSlider(*slider, drag.referencePoint);
        if (drag.released || !usable) input.SetDraggedControl(nullptr);
    }
    for (const InputState::Scroll& scroll : input.TakeScrolls()) {
        GameObject* target = UiRaycaster::TopTargetAt(scene, scroll.referencePoint);
        if (ScrollList* list = target ? target->GetComponentInParent<ScrollList>() : nullptr) list->ScrollBy(scroll.amount);
    }
    std::string typed = input.TakeTyped();
    auto* focused = dynamic_cast<TextInput*>(input.focusedInput());
    if (focused && (!focused->isActiveAndEnabled() || !focused->interactable)) focused = nullptr;
    if (focused) {
        if (!typed.empty()) focused->AppendText(typed);
        if (input.GetKeyDown(KeyCode::Backspace)) focused->EraseLastCharacter();
    }
}

}  // namespace propwash::platform
