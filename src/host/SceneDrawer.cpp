/*
 * Turns a scene into draw calls on a render backend, world first and canvases second, so widgets
 * cover sprites whatever their sortingOrder. The world pass gathers sprite renderers into a member
 * list, sorts them and places them through the camera's view. The canvas pass has UiLayout walk
 * each canvas and hand over rects in reference units, which are scaled to output pixels before the
 * helper for that kind of widget draws them. The helpers keep no state between calls and only read
 * the widgets.
 */
#include "host/SceneDrawer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Camera.h"
#include "engine/Scene.h"
#include "render/SpriteRenderer.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/TextInput.h"
#include "ui/UiLayout.h"

namespace propwash::platform {
namespace {

// The tint a non-interactable or dimmed button's image is drawn with (multiplied in).
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};
// Scaled with the canvas before use: at a scale of 2 it takes 24 output pixels from each side.
constexpr float kTextInputPadding = 12.0f;  // reference pixels left and right of the text

// Works channel by channel, alpha included: opaque white times kDisabledTint is a light grey at
// half opacity.
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The first enabled camera in visiting order wins, and returning false there ends the visit.
// Without one the default view is returned, so callers still get a background and a scale.
Camera::View ViewOf(const Scene& scene) {
    Camera::View view;
    scene.VisitActiveComponents([&view](Component& component) {
        auto* camera = dynamic_cast<Camera*>(&component);
        if (!camera || !camera->enabled()) return true;
        view = camera->view();
        return false;
    });
    return view;
}

// One factor serves both axes and nothing is rounded, so edges may fall between pixels: {10, 20,
// 30, 40} at 1.5 becomes {15, 30, 45, 60}.
PixelRect ToPixels(const Rect& rect, float scale) {
    return {rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale};
}

// The largest rect of the sprite's proportions that fits the box, centred in it. A 200x100 sprite
// has aspect 2; in a 100x100 box at the origin it keeps the width, gets height 50 and moves down
// by 25.
PixelRect FitAspect(PixelRect box, const Sprite& sprite) {
    // Both aspects are quotients, so a side of zero has to be caught before the divisions; the box
    // then comes back as it was.
    if (sprite.width <= 0 || sprite.height <= 0 || box.w <= 0 || box.h <= 0) return box;
    float spriteAspect = static_cast<float>(sprite.width) / static_cast<float>(sprite.height);
    float boxAspect = box.w / box.h;
    PixelRect fitted = box;
    if (spriteAspect > boxAspect) {
        fitted.h = box.w / spriteAspect;
        fitted.y = box.y + (box.h - fitted.h) * 0.5f;
    } else {
        fitted.w = box.h * spriteAspect;
        fitted.x = box.x + (box.w - fitted.w) * 0.5f;
    }
    return fitted;
}

// A button has no picture of its own here: its state shows through the tint of the Image on the
// same object. Without a sprite the box is a flat fill and preserveAspect has no effect.
void DrawImage(const Image& image, PixelRect box, RenderBackend& backend) {
    Color tint = image.color;
    if (const Button* button = image.gameObject().GetComponent<Button>(); button && (!button->interactable || button->dimmed)) {
        tint = Multiply(tint, kDisabledTint);
    }
    if (image.sprite) {
        backend.DrawSprite(*image.sprite, image.preserveAspect ? FitAspect(box, *image.sprite) : box, 0.0f, false, tint);
    } else {
        backend.FillRect(box, tint);
    }
}

// The font size is in reference units like the box was, so it takes the same scale and the text
// keeps its proportion to the widget at every output size.
void DrawLabel(const Label& label, PixelRect box, float scale, RenderBackend& backend) {
    if (label.text.empty()) return;
    TextStyle style;
    style.fontPx = label.fontSize * scale;
    style.color = label.color;
    style.align = label.alignment;
    style.verticalAlign = label.verticalAlignment;
    style.richText = label.richText;
    style.wrap = label.wrap;
    backend.DrawText(label.text, box, style);
}

// A bar with round ends (half discs of the cap picture) or, without the picture, a rectangle.
void DrawPill(PixelRect bar, Color colour, const Slider& slider, RenderBackend& backend) {
    // A slider at value 0 asks for a fill of zero width; leaving here keeps its round ends from
    // showing as well.
    if (bar.w <= 0.0f || bar.h <= 0.0f || colour.a <= 0.0f) return;
    if (!slider.capSprite) {
        backend.FillRect(bar, colour);
        return;
    }
    // Ends no wider than half the bar, so that a short fill is a narrow lens rather than a disc.
    const float cap = std::min(bar.h * 0.5f, bar.w * 0.5f);
    // The same picture makes both ends, mirrored on the left and as it is on the right. A bar 100
    // wide and 20 high gets two caps of 10 and a middle of 80; one only 12 wide gets two caps of 6
    // and a middle of 0.
    backend.DrawSprite(*slider.capSprite, {bar.x, bar.y, cap, bar.h}, 0.0f, true, colour);
    backend.FillRect({bar.x + cap, bar.y, bar.w - 2.0f * cap, bar.h}, colour);
    backend.DrawSprite(*slider.capSprite, {bar.x + bar.w - cap, bar.y, cap, bar.h}, 0.0f, false, colour);
}

// The interactable flag picks between two looks, a plain progress bar and a thin track with a
// handle.
void DrawSlider(const Slider& slider, PixelRect box, RenderBackend& backend) {
    if (!slider.interactable) {
        // A progress bar: the whole box is the track, the fill sits inset in it.
        DrawPill(box, slider.trackColor, slider, backend);
        // The inset is taken from the height on all four sides so that the rim is even. A 200x50
        // box gives an inset of 9 and an inner bar of 182x32, and a value of 0.5 fills 91 of it.
        const float inset = box.h * 0.18f;
        PixelRect inner{box.x + inset, box.y + inset, box.w - 2.0f * inset, box.h - 2.0f * inset};
        DrawPill({inner.x, inner.y, inner.w * slider.value(), inner.h}, slider.fillColor, slider, backend);
        return;
    }
    // The track is the middle 36 per cent of the height, with 32 per cent free above and below: in
    // a box 50 high it starts 16 down and is 18 high.
    PixelRect track{box.x, box.y + box.h * 0.32f, box.w, box.h * 0.36f};
    const float centre = Slider::ThumbCentreX(slider.value(), box.x, box.w, box.h);
    DrawPill(track, slider.trackColor, slider, backend);
    // The fill ends at the thumb's centre, and the handle drawn afterwards hides that end.
    DrawPill({track.x, track.y, centre - track.x, track.h}, slider.fillColor, slider, backend);
    // The handle is a square that fits the box both ways, so a box narrower than it is high makes
    // it smaller.
    const float thumb = std::min(box.h, box.w);
    PixelRect handle{centre - thumb * 0.5f, box.y + (box.h - thumb) * 0.5f, thumb, thumb};
    if (slider.handleSprite) {
        backend.DrawSprite(*slider.handleSprite, handle, 0.0f, false, slider.handleColor);
    } else {
        backend.FillRect(handle, slider.handleColor);
    }
}

// Whether the field is empty is decided by text(), but what is drawn comes from DisplayText(), so
// a password never reaches the backend in the clear. The placeholder has its own colour.
void DrawTextInput(const TextInput& input, PixelRect box, float scale, RenderBackend& backend) {
    bool empty = input.text().empty();
    std::string shown = empty ? input.placeholder : input.DisplayText();
    if (shown.empty()) return;
    TextStyle style;
    style.fontPx = input.fontSize * scale;
    style.color = empty ? input.placeholderColor : input.textColor;
    style.align = TextAlign::Left;
    style.verticalAlign = TextVerticalAlign::Middle;
    style.wrap = false;
    float padding = kTextInputPadding * scale;
    // The width is held at zero: a box 20 pixels wide at scale 1 would otherwise be left with -4
    // after the padding.
    backend.DrawText(shown, {box.x + padding, box.y, std::max(0.0f, box.w - 2.0f * padding), box.h}, style);
}

}  // namespace

