/*
 * Turns a point into the control that a click there reaches, in two steps: TopHit finds the
 * topmost target, then ControlFor climbs from it to the nearest enabled control. ReceiverAt,
 * IsBlocked and DispatchClick share both steps, so a button reported as reachable is judged by the
 * same rules as a real click. DispatchClick also records the focused field and the dragged slider
 * in the engine's InputState, where later drags and typed text look for them.
 */
#include "ui/UiRaycaster.h"

#include "engine/Engine.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/TextInput.h"
#include "ui/UiLayout.h"

namespace propwash::platform {
namespace {

bool IsTarget(const GameObject& object) {
    for (int i = 0; i < object.componentCount(); ++i) {
        const Component* component = object.GetComponentAt(i);
        // Disabled components and those about to be destroyed do not count, though another
        // component on the same object still can.
        if (!component->enabled() || component->IsPendingDestroy()) continue;
        if (const auto* graphic = dynamic_cast<const Graphic*>(component); graphic && graphic->raycastTarget) return true;
        if (dynamic_cast<const Button*>(component) || dynamic_cast<const Slider*>(component) ||
            dynamic_cast<const TextInput*>(component)) {
            return true;
        }
    }
    return false;
}

struct Hit {
    GameObject* object = nullptr;
    Rect rect;
};

Hit TopHit(const Scene& scene, Vector2 point) {
    Hit top;
    Vector2 canvasSize = Canvas::ReferenceSize();
    for (const Canvas* canvas : UiLayout::CanvasesInDrawOrder(scene)) {
        UiLayout::Walk(*canvas, canvasSize, [&](const UiLayout::Visit& visit) {
            // The walk runs in drawing order, so each later match replaces the earlier one and the
            // last drawn wins. The clip is tested as well because a row partly scrolled out has a
            // rect reaching beyond its list.
            if (visit.visible && visit.rect.Contains(point) && visit.clip.Contains(point) && IsTarget(visit.object)) top = {&visit.object, visit.rect};
        });
    }
    return top;
}

// The nearest control on the target or above it.
Component* ControlFor(GameObject& target) {
    for (GameObject* object = &target; object; object = object->parent()) {
        for (int i = 0; i < object->componentCount(); ++i) {
            Component* component = object->GetComponentAt(i);
            // A disabled control is passed over and the climb goes on. The interactable flag is
            // not looked at, so a slider or field with it off still receives the click and keeps
            // it from controls above.
            if (component->IsPendingDestroy() || !component->enabled()) continue;
            if (dynamic_cast<Button*>(component) || dynamic_cast<Slider*>(component) ||
                dynamic_cast<TextInput*>(component)) {
                return component;
            }
        }
    }
    return nullptr;
}

}  // namespace

GameObject* UiRaycaster::TopTargetAt(const Scene& scene, Vector2 referencePoint) {
    return TopHit(scene, referencePoint).object;
}

Component* UiRaycaster::ReceiverAt(const Scene& scene, Vector2 referencePoint) {
    GameObject* target = TopTargetAt(scene, referencePoint);
    return target ? ControlFor(*target) : nullptr;
}

bool UiRaycaster::IsBlocked(const Button& button) {
    const GameObject& object = button.gameObject();
    if (!object.activeInHierarchy()) return true;
    Rect rect = UiLayout::RectOf(object);
    // Compares the control reached, not the object hit, so a label lying on the button as its
    // child does not block it.
    return ReceiverAt(object.scene(), rect.center()) != &button;
}

void UiRaycaster::DragSlider(Slider& slider, Vector2 referencePoint) {
    Rect rect = UiLayout::RectOf(slider.gameObject());
    // A slider without width offers no travel to measure along, so its value stays.
    if (rect.width > 0.0f) slider.SetValue(Slider::ValueAtX(referencePoint.x, rect.x, rect.width, rect.height));
}

Component* UiRaycaster::DispatchClick(Scene& scene, Vector2 referencePoint) {
    Hit hit = TopHit(scene, referencePoint);
    Component* receiver = hit.object ? ControlFor(*hit.object) : nullptr;
    InputState& input = scene.engine().input();
    auto* field = dynamic_cast<TextInput*>(receiver);
    // Set on every click, so a click anywhere but on a usable field takes the focus away. This
    // comes before the button's handler runs, so focus the handler sets itself is not undone here.
    input.SetFocusedInput(field && field->interactable ? field : nullptr);
    auto* slider = dynamic_cast<Slider*>(receiver);
    input.SetDraggedControl(slider && slider->interactable ? slider : nullptr);
    if (auto* button = dynamic_cast<Button*>(receiver)) {
        button->Click();
    } else if (slider && slider->interactable) {
        // The press itself already moves the slider to the pointer, without waiting for a drag.
        DragSlider(*slider, referencePoint);
    }
    return receiver;
}

}  // namespace propwash::platform
