/*
 * Checks a 2D canvas by drawing whole frames and reading the resulting pixels back, with the same
 * expectations applied to each canvas kind the harness list supplies. A test builds small sprites
 * or text styles, draws them over a known background through the fixture, then samples single
 * pixels or counts the pixels that differ from the background in a region. Comparing the count in
 * a region with the count over the whole frame shows that nothing landed elsewhere. Exact
 * comparisons are used where edges must be sharp, and tolerances where filtering or blending
 * rounds the colour. A few tests also watch the canvas counters and the log, which carry over
 * between frames of one test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/render/CanvasHarness.h"
#include "tests/render/PixelChecks.h"
#include "tests/support/LogCapture.h"

using namespace propwash::platform;
using namespace pixel;

namespace {

// Two by two pixels: red top-left, blue top-right, green bottom-left, white bottom-right.
std::shared_ptr<Sprite> Quadrants() {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "quadrants";
    sprite->width = 2;
    sprite->height = 2;
    // Rows run from the top and each row from the left, so index 1 is the top-right pixel.
    sprite->pixels = {kRed, kBlue, kGreen, kWhite};
    return sprite;
}

// Builds an opaque or translucent square of one colour, packed as 0xRRGGBBAA. Its name is the same
// whatever the colour, so a test that needs two distinct sprites must rename one.
std::shared_ptr<Sprite> Solid(std::uint32_t rgba, int size = 4) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = "solid";
    sprite->width = size;
    sprite->height = size;
    // Casting the first factor makes the product a size_t rather than an int.
    sprite->pixels.assign(std::size_t(size) * size, rgba);
    return sprite;
}

// Colours in reading order, the same order as the pixels in Quadrants, so an upright sprite's
// expectation can be copied from there.
struct Quarters {
    std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
};

class CanvasTest : public ::testing::TestWithParam<HarnessKind> {
protected:
    // A new harness for each test means the upload and rasterise counters and any cached sprites
    // start afresh; the counting tests rely on that.
    void SetUp() override { frame = GetParam().make(320, 200); }

    // Each call is one complete frame that starts from the background, so ink from an earlier call
    // must not show up in later counts.
    void Draw(const std::function<void(FrameCanvas&)>& draw) { frame->DrawFrame(kBackground, draw); }
    // The upper bounds are exclusive: a region of 0, 0, 320, 200 covers the whole 320 x 200 frame.
    int Inked(int x0, int y0, int x1, int y1) const { return CountInked(*frame, x0, y0, x1, y1); }
    int InkedEverywhere() const { return Inked(0, 0, frame->Width(), frame->Height()); }

    // The middle of each quarter of the rect, away from the filtered seams.
    Quarters QuartersOf(PixelRect rect) const {
        // For the rect {100, 40, 120, 120} this samples x 130 and 190, y 70 and 130, each 30
        // pixels from the seams at x 160 and y 100. On a sprite two pixels wide these points are
        // also the centres of its enlarged pixels, where filtering mixes in the least of a
        // neighbour.
        int left = static_cast<int>(rect.x + rect.w * 0.25f), right = static_cast<int>(rect.x + rect.w * 0.75f);
        int top = static_cast<int>(rect.y + rect.h * 0.25f), bottom = static_cast<int>(rect.y + rect.h * 0.75f);
        return {frame->PixelAt(left, top), frame->PixelAt(right, top), frame->PixelAt(left, bottom),
                frame->PixelAt(right, bottom)};
    }

    std::unique_ptr<CanvasHarness> frame;
};

// Sprites are filtered, so a few levels bleed in from the neighbouring quarter.
void ExpectQuarters(const Quarters& actual, const Quarters& expected, const std::string& what) {
    EXPECT_TRUE(Near(actual.topLeft, expected.topLeft, 8)) << what << " top-left " << Hex(actual.topLeft);
    EXPECT_TRUE(Near(actual.topRight, expected.topRight, 8)) << what << " top-right " << Hex(actual.topRight);
    EXPECT_TRUE(Near(actual.bottomLeft, expected.bottomLeft, 8)) << what << " bottom-left " << Hex(actual.bottomLeft);
    EXPECT_TRUE(Near(actual.bottomRight, expected.bottomRight, 8))
        << what << " bottom-right " << Hex(actual.bottomRight);
}

}  // namespace

TEST_P(CanvasTest, ClearsToTheBackground) {
    Draw([](FrameCanvas&) {});
    EXPECT_EQ(InkedEverywhere(), 0);
    EXPECT_EQ(frame->PixelAt(0, 0), kBackgroundRgba);
}

TEST_P(CanvasTest, DrawsSpritesWhereAskedTurnedAndFlipped) {
    auto sprite = Quadrants();
    // The case that both flips and turns pins down the order. Mirrored, the picture reads blue,
    // red, white, green; a counter-clockwise quarter turn then gives red, green, blue, white.
    // Turning first and mirroring afterwards would give white, blue, green, red. The 450 degree
    // case must match 90, so angles beyond a full turn wrap round.
    struct Case {
        const char* what;
        float rotation;
        bool flip;
        Quarters expected;
    };
    // A quarter turn counter-clockwise brings the top-right corner to the top-left. Flipping
    // mirrors the picture before it turns.
    const std::vector<Case> cases = {
        {"upright", 0, false, {kRed, kBlue, kGreen, kWhite}},
        {"flipped", 0, true, {kBlue, kRed, kWhite, kGreen}},
        {"turned 90", 90, false, {kBlue, kWhite, kRed, kGreen}},
        {"turned -90", -90, false, {kGreen, kRed, kWhite, kBlue}},
        {"turned 180", 180, false, {kWhite, kGreen, kBlue, kRed}},
        {"flipped and turned 90", 90, true, {kRed, kGreen, kBlue, kWhite}},
        {"turned 450", 450, false, {kBlue, kWhite, kRed, kGreen}},
    };
    // A square maps onto itself under quarter turns about its centre, so the same sample points
    // and outer bands serve each case.
    PixelRect where{100, 40, 120, 120};
    for (const Case& c : cases) {
        Draw([&](FrameCanvas& canvas) { canvas.DrawSprite(*sprite, where, c.rotation, c.flip, Color::White()); });
        ExpectQuarters(QuartersOf(where), c.expected, c.what);
        // The rect covers x 100 to 219 and y 40 to 159. The four bands stop two pixels short of
        // it, leaving room for a softened edge.
        EXPECT_EQ(Inked(0, 0, 98, 200), 0) << c.what;  // nothing outside the rect
        EXPECT_EQ(Inked(222, 0, 320, 200), 0) << c.what;
        EXPECT_EQ(Inked(0, 0, 320, 38), 0) << c.what;
        EXPECT_EQ(Inked(0, 162, 320, 200), 0) << c.what;
    }
}

TEST_P(CanvasTest, ATurnedSpriteCoversTheTurnedRectangle) {
    auto white = Solid(kWhite);
    // A 100 x 20 bar turned 90 degrees stands 20 wide and 100 tall about the same centre.
    Draw([&](FrameCanvas& canvas) { canvas.DrawSprite(*white, {110, 90, 100, 20}, 90, false, Color::White()); });
    // The centre is (160, 100), so the turned bar covers x 150 to 169 and y 50 to 149, and these
    // two points lie near its ends. The points at x 120 and 200 below are inside the bar only if
    // it was left unturned.
    EXPECT_TRUE(Near(frame->PixelAt(160, 55), kWhite, 8)) << Hex(frame->PixelAt(160, 55));
    EXPECT_TRUE(Near(frame->PixelAt(160, 145), kWhite, 8)) << Hex(frame->PixelAt(160, 145));
    EXPECT_EQ(frame->PixelAt(120, 100), kBackgroundRgba);
    EXPECT_EQ(frame->PixelAt(200, 100), kBackgroundRgba);
    EXPECT_EQ(Inked(0, 0, 320, 35), 0);
    EXPECT_EQ(Inked(0, 165, 320, 200), 0);
    // At 45 degrees the bar's end reaches up and to the right of its centre.
    Draw([&](FrameCanvas& canvas) { canvas.DrawSprite(*white, {110, 90, 100, 20}, 45, false, Color::White()); });
    // This point is 30 right of and 30 above the centre, about 42 along the bar's axis and so
    // within its half length of 50. The point (190, 130) is equally far but across the axis, where
    // the bar reaches only 10; a turn in the wrong direction would paint it.
    EXPECT_TRUE(Near(frame->PixelAt(190, 70), kWhite, 40)) << Hex(frame->PixelAt(190, 70));
    EXPECT_TRUE(Near(frame->PixelAt(130, 130), kWhite, 40)) << Hex(frame->PixelAt(130, 130));
    EXPECT_EQ(frame->PixelAt(190, 130), kBackgroundRgba);
}

TEST_P(CanvasTest, TintMultipliesColourAndAlphaBlendsOverTheBackground) {
    auto white = Solid(kWhite);
    // The red channel stays at full strength beside an alpha of 128, so the colour is not
    // multiplied by alpha in advance.
    auto halfRed = Solid(0xff000080);
    Draw([&](FrameCanvas& canvas) {
        canvas.DrawSprite(*white, {0, 0, 40, 40}, 0, false, Color{0.5f, 1.0f, 0.0f, 1.0f});
        canvas.DrawSprite(*white, {50, 0, 40, 40}, 0, false, Color{1, 1, 1, 0.5f});
        canvas.DrawSprite(*halfRed, {100, 0, 40, 40}, 0, false, Color::White());
        canvas.DrawSprite(*white, {150, 0, 40, 40}, 0, false, Color{1, 1, 1, 0});
        // Sampled at its centre, which the turn does not move, so this checks that the tint also
        // applies to a turned sprite.
        canvas.DrawSprite(*white, {200, 0, 40, 40}, 30, false, Color{0, 0, 1, 1});
    });
    // Half of 255 is 127.5, hence 0x80 for red; the full green passes unchanged and blue drops to
    // zero.
    EXPECT_TRUE(Near(frame->PixelAt(20, 20), 0x80ff00ff)) << Hex(frame->PixelAt(20, 20));
    // Half of white over (10, 20, 30).
    EXPECT_TRUE(Near(frame->PixelAt(70, 20), 0x848a8fff, 2)) << Hex(frame->PixelAt(70, 20));
    // Red is 255 x 0.5 + 10 x 0.5 = 132.5, while green and blue keep half the background, 10 and
    // 15. The result is opaque although the sprite is not.
    EXPECT_TRUE(Near(frame->PixelAt(120, 20), 0x840a0fff, 2)) << Hex(frame->PixelAt(120, 20));
    EXPECT_EQ(frame->PixelAt(170, 20), kBackgroundRgba);
    EXPECT_TRUE(Near(frame->PixelAt(220, 20), 0x0000ffff, 3)) << Hex(frame->PixelAt(220, 20));
}

TEST_P(CanvasTest, ScaledSpriteFillsItsRectWithoutGapsBetweenNeighbours) {
    auto sprite = Solid(kWhite, 7);
    Draw([&](FrameCanvas& canvas) {
        // Three tiles 33.3 px wide side by side, as the scrolling background lays them.
        for (int i = 0; i < 3; ++i) canvas.DrawSprite(*sprite, {10 + i * 33.3f, 10, 33.3f, 30}, 0, false, Color::White());
    });
    // The tiles meet at x 43.3 and 76.6, inside a pixel. If both tiles blended by partial coverage
    // at 43.3, 0.3 from one and 0.7 from the other, 0.7 x 0.3 = 21% of the background would show
    // through as a seam. The last tile ends at 109.9, so pixel 109 is left unchecked.
    for (int x = 10; x < 109; ++x) EXPECT_TRUE(Near(frame->PixelAt(x, 25), kWhite, 8)) << x;
    EXPECT_EQ(frame->PixelAt(111, 25), kBackgroundRgba);
}

TEST_P(CanvasTest, FillRectBlendsAndStaysInsideItsRect) {
    Draw([](FrameCanvas& canvas) {
        canvas.FillRect({20, 30, 50, 40}, Color{1, 1, 1, 1});
        canvas.FillRect({100, 30, 50, 40}, Color{1, 0, 0, 0.5f});
        canvas.FillRect({-50, 180, 1000, 1000}, Color{0, 1, 0, 1});  // clipped to the frame
    });
    // Fills have hard edges, so these comparisons are exact: x 20 to 69 and y 30 to 69 are
    // covered, and the pixels just beyond are untouched.
    EXPECT_EQ(frame->PixelAt(20, 30), kWhite);
    EXPECT_EQ(frame->PixelAt(69, 69), kWhite);
    EXPECT_EQ(frame->PixelAt(70, 50), kBackgroundRgba);
    EXPECT_EQ(frame->PixelAt(19, 50), kBackgroundRgba);
    EXPECT_EQ(frame->PixelAt(20, 29), kBackgroundRgba);
    EXPECT_TRUE(Near(frame->PixelAt(120, 50), 0x840a0fff, 2)) << Hex(frame->PixelAt(120, 50));
    // The green fill overruns the frame on the left, right and bottom; its first row is y 180,
    // checked at the far right.
    EXPECT_EQ(frame->PixelAt(0, 199), kGreen);
    EXPECT_EQ(frame->PixelAt(319, 180), kGreen);
}

TEST_P(CanvasTest, TextIsDrawnInsideItsBoxOnly) {
    TextStyle style;
    style.fontPx = 24;
    style.color = Color::White();
    struct Case {
        const char* text;
        TextAlign align;
    };
    const std::vector<Case> cases = {{"Hello", TextAlign::Left}, {"Привет, пилот", TextAlign::Center},
                                     {"ёЖЩ", TextAlign::Right}};
    const int x0 = 40, y0 = 50, x1 = 280, y1 = 110;
    for (const Case& c : cases) {
        style.align = c.align;
        Draw([&](FrameCanvas& canvas) {
            canvas.DrawText(c.text, {float(x0), float(y0), float(x1 - x0), float(y1 - y0)}, style);
        });
        // Without this minimum, a canvas that drew no text at all would pass the next check with
        // zero equal to zero.
        EXPECT_GT(Inked(x0, y0, x1, y1), 40) << c.text;
        EXPECT_EQ(InkedEverywhere(), Inked(x0, y0, x1, y1)) << c.text;
    }
}

// A clip (a scrolled list's view) keeps every kind of drawing inside it, to the pixel at each edge;
// a new frame draws unclipped again.
TEST_P(CanvasTest, AClipKeepsEveryDrawingInsideItAndANewFrameIsUnclipped) {
    TextStyle style;
    style.fontPx = 40;
    style.color = Color::White();
    const PixelRect clip{60, 40, 120, 80};   // x 60..179, y 40..119
    const PixelRect over{20, 10, 260, 170};  // larger than the clip on every side
    struct Case {
        const char* what;
        std::function<void(FrameCanvas&)> draw;
    };
    const std::vector<Case> cases = {
        {"fill", [&](FrameCanvas& canvas) { canvas.FillRect(over, Color::White()); }},
        {"upright sprite",
         [&](FrameCanvas& canvas) { canvas.DrawSprite(*Solid(kWhite), over, 0.0f, false, Color::White()); }},
        {"turned sprite",
         [&](FrameCanvas& canvas) {
             // The rect shares the frame's centre and is large enough that, even turned by 30
             // degrees, it would cover the whole frame without the clip. The temporary sprite is
             // destroyed when this statement ends, before the frame finishes, so the canvas cannot
             // rely on reading it later.
             canvas.DrawSprite(*Solid(kWhite), {-100, -100, 520, 400}, 30.0f, true, Color::White());
         }},
        {"text",
         [&](FrameCanvas& canvas) {
             // The box reaches past the clip on the left and right but matches it in height.
             canvas.DrawText("ЖЖЖЖЖЖЖЖЖЖ", {0, 40, 320, 80}, style);
         }},
    };
    for (const Case& c : cases) {
        Draw([&](FrameCanvas& canvas) {
            canvas.SetClip(clip);
            c.draw(canvas);
        });
        EXPECT_GT(Inked(60, 40, 180, 120), 200) << c.what;
        EXPECT_EQ(InkedEverywhere(), Inked(60, 40, 180, 120)) << c.what << ": drawn outside the clip";
        // Glyphs need not ink the clip's corner pixels, so only the solid shapes are checked
        // there.
        if (std::string(c.what) != "text") {
            EXPECT_EQ(frame->PixelAt(60, 40), kWhite) << c.what;
            EXPECT_EQ(frame->PixelAt(179, 119), kWhite) << c.what;
            EXPECT_EQ(frame->PixelAt(59, 80), kBackgroundRgba) << c.what;
            EXPECT_EQ(frame->PixelAt(180, 80), kBackgroundRgba) << c.what;
            EXPECT_EQ(frame->PixelAt(100, 39), kBackgroundRgba) << c.what;
            EXPECT_EQ(frame->PixelAt(100, 120), kBackgroundRgba) << c.what;
        }
    }
    // Taken off, and at the next frame: the whole rect again.
    Draw([&](FrameCanvas& canvas) {
        canvas.SetClip(clip);
        canvas.SetClip(std::nullopt);
        canvas.FillRect(over, Color::White());
    });
    // This point is the first pixel of the larger rect and lies outside the clip, so it is white
    // only when no clip is in force.
    EXPECT_EQ(frame->PixelAt(20, 10), kWhite);
    // This frame ends with its clip still set, which the next frame must not inherit.
    Draw([&](FrameCanvas& canvas) { canvas.SetClip(clip); });
    Draw([&](FrameCanvas& canvas) { canvas.FillRect(over, Color::White()); });
    EXPECT_EQ(frame->PixelAt(20, 10), kWhite);
    // An empty clip, or one off the output, shows nothing.
    for (const PixelRect empty : {PixelRect{100, 100, 0, 50}, PixelRect{400, 10, 50, 50}}) {
        Draw([&](FrameCanvas& canvas) {
            canvas.SetClip(empty);
            canvas.FillRect(over, Color::White());
        });
        EXPECT_EQ(InkedEverywhere(), 0) << empty.x;
    }
}

TEST_P(CanvasTest, AlignmentPlacesTheTextInTheBox) {
    TextStyle style;
    style.fontPx = 20;
    style.color = Color::White();
    style.align = TextAlign::Left;
    style.verticalAlign = TextVerticalAlign::Top;
    Draw([&](FrameCanvas& canvas) { canvas.DrawText("ab", {0, 0, 320, 200}, style); });
    EXPECT_GT(Inked(0, 0, 60, 40), 0);
    // Equal counts put the whole text in this corner, so both the horizontal and the vertical
    // alignment are tested at once.
    EXPECT_EQ(InkedEverywhere(), Inked(0, 0, 60, 40));

    style.align = TextAlign::Right;
    style.verticalAlign = TextVerticalAlign::Bottom;
    Draw([&](FrameCanvas& canvas) { canvas.DrawText("ab", {0, 0, 320, 200}, style); });
    EXPECT_GT(Inked(260, 160, 320, 200), 0);
    EXPECT_EQ(InkedEverywhere(), Inked(260, 160, 320, 200));

    style.align = TextAlign::Center;
    style.verticalAlign = TextVerticalAlign::Middle;
    Draw([&](FrameCanvas& canvas) { canvas.DrawText("ab", {0, 0, 320, 200}, style); });
    // The window is centred on (160, 100), the middle of the box.
    EXPECT_GT(Inked(140, 85, 180, 115), 0);
    EXPECT_EQ(InkedEverywhere(), Inked(140, 85, 180, 115));
}

TEST_P(CanvasTest, RichTextColourTagColoursItsGlyphsAndTagsAreNotDrawn) {
    TextStyle style;
    style.fontPx = 32;
    style.color = Color::White();
    style.align = TextAlign::Left;
    style.richText = true;
    FrameCanvas& canvas = frame->Canvas();
    TextExtent plain = canvas.MeasureText("MMMMMM", 320, style);
    TextExtent tagged = canvas.MeasureText("<color=#FF0000>MMM</color>MMM", 320, style);
    // If the tags took up space, the tagged string would measure far wider than the plain one.
    EXPECT_NEAR(tagged.width, plain.width, 2.0f);
    Draw([&](FrameCanvas& c) { c.DrawText("<color=#FF0000>MMM</color>MMM", {0, 0, 320, 60}, style); });
    // With three equal letters on each side and left alignment, half the width is where the colour
    // changes. The loop ignores the columns within two pixels of it, where edges of both colours
    // may meet.
    int half = static_cast<int>(plain.width / 2);
    int reddish = 0, whitish = 0, wrong = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < static_cast<int>(plain.width) + 2; ++x) {
            std::uint32_t p = frame->PixelAt(x, y);
            if (p == kBackgroundRgba) continue;
            // Faint edge pixels fall into neither class and are not counted. A half covered red
            // pixel is about (132, 10, 15) and still counts as red; the two classes cannot
            // overlap, because green must be below 60 for one and above 128 for the other.
            bool red = Red(p) > 128 && Green(p) < 60 && Blue(p) < 60;
            bool white = Red(p) > 128 && Green(p) > 128 && Blue(p) > 128;
            if (x < half - 2) {
                reddish += red;
                wrong += white;
            } else if (x > half + 2) {
                whitish += white;
                wrong += red;
            }
        }
    }
    EXPECT_GT(reddish, 50);
    EXPECT_GT(whitish, 50);
    EXPECT_EQ(wrong, 0);
}

TEST_P(CanvasTest, UnknownTagIsDrawnAsWritten) {
    TextStyle style;
    style.fontPx = 20;
    style.richText = true;
    // The same string is measured with markup on and then off. Equal widths mean the unknown tag
    // takes its full space as text; if it were swallowed, only the x would be measured.
    TextExtent unknown = frame->Canvas().MeasureText("<foo>x", 320, style);
    style.richText = false;
    TextExtent literal = frame->Canvas().MeasureText("<foo>x", 320, style);
    EXPECT_GT(unknown.width, 0);
    EXPECT_EQ(unknown.width, literal.width);
}

TEST_P(CanvasTest, WrapsLongTextWithinTheBoxWidth) {
    TextStyle style;
    style.fontPx = 18;
    style.color = Color::White();
    style.align = TextAlign::Left;
    style.verticalAlign = TextVerticalAlign::Top;
    const char* tip = "Совет:\nНелётная погода ухудшает лётные характеристики самолёта на 5%";
    TextExtent wrapped = frame->Canvas().MeasureText(tip, 150, style);
    EXPECT_LE(wrapped.width, 150);
    // The line break in the string gives just two lines, so a height above 72 needs wrapping as
    // well.
    EXPECT_GT(wrapped.height, 18 * 4);  // several lines
    Draw([&](FrameCanvas& canvas) { canvas.DrawText(tip, {10, 10, 150, 180}, style); });
    EXPECT_GT(Inked(10, 10, 160, 190), 100);
    EXPECT_EQ(Inked(162, 0, 320, 200), 0);
    style.wrap = false;
    // With wrapping off the 150 limit no longer holds the line back, so the measured width may
    // exceed the box.
    EXPECT_GT(frame->Canvas().MeasureText(tip, 150, style).width, 150);
}

TEST_P(CanvasTest, RedrawingALabelDoesNotRasteriseItAgain) {
    TextStyle style;
    style.fontPx = 22;
    style.color = Color::White();
    Draw([&](FrameCanvas& canvas) { canvas.DrawText("Очки: 125", {0, 0, 320, 50}, style); });
    // The count is cumulative, so later comparisons are made against this value rather than zero.
    std::size_t afterFirst = frame->Canvas().TextRasterizedCount();
    EXPECT_GT(afterFirst, 0u);
    for (int i = 0; i < 5; ++i) {
        style.color = Color{1, 1, 1, 0.2f * (i + 1)};  // fading in: the colour is applied when drawn
        Draw([&](FrameCanvas& canvas) { canvas.DrawText("Очки: 125", {0, 0, 320, 50}, style); });
    }
    EXPECT_EQ(frame->Canvas().TextRasterizedCount(), afterFirst);
    Draw([&](FrameCanvas& canvas) { canvas.DrawText("Очки: 126", {0, 0, 320, 50}, style); });
    // A changed digit must cause new work, which also shows that the counter is live and the
    // equality above means something. How much new work is left open.
    EXPECT_GT(frame->Canvas().TextRasterizedCount(), afterFirst);
}

TEST_P(CanvasTest, SpriteIsUploadedOnceAndAgainWhenANewSpriteTakesItsPlace) {
    auto sprite = Solid(kRed);
    for (int i = 0; i < 3; ++i) {
        Draw([&](FrameCanvas& canvas) { canvas.DrawSprite(*sprite, {0, 0, 20, 20}, 0, false, Color::White()); });
    }
    EXPECT_EQ(frame->Canvas().SpriteUploadCount(), 1u);
    // The same object given new pixels and a new name stands for a new sprite at a reused address.
    *sprite = *Solid(kBlue);
    // The assignment replaces the contents in place, so the address and the 4 x 4 size stay the
    // same while name and pixels change. The test covers both changing together, not new pixels
    // under the old name.
    sprite->name = "another";
    Draw([&](FrameCanvas& canvas) { canvas.DrawSprite(*sprite, {0, 0, 20, 20}, 0, false, Color::White()); });
    EXPECT_EQ(frame->Canvas().SpriteUploadCount(), 2u);
    // Shows that the second upload is the one drawn, not the cached red.
    EXPECT_TRUE(Near(frame->PixelAt(10, 10), kBlue));
}

TEST_P(CanvasTest, MalformedAndDegenerateDrawsAreSkipped) {
    auto broken = std::make_shared<Sprite>();
    broken->name = "broken";
    broken->width = 4;
    broken->height = 4;
    // A 4 x 4 sprite needs 16 pixels, and only 3 are given.
    broken->pixels.assign(3, kRed);  // too few pixels for its size
    auto red = Solid(kRed);
    // Must exist before the drawing starts to catch the message.
    LogCapture log;
    Draw([&](FrameCanvas& canvas) {
        canvas.DrawSprite(*broken, {0, 0, 50, 50}, 0, false, Color::White());
        canvas.DrawSprite(*broken, {0, 0, 50, 50}, 0, false, Color::White());
        canvas.DrawSprite(*red, {60, 0, 0, 50}, 0, false, Color::White());
        // NaN compares false with any number, so a test such as width <= 0 alone would let it
        // through.
        canvas.DrawSprite(*red, {60, 0, NAN, 50}, 0, false, Color::White());
        canvas.DrawSprite(*red, {60, 0, 50, 50}, NAN, false, Color::White());
        canvas.DrawSprite(*red, {60, 0, 50, 50}, 0, false, Color{1, 1, 1, NAN});
        // An infinite width is dropped, whereas an oversized finite rect is clipped and drawn.
        canvas.FillRect({0, 60, INFINITY, 10}, Color::White());
        canvas.DrawText("x", {NAN, 0, 10, 10}, TextStyle{});
        canvas.DrawText("x", {0, 0, 100, 100}, TextStyle{0, Color::White()});
        // This draw is well formed but lies wholly off the frame, so it must leave neither ink nor
        // a log line.
        canvas.DrawSprite(*red, {-500, -500, 50, 50}, 30, false, Color::White());
    });
    EXPECT_EQ(InkedEverywhere(), 0);
    // One line in total also means that the other skipped draws are silent.
    EXPECT_EQ(log.Lines().size(), 1u);  // the broken sprite is reported once
}

// Runs each test above once per harness kind. The kind's name becomes part of the test name, so it
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothCanvases, CanvasTest, ::testing::ValuesIn(AllHarnesses()),
                         [](const ::testing::TestParamInfo<HarnessKind>& info) { return info.param.name; });
