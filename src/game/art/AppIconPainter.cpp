#include "game/art/AppIconPainter.h"

#include <algorithm>
#include <cmath>

#include "game/art/PlanePainter.h"
#include "game/art/SceneryPainter.h"
#include "game/art/SpriteLibrary.h"

namespace propwash::art {
namespace {

// A square of the scenery, as tall as the background tile, from its middle.
Canvas SceneryOfSide(int size) {
    float pixelsPerUnit = static_cast<float>(size) / SpriteLibrary::kBackgroundHeight;
    Canvas scenery =
        SceneryPainter::Background(pixelsPerUnit, SpriteLibrary::kBackgroundWidth, SpriteLibrary::kBackgroundHeight);
    return scenery.Cropped((scenery.Width() - size) / 2, scenery.Height() - size, size, size);
}

void Composite(Canvas& onto, const Canvas& picture, int left, int top) {
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) onto.Blend(left + x, top + y, picture.At(x, y), 1.0f);
    }
}

// The largest plane picture whose diagonal fits in a circle of `radius`.
Canvas PlaneInCircle(const PlaneSpec& plane, float radius) {
    Canvas probe = AppIconPainter::PlaneOfWidth(plane, 2.0f * radius);
    float diagonal = std::hypot(static_cast<float>(probe.Width()), static_cast<float>(probe.Height()));
    if (diagonal <= 2.0f * radius) return probe;
    return AppIconPainter::PlaneOfWidth(plane, probe.Width() * 2.0f * radius / diagonal);
}

}  // namespace

Canvas AppIconPainter::PlaneOfWidth(const PlaneSpec& plane, float width) {
    // A picture is a little wider than the plane's length (propeller, flame, margin): paint once at
    // a guess, then again at the scale that makes its width fit.
    float guess = width / PlanePainter::LengthOf(plane);
    Canvas first = PlanePainter::Paint(plane, guess);
    if (first.Width() <= width) return first;
    float scale = width / static_cast<float>(first.Width());
    Canvas second = PlanePainter::Paint(plane, guess * scale);
    for (float shrink = 0.98f; second.Width() > width && shrink > 0.5f; shrink -= 0.02f) {
        second = PlanePainter::Paint(plane, guess * scale * shrink);
    }
    return second;
}

Canvas AppIconPainter::Paint(const PlaneSpec& plane, int size, Style style) {
    Canvas scenery = SceneryOfSide(size);
    float side = static_cast<float>(size);
    Canvas picture = style == Style::Rounded ? PlaneOfWidth(plane, kRoundedPlaneSpan * side)
                                             : PlaneInCircle(plane, kSafeRadius * side);
    Composite(scenery, picture, (size - picture.Width()) / 2, (size - picture.Height()) / 2);
    if (style == Style::FullBleed) return scenery;
    Canvas rounded(size, size);
    rounded.Fill(Shape::RoundedBox({0.0f, 0.0f}, {side, side}, kCornerRadius * side),
                 [&scenery](Vec2 p) { return scenery.At(static_cast<int>(p.x), static_cast<int>(p.y)); });
    return rounded;
}

}  // namespace propwash::art
