#pragma once

#include <functional>
#include <string>

#include "base/Color.h"
#include "base/Vector.h"
#include "game/art/SpriteLibrary.h"
#include "game/menu/ScreenShapeLayout.h"
#include "render/RenderBackend.h"
#include "render/Sprite.h"

namespace propwash {

namespace platform {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace platform

// Building blocks of the menu's interface, in reference pixels (1920×1080, y up from the anchor).
// Captions are white on the game's buttons; text on panels is light on the dark panel picture.
class MenuWidgets {
public:
    static constexpr platform::Color kText{0.93f, 0.95f, 1.0f, 1.0f};
    static constexpr platform::Color kTitle{1.0f, 0.85f, 0.4f, 1.0f};
    static constexpr platform::Color kMuted{0.7f, 0.76f, 0.86f, 1.0f};
    static constexpr platform::Color kDim{0.0f, 0.0f, 0.0f, 0.62f};
    static constexpr platform::Color kStrip{0.06f, 0.1f, 0.2f, 0.82f};

    // Where the parts of the panel picture (art::UiPainter::Panel, painted at 1000 × 760 and
    // stretched over a modal window) fall, as fractions of the window's width or height: the faint
    // line inside the bright rim, its corner radii, and the divider under the header band (from the
    // window's top). Widgets keep inside the faint line and clear of the divider.
    static constexpr float kInnerRimX = 0.036f;
    static constexpr float kInnerRimY = 0.047f;
    static constexpr float kInnerCornerX = 0.0342f;
    static constexpr float kInnerCornerY = 0.045f;
    static constexpr float kHeaderDivider = 0.17f;
    // Room between the divider and the text under it, reference pixels.
    static constexpr float kBelowDivider = 30.0f;

    // The anchor at a corner of a window's inner rim: corner (0, 1) top left, (1, 1) top right,
    // (0, 0) bottom left, (1, 0) bottom right.
    static platform::Vector2 InnerRimCorner(platform::Vector2 corner);
    // The window's header band ends this far below its top (reference pixels).
    static float HeaderBottom(float windowHeight) { return kHeaderDivider * windowHeight; }
    // Moves a widget to one anchor point with the given pivot and offset; its size stays.
    static void Pin(platform::GameObject& object, platform::Vector2 anchor, platform::Vector2 pivot,
                    platform::Vector2 position);

    // A widget anchored at one point of its parent (its pivot there too) with a fixed size.
    static platform::GameObject& Widget(std::string name, platform::GameObject& parent, platform::Vector2 anchor,
                                        platform::Vector2 position, platform::Vector2 size);
    // A widget filling its parent, inset by `inset` on every side.
    static platform::GameObject& Filling(std::string name, platform::GameObject& parent, float inset = 0.0f);
    // A widget spanning its parent between two anchors, with offsets of its edges in pixels
    // (left, bottom, right, top; positive insets move the edges inwards).
    static platform::GameObject& Spanning(std::string name, platform::GameObject& parent, platform::Vector2 anchorMin,
                                          platform::Vector2 anchorMax, float left, float bottom, float right,
                                          float top);

    // The placement Spanning gives, for a second layout (ScreenShapeLayout).
    static ScreenShapeLayout::Placement Span(platform::Vector2 anchorMin, platform::Vector2 anchorMax, float left,
                                        float bottom, float right, float top);
    // Makes a widget span its parent's width less `inset` on each side, its top `top` below the
    // parent's top, `height` tall.
    static void AcrossTop(platform::GameObject& object, float top, float height, float inset = 0.0f);

    static platform::Label& AddLabel(platform::GameObject& object, std::string text, float fontSize,
                                     platform::Color colour = kText,
                                     platform::TextAlign align = platform::TextAlign::Center);
    // raycastTarget false: a decoration that never takes a click.
    static platform::Image& AddImage(platform::GameObject& object, platform::SpritePtr sprite,
                                     platform::Color colour = platform::Color::White(), bool raycastTarget = false);

    // A button with the game's button picture and a white caption (its child "Text").
    static platform::Button& AddButton(std::string name, platform::GameObject& parent, platform::Vector2 anchor,
                                       platform::Vector2 position, platform::Vector2 size, art::ButtonColor colour,
                                       std::string caption, float fontSize, std::string handlerName,
                                       std::function<void()> handler);
    // The caption label of a button made by AddButton.
    static platform::Label& CaptionOf(platform::Button& button);

    // A modal panel: a dim layer over the whole screen that swallows clicks, and a centred window
    // with the panel picture and a title. Returns the window; the panel is the window's parent.
    // The panel starts hidden.
    static platform::GameObject& Modal(std::string name, platform::GameObject& canvas, platform::Vector2 windowSize,
                                       std::string title);
};

}  // namespace propwash
