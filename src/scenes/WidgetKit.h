#pragma once

#include <functional>
#include <string>

#include "base/Color.h"
#include "base/Vector.h"
#include "game/art/Palette.h"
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
class Slider;
}  // namespace platform

// Building blocks of the menu's and the flight's interfaces, in reference pixels (1920×1080, y up
// from the anchor). Captions are white on the game's buttons; text on panels is light on the dark
// panel picture (the colours are named in art::Palette).
class WidgetKit {
public:
    // Whether an image takes the clicks that land on it. A button's picture, and a panel or screen
    // that must keep clicks from the buttons behind it, catch them; a decoration lets them pass to
    // whatever lies under it. Every image states which it is.
    enum class Clicks { Catch, PassThrough };

    // Where a button's caption (its child "Text") sits: its edges `inset` pixels inside the
    // button's, raised by `lift` times the button's height.
    struct CaptionPlace {
        float inset;
        float lift;
    };
    // The menu's captions sit above the lip at the foot of the button picture.
    static constexpr CaptionPlace kAboveLip{10.0f, 0.03f};

    // Where the parts of the panel picture (art::UiPainter::Panel, painted at 1000 × 760 and
    // stretched over a modal window) fall, as fractions of the window's width or height: the faint
    // line inside the bright rim, its corner radii, and the divider under the header band (from the
    // window's top). Widgets keep inside the faint line and clear of the divider.
    static constexpr float kInnerRimX = 0.036f;
    static constexpr float kInnerRimY = 0.047f;
    static constexpr float kInnerCornerX = 0.0342f;
    static constexpr float kInnerCornerY = 0.045f;
    static constexpr float kHeaderDivider = 0.17f;
    // The bright rim over the header band, as a fraction of the window's height.
    static constexpr float kHeaderRim = 0.03f;
    // Room between the divider and the text under it, reference pixels.
    static constexpr float kBelowDivider = 30.0f;

    // The anchor at a corner of a window's inner rim: corner (0, 1) top left, (1, 1) top right,
    // (0, 0) bottom left, (1, 0) bottom right.
    static platform::Vector2 InnerRimCorner(platform::Vector2 corner);
    // The window's header band ends this far below its top (reference pixels).
    static float HeaderBottom(float windowHeight) { return kHeaderDivider * windowHeight; }
    // The centre of the window's header band (between the rim and the divider), in reference pixels
    // above the window's centre.
    static float HeaderCentre(float windowHeight) {
        return windowHeight * (0.5f - (kHeaderRim + kHeaderDivider) * 0.5f);
    }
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
                                     platform::Color colour = art::Palette::kText,
                                     platform::TextAlign align = platform::TextAlign::Center);
    static platform::Image& AddImage(platform::GameObject& object, platform::SpritePtr sprite, platform::Color colour,
                                     Clicks clicks);

    // A button with the game's button picture (which catches clicks) and a white caption (its
    // child "Text").
    static platform::Button& AddButton(std::string name, platform::GameObject& parent, platform::Vector2 anchor,
                                       platform::Vector2 position, platform::Vector2 size, art::ButtonColor colour,
                                       std::string caption, float fontSize, std::string handlerName,
                                       std::function<void()> handler, CaptionPlace captionPlace = kAboveLip);
    // A tab of a window: a button picture in `colour` under the tab itself, which carries the tab
    // mark (its image, which the tab's owner tints to show the chosen tab), the button and the
    // caption (child "Text"). The picture is the sibling "<name>Face" just before it, so that it is
    // drawn first. Both are placed at `anchor` of the parent with the pivot at (0, 1).
    static platform::Button& AddTab(std::string name, platform::GameObject& parent, platform::Vector2 anchor,
                                    platform::Vector2 position, platform::Vector2 size, art::ButtonColor colour,
                                    std::string caption, float fontSize, std::string handlerName,
                                    std::function<void()> handler);
    // A slider with the rounded look (round ends, a round thumb) on the object.
    static platform::Slider& AddSlider(platform::GameObject& object);
    // The caption label of a button made by AddButton.
    static platform::Label& CaptionOf(platform::Button& button);

    // A modal panel: a dim layer over the whole screen that swallows clicks, and a centred window
    // with the panel picture and a title. Returns the window; the panel is the window's parent.
    // The panel starts hidden.
    static platform::GameObject& Modal(std::string name, platform::GameObject& canvas, platform::Vector2 windowSize,
                                       std::string title);
};

}  // namespace propwash
