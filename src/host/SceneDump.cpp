/*
 * Writes a scene as one line of JSON. The canvases are laid out first to find where objects can be
 * clicked; then one visit over the active components sorts each widget into the list of its kind,
 * and the lists are moved into the final object. The hit boxes have to be ready before that visit,
 * because a button's entry looks its box up while it is being made.
 */
#include "host/SceneDump.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "engine/ObjectPath.h"
#include "engine/Scene.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/TextInput.h"
#include "ui/UiLayout.h"

namespace propwash::platform {
namespace {

// Floats print in their shortest round-trip form ("0.8", not 0.800000011920929); keys keep their order.
using JsonValue = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

JsonValue ColorJson(const Color& color) { return JsonValue::array({color.r, color.g, color.b, color.a}); }

// The path is set first so that it leads every entry, as keys keep the order they were added in.
JsonValue Element(const Component& component) {
    JsonValue element = JsonValue::object();
    element["path"] = ObjectPath::Of(component.gameObject());
    return element;
}

// Where each object can be clicked: its rect within its lists' views (empty when scrolled out).
std::unordered_map<const GameObject*, Rect> HitBoxes(const Scene& scene) {
    std::unordered_map<const GameObject*, Rect> boxes;
    // Boxes are kept in reference units; BoxJson scales them when they are written.
    const Vector2 canvasSize = Canvas::ReferenceSize();
    for (const Canvas* canvas : UiLayout::CanvasesInDrawOrder(scene)) {
        UiLayout::Walk(*canvas, canvasSize, [&boxes](const UiLayout::Visit& visit) {
            // The clickable part is the overlap of rect and clip. A row from y 90 to 130 in a view
            // from 100 to 300 gives top 100 and bottom 130, so a height of 30.
            const float left = std::max(visit.rect.x, visit.clip.x);
            const float top = std::max(visit.rect.y, visit.clip.y);
            const float right = std::min(visit.rect.xMax(), visit.clip.xMax());
            const float bottom = std::min(visit.rect.yMax(), visit.clip.yMax());
            // The comparisons are strict: a row that only touches the edge of its view has no area
            // to click.
            const bool shown = visit.visible && right > left && bottom > top;
            boxes[&visit.object] = shown ? Rect{left, top, right - left, bottom - top} : Rect{left, top, 0.0f, 0.0f};
        });
    }
    return boxes;
}

// Gathers the entries during one visit. The scale and the hit boxes must be set before the first
// Add. The boxes are keyed by object address, so they hold only while the scene's objects stay
// alive.
struct Widgets {
    float pixelsPerReference = 1.0f;
    std::unordered_map<const GameObject*, Rect> hitBoxes;

    JsonValue labels = JsonValue::array();
    JsonValue images = JsonValue::array();
    JsonValue buttons = JsonValue::array();
    JsonValue sliders = JsonValue::array();
    JsonValue inputs = JsonValue::array();

    JsonValue BoxJson(const GameObject& object) const {
        // An object that no canvas walk came across has no entry and is written as four zeros, the
        // same size as one that is hidden.
        auto found = hitBoxes.find(&object);
        const Rect box = found == hitBoxes.end() ? Rect{} : found->second;
        const float k = pixelsPerReference;
        return JsonValue::array({box.x * k, box.y * k, box.width * k, box.height * k});
    }

    // A component is one kind at most, so the first cast that fits decides, and kinds without a
    // branch are passed over.
    void Add(const Component& component) {
        if (const auto* label = dynamic_cast<const Label*>(&component)) {
            JsonValue element = Element(*label);
            element["text"] = label->text;
            element["color"] = ColorJson(label->color);
            // Scaled like the button boxes so that both are in one unit: a size of 40 at 0.5 is
            // written as 20.
            element["fontSize"] = label->fontSize * pixelsPerReference;
            labels.push_back(std::move(element));
        } else if (const auto* image = dynamic_cast<const Image*>(&component)) {
            JsonValue element = Element(*image);
            // An image without a sprite gives null, which a reader can tell from a sprite whose
            // name is empty.
            element["sprite"] = image->sprite ? JsonValue(image->sprite->name) : JsonValue(nullptr);
            element["color"] = ColorJson(image->color);
            images.push_back(std::move(element));
        } else if (const auto* button = dynamic_cast<const Button*>(&component)) {
            JsonValue element = Element(*button);
            element["handler"] = button->handlerName;
            element["blocked"] = button->IsBlocked();
            element["interactable"] = button->interactable;
            element["dimmed"] = button->dimmed;
            element["box"] = BoxJson(button->gameObject());
            buttons.push_back(std::move(element));
        } else if (const auto* slider = dynamic_cast<const Slider*>(&component)) {
            JsonValue element = Element(*slider);
            element["value"] = slider->value();
            sliders.push_back(std::move(element));
        } else if (const auto* input = dynamic_cast<const TextInput*>(&component)) {
            JsonValue element = Element(*input);
            element["text"] = input->DisplayText();  // dots in password mode
            inputs.push_back(std::move(element));
        }
    }
};

}  // namespace

std::string SceneDump::Json(const Scene& scene, double timeSeconds, float pixelsPerReference) {
    Widgets widgets;
    widgets.pixelsPerReference = pixelsPerReference;
    widgets.hitBoxes = HitBoxes(scene);
    scene.VisitActiveComponents([&widgets](Component& component) {
        // The visit already keeps to active objects; this check also drops components that are
        // switched off themselves.
        if (component.isActiveAndEnabled()) widgets.Add(component);
        return true;
    });
    JsonValue line = JsonValue::object();
    line["scene"] = scene.index();
    // The JSON type stores floats, so the time loses precision as it grows: after an hour its
    // steps are about a quarter of a millisecond.
    line["time"] = static_cast<float>(timeSeconds);
    line["labels"] = std::move(widgets.labels);
    line["images"] = std::move(widgets.images);
    line["buttons"] = std::move(widgets.buttons);
    line["sliders"] = std::move(widgets.sliders);
    line["inputs"] = std::move(widgets.inputs);
    // Text that is not valid UTF-8 is shown with replacement characters rather than stopping the run.
    return line.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

}  // namespace propwash::platform