void SceneDrawer::Draw(const Scene& scene, RenderBackend& backend) {
    if (!backend.DrawsAnything()) return;
    backend.BeginFrame(ViewOf(scene).background);
    DrawWorld(scene, backend);
    DrawCanvases(scene, backend);
    backend.EndFrame();
}

// The list holds borrowed pointers and is filled anew on each call. Between calls they may point
// to objects that are gone, so nothing may read it outside this method.
void SceneDrawer::DrawWorld(const Scene& scene, RenderBackend& backend) {
    _sprites.clear();
    scene.VisitActiveComponents([this](Component& component) {
        auto* renderer = dynamic_cast<SpriteRenderer*>(&component);
        // A renderer with a canvas above it does not belong to the world and is left out of this
        // pass.
        if (renderer && renderer->enabled() && UiLayout::CanvasOf(renderer->gameObject()) == nullptr) {
            _sprites.push_back(renderer);
        }
        return true;
    });
    // The sort has to be stable: sprites of equal sortingOrder keep the order of the visit, which
    // a plain sort may change.
    std::stable_sort(_sprites.begin(), _sprites.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });

    Camera::View view = ViewOf(scene);
    int width = backend.Width();
    int height = backend.Height();
    // The scale follows from the output's height alone, so a wider window does not make the
    // sprites larger.
    float ppu = view.PixelsPerUnit(height);
    for (const SpriteRenderer* renderer : _sprites) {
        const Transform& placement = renderer->transform();
        Vector2 scale = placement.lossyScale();
        Vector2 size = renderer->DrawnSize();
        // A size must be positive, so the sign of the x scale is dropped here and comes back below
        // in pictureFlip.
        float w = size.x * std::fabs(scale.x) * ppu;
        float h = size.y * std::fabs(scale.y) * ppu;
        if (w <= 0.0f || h <= 0.0f) continue;
        Vector2 centre = view.WorldToScreen(placement.position().xy(), width, height);
        PixelRect box{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};

        // The object's mirror, then the picture's own mirror (and a negative x scale), then the turn:
        // flip·R(a)·flip = R(−a), and the backend wants the turn applied after its flip.
        bool objectFlip = placement.worldFlipX();
        // The inequality is an exclusive or: flipX together with a negative x scale cancels out.
        bool pictureFlip = renderer->flipX != (scale.x < 0.0f);
        float angle = placement.rotation();
        if (pictureFlip) angle = -angle;
        bool flip = objectFlip != pictureFlip;
        // With a rotation of 30, a picture flip alone gives flip and 30, an object flip alone
        // gives flip and -30, and both together give no flip and -30.
        float screenAngle = flip ? -angle : angle;
        if (renderer->sprite) {
            backend.DrawSprite(*renderer->sprite, box, screenAngle, flip, renderer->color);
        } else {
            backend.FillRect(box, renderer->color);
        }
    }
}

