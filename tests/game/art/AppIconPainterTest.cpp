/*
 * Renders icons and plane pictures from the shipped catalogue and checks their pixels and sizes
 * rather than comparing them with stored images. The tests share one catalogue, loaded on first
 * use, and each asserts that it loaded before painting. Two of them paint one plane per kind, so
 * that differing outlines go through the same limits; the rounded icon is checked with the
 * catalogue's first plane alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/art/AppIconPainter.h"
#include "game/content/PlaneCatalogue.h"

namespace propwash::art {
namespace {

const PlaneCatalogue& Shipped() {
    // Static, so the plane pointers handed out by OnePerKind stay valid after it returns.
    static PlaneCatalogue catalogue = [] {
        PlaneCatalogue c;
        c.LoadFromFile();
        return c;
    }();
    return catalogue;
}

// The first plane of each kind: their pictures differ most in length and height.
std::vector<const PlaneSpec*> OnePerKind() {
    std::vector<const PlaneSpec*> planes;
    for (PlaneKind kind : {PlaneKind::Fighter, PlaneKind::Bomber, PlaneKind::Jet}) {
        for (const PlaneSpec& plane : Shipped().Planes()) {
            // A kind with no plane adds nothing, so the result can be shorter than three; the
            // safe-circle test asserts the count before it indexes.
            if (plane.kind == kind) {
                planes.push_back(&plane);
                break;
            }
        }
    }
    return planes;
}

TEST(AppIconPainterTest, PlaneOfWidthFillsTheWidthItIsGivenWithoutPassingIt) {
    ASSERT_TRUE(Shipped().IsLoaded()) << Shipped().Error();
    for (const PlaneSpec* plane : OnePerKind()) {
        for (float width : {40.0f, 153.0f, 409.0f}) {
            Canvas picture = AppIconPainter::PlaneOfWidth(*plane, width);
            EXPECT_LE(picture.Width(), width) << plane->id << " at " << width;
            // At 40 the picture must be between 36 and 40 wide.
            EXPECT_GE(picture.Width(), 0.9f * width) << plane->id << " at " << width;
        }
    }
}

// A launcher's mask keeps the central circle only: every plane stays inside it, so outside it the
// icons of different planes are the same scenery, pixel for pixel, to every edge.
TEST(AppIconPainterTest, FullBleedIconKeepsEveryPlaneInsideTheSafeCircle) {
    ASSERT_TRUE(Shipped().IsLoaded()) << Shipped().Error();
    constexpr int kSize = 128;
    std::vector<Canvas> icons;
    for (const PlaneSpec* plane : OnePerKind())
        icons.push_back(AppIconPainter::Paint(*plane, kSize, AppIconPainter::Style::FullBleed));
    ASSERT_EQ(icons.size(), 3u);
    int differingInside = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Measured from the pixel's centre: at size 128 the middle is 64, so columns 63 and 64
            // are both half a pixel from it.
            float distance = std::hypot(x + 0.5f - kSize / 2.0f, y + 0.5f - kSize / 2.0f);
            for (const Canvas& icon : icons) ASSERT_NEAR(icon.At(x, y).a, 1.0f, 1e-4f) << x << "," << y;
            bool same = icons[0].At(x, y) == icons[1].At(x, y) && icons[0].At(x, y) == icons[2].At(x, y);
            if (distance > AppIconPainter::kSafeRadius * kSize) {
                ASSERT_TRUE(same) << "a plane reaches " << x << "," << y << " outside the safe circle";
            } else if (!same) {
                ++differingInside;
            }
        }
    }
    // Guards against icons with no plane, which would match everywhere and pass the loop: more
    // than 1638 of the 16384 pixels must differ.
    EXPECT_GT(differingInside, kSize * kSize / 10) << "the planes are drawn, and large";
}

TEST(AppIconPainterTest, RoundedIconHasClearCornersAndAnOpaqueMiddle) {
    ASSERT_TRUE(Shipped().IsLoaded()) << Shipped().Error();
    const PlaneSpec& plane = Shipped().Planes().front();
    for (int size : {48, 192}) {
        Canvas icon = AppIconPainter::Paint(plane, size, AppIconPainter::Style::Rounded);
        ASSERT_EQ(icon.Width(), size);
        ASSERT_EQ(icon.Height(), size);
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
            EXPECT_EQ(icon.At(x, y).a, 0.0f) << size << ": corner " << x << "," << y;
        }
        EXPECT_NEAR(icon.At(size / 2, size / 2).a, 1.0f, 1e-4f) << size;
        EXPECT_NEAR(icon.At(size / 2, 1).a, 1.0f, 0.05f) << size << ": the top edge's middle";
    }
}

}  // namespace
}  // namespace propwash::art
