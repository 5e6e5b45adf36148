/*
 * Assembles interface widgets: each creating helper makes an object in its parent's scene and
 * gives it a RectTransform, and the Add helpers then put images, labels, buttons or sliders on it.
 * The larger pieces are chains of the smaller ones, with siblings created in the order they are to
 * be drawn. Nothing is kept here between calls. Pin and AcrossTop only adjust a RectTransform that
 * is already there, so the object must be placed first.
 */
#include "scenes/WidgetKit.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/RectTransform.h"

namespace propwash {

using platform::GameObject;
using platform::Vector2;

namespace {

GameObject& NewObject(std::string name, GameObject& parent) {
    return *parent.scene().CreateObject(std::move(name), &parent);
}

}  // namespace

GameObject& WidgetKit::Widget(std::string name, GameObject& parent, Vector2 anchor, Vector2 position, Vector2 size) {
    GameObject& object = NewObject(std::move(name), parent);
    object.AddComponent<platform::RectTransform>()->Place(anchor, position, size);
    return object;
}

GameObject& WidgetKit::Filling(std::string name, GameObject& parent, float inset) {
    GameObject& object = NewObject(std::move(name), parent);
    object.AddComponent<platform::RectTransform>()->Stretch(inset);
    return object;
}

// With the pivot in the middle, the centre shifts by half the difference of opposite insets and
// the size shrinks by their sum. Across a full parent 1000 wide, left 100 and right 20 give an
// offset of 40 and a size change of -120: 880 wide, centred at 540, so from 100 to 980.
ScreenShapeLayout::Placement WidgetKit::Span(Vector2 anchorMin, Vector2 anchorMax, float left, float bottom,
                                             float right, float top) {
    return {anchorMin, anchorMax, {0.5f, 0.5f}, {(left - right) * 0.5f, (bottom - top) * 0.5f},
            {-(left + right), -(bottom + top)}};
}

GameObject& WidgetKit::Spanning(std::string name, GameObject& parent, Vector2 anchorMin, Vector2 anchorMax,
                                float left, float bottom, float right, float top) {
    GameObject& object = NewObject(std::move(name), parent);
    auto* rect = object.AddComponent<platform::RectTransform>();
    const ScreenShapeLayout::Placement placement = Span(anchorMin, anchorMax, left, bottom, right, top);
    rect->anchorMin = placement.anchorMin;
    rect->anchorMax = placement.anchorMax;
    rect->pivot = placement.pivot;
    rect->anchoredPosition = placement.anchoredPosition;
    rect->sizeDelta = placement.sizeDelta;
    return object;
}

// Each component is a switch around 0.5, not a scale: (1, 0) gives (0.964, 0.047).
Vector2 WidgetKit::InnerRimCorner(Vector2 corner) {
    return {corner.x > 0.5f ? 1.0f - kInnerRimX : kInnerRimX, corner.y > 0.5f ? 1.0f - kInnerRimY : kInnerRimY};
}

// sizeDelta is left alone, so it stays the size only if the anchors were equal before; a stretched
// widget would have its negative inset taken as a size.
void WidgetKit::Pin(GameObject& object, Vector2 anchor, Vector2 pivot, Vector2 position) {
    auto* rect = object.GetComponent<platform::RectTransform>();
    rect->anchorMin = anchor;
    rect->anchorMax = anchor;
    rect->pivot = pivot;
    rect->anchoredPosition = position;
}

// The pivot on the top edge makes `top` the distance down whatever the height. In a parent 1000
// wide, an inset of 40 leaves a width of 920.
void WidgetKit::AcrossTop(GameObject& object, float top, float height, float inset) {
    auto* rect = object.GetComponent<platform::RectTransform>();
    rect->anchorMin = {0.0f, 1.0f};
    rect->anchorMax = {1.0f, 1.0f};
    rect->pivot = {0.5f, 1.0f};
    rect->anchoredPosition = {0.0f, -top};
    rect->sizeDelta = {-2.0f * inset, height};
}

platform::Label& WidgetKit::AddLabel(GameObject& object, std::string text, float fontSize, platform::Color colour,
                                     platform::TextAlign align) {
    auto* label = object.AddComponent<platform::Label>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = colour;
    label->alignment = align;
    return *label;
}

platform::Image& WidgetKit::AddImage(GameObject& object, platform::SpritePtr sprite, platform::Color colour,
                                     Clicks clicks) {
    auto* image = object.AddComponent<platform::Image>();
    image->sprite = std::move(sprite);
    image->color = colour;
    // Set in both cases, because a Graphic takes clicks by default.
    image->raycastTarget = clicks == Clicks::Catch;
    return *image;
}

platform::Button& WidgetKit::AddButton(std::string name, GameObject& parent, Vector2 anchor, Vector2 position,
                                       Vector2 size, art::ButtonColor colour, std::string caption, float fontSize,
                                       std::string handlerName, std::function<void()> handler,
                                       CaptionPlace captionPlace) {
    GameObject& object = Widget(std::move(name), parent, anchor, position, size);
    AddImage(object, art::SpriteLibrary::Button(colour), platform::Color::White(), Clicks::Catch);
    auto* button = object.AddComponent<platform::Button>();
    button->SetHandler(std::move(handlerName), std::move(handler));
    GameObject& text = Filling("Text", object, captionPlace.inset);
    // Filling resets the offset to zero, so the lift has to come after it. With kAboveLip a button
    // 100 tall raises its text by 3.
    text.GetComponent<platform::RectTransform>()->anchoredPosition = {0.0f, size.y * captionPlace.lift};
    AddLabel(text, std::move(caption), fontSize, platform::Color::White());
    return *button;
}

platform::Button& WidgetKit::AddTab(std::string name, GameObject& parent, Vector2 anchor, Vector2 position, Vector2 size,
                                    art::ButtonColor colour, std::string caption, float fontSize, std::string handlerName,
                                    std::function<void()> handler) {
    // The face's name is built while `name` still holds its text; the tab's own line below moves
    // it away.
    GameObject& face = Widget(name + "Face", parent, anchor, {}, size);
    // Widget puts the pivot at the anchor, so Pin has to follow to set it top left. Face and tab
    // get the same values and so coincide.
    Pin(face, anchor, {0.0f, 1.0f}, position);
    AddImage(face, art::SpriteLibrary::Button(colour), platform::Color::White(), Clicks::PassThrough);
    GameObject& tab = Widget(std::move(name), parent, anchor, {}, size);
    Pin(tab, anchor, {0.0f, 1.0f}, position);
    AddImage(tab, art::SpriteLibrary::TabMark(), platform::Color::White(), Clicks::Catch);
    auto* button = tab.AddComponent<platform::Button>();
    button->SetHandler(std::move(handlerName), std::move(handler));
    GameObject& text = Filling("Text", tab, kAboveLip.inset);
    text.GetComponent<platform::RectTransform>()->anchoredPosition = {0.0f, size.y * kAboveLip.lift};
    AddLabel(text, std::move(caption), fontSize, platform::Color::White());
    return *button;
}

platform::Slider& WidgetKit::AddSlider(GameObject& object) {
    auto* slider = object.AddComponent<platform::Slider>();
    slider->capSprite = art::SpriteLibrary::SliderCap();
    slider->handleSprite = art::SpriteLibrary::SliderThumb();
    return *slider;
}

// Works for AddTab's buttons too, as their caption is also a child. The button must contain a
// label, since the result is dereferenced.
platform::Label& WidgetKit::CaptionOf(platform::Button& button) {
    return *button.gameObject().GetComponentInChildren<platform::Label>();
}

GameObject& WidgetKit::Modal(std::string name, GameObject& canvas, Vector2 windowSize, std::string title) {
    GameObject& panel = Filling(std::move(name), canvas);
    AddImage(panel, nullptr, art::Palette::kModalDim, Clicks::Catch);
    GameObject& window = Widget("Window", panel, {0.5f, 0.5f}, {0.0f, 0.0f}, windowSize);
    AddImage(window, art::SpriteLibrary::ResultPanel(), platform::Color::White(), Clicks::Catch);
    // The picture's header band: from the rim (3 % of the height) down to the divider (17 %).
    const float band = windowSize.y * 0.14f;
    // A window 600 tall gets a band of 84 starting 18 below its top, and a title of size 50.4; the
    // limit of 64 takes over from a height of about 762.
    GameObject& heading = Widget("Title", window, {0.5f, 1.0f}, {0.0f, -windowSize.y * 0.03f}, {windowSize.x - 80.0f, band});
    AddLabel(heading, std::move(title), std::min(64.0f, band * 0.6f), art::Palette::kTitle);
    // The panel is hidden, not the returned window, so showing the modal means activating the
    // window's parent.
    panel.SetActive(false);
    return window;
}

}  // namespace propwash