void SceneDrawer::DrawCanvases(const Scene& scene, RenderBackend& backend) {
    int width = backend.Width();
    int height = backend.Height();
    // Size and scale belong together: the walk lays out in units of canvasSize, and scale turns
    // those units into output pixels.
    Vector2 canvasSize = Canvas::ReferenceSizeFor(width, height);
    float scale = Canvas::ScaleFor(width, height);
    const Rect whole{0.0f, 0.0f, canvasSize.x, canvasSize.y};
    for (const Canvas* canvas : UiLayout::CanvasesInDrawOrder(scene)) {
        // Rows of a scrolled list are drawn only inside its view, as they are clicked only there.
        Rect clip = whole;
        UiLayout::Walk(*canvas, canvasSize, [&](const UiLayout::Visit& visit) {
            if (!visit.visible) return;
            // The local clip mirrors what the backend holds, so SetClip is called only when the
            // clip changes from one visit to the next.
            if (visit.clip != clip) {
                clip = visit.clip;
                backend.SetClip(clip == whole ? std::nullopt : std::optional(ToPixels(clip, scale)));
            }
            PixelRect box = ToPixels(visit.rect, scale);
            const GameObject& object = visit.object;
            // Components are drawn in their order on the object, so a Label after an Image is
            // written over the picture.
            for (int i = 0; i < object.componentCount(); ++i) {
                const Component* component = object.GetComponentAt(i);
                if (!component->enabled()) continue;
                if (const auto* image = dynamic_cast<const Image*>(component)) {
                    DrawImage(*image, box, backend);
                } else if (const auto* label = dynamic_cast<const Label*>(component)) {
                    DrawLabel(*label, box, scale, backend);
                } else if (const auto* slider = dynamic_cast<const Slider*>(component)) {
                    DrawSlider(*slider, box, backend);
                } else if (const auto* input = dynamic_cast<const TextInput*>(component)) {
                    DrawTextInput(*input, box, scale, backend);
                }
            }
        });
        // The next canvas starts out assuming that no clip is set, so one left by the last widget
        // would cut into it or into whatever is drawn next.
        if (clip != whole) backend.SetClip(std::nullopt);
    }
}

}  // namespace propwash::platform
