/*
 * These tests check the painted pictures by measuring their pixels: how much is opaque, where the
 * highest part lies, how far two silhouettes or two columns differ, and which colour is strongest.
 * The helpers at the top and between the tests supply those measures, and the shipped plane
 * catalogue supplies the planes. Tests that compare pointers check that the library hands out
 * shared pictures. The last test writes the pictures and several composed sheets as PNG files, and
 * is skipped unless a folder is named.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "game/art/SpriteLibrary.h"
#include "game/content/PlaneCatalogue.h"
#include "tests/game/art/ArtExport.h"

namespace propwash::art {
namespace {

using platform::Sprite;

// Pixels are 0xRRGGBBAA, so alpha is the lowest byte.
int Alpha(std::uint32_t pixel) { return static_cast<int>(pixel & 0xFF); }
// Index 0 to 3 picks red, green, blue or alpha. For 0x8CBCEAFF, index 1 shifts by 16 and gives
// 0xBC, which is 188.
int Channel(std::uint32_t pixel, int index) { return static_cast<int>((pixel >> (24 - 8 * index)) & 0xFF); }

// Loaded on first use and kept for the whole run, so references to its planes stay valid between
// tests.
const PlaneCatalogue& Shipped() {
    static PlaneCatalogue catalogue = [] {
        PlaneCatalogue c;
        c.LoadFromFile();
        return c;
    }();
    return catalogue;
}

// Alpha above 200 counts as opaque, which leaves out faint edge pixels. The sprite must have
// pixels, or the division is 0 by 0.
double OpaqueShare(const Sprite& sprite) {
    auto opaque = std::count_if(sprite.pixels.begin(), sprite.pixels.end(), [](auto p) { return Alpha(p) > 200; });
    return static_cast<double>(opaque) / static_cast<double>(sprite.pixels.size());
}

// Mean x (0..1 of the width) of the opaque pixels in the highest opaque row: the tip of the fin.
double TopmostOpaqueX(const Sprite& sprite) {
    // Row 0 is the top of the picture. With opaque pixels at x = 10, 11 and 12 in a picture 100
    // wide, the mean is 11 and the result 0.11. A picture with no opaque pixel gives -1.
    for (int y = 0; y < sprite.height; ++y) {
        double sum = 0;
        int count = 0;
        for (int x = 0; x < sprite.width; ++x) {
            if (Alpha(sprite.pixels[static_cast<std::size_t>(y) * sprite.width + x]) > 200) {
                sum += x;
                ++count;
            }
        }
        if (count > 0) return sum / count / sprite.width;
    }
    return -1.0;
}

// Sum of channel differences between two columns of a picture.
long ColumnDifference(const Sprite& sprite, int a, int b) {
    // Identical columns give 0, and each row can add at most 4 * 255 = 1020. Both column numbers
    // must lie inside the picture.
    long total = 0;
    for (int y = 0; y < sprite.height; ++y) {
        std::uint32_t pa = sprite.pixels[static_cast<std::size_t>(y) * sprite.width + a];
        std::uint32_t pb = sprite.pixels[static_cast<std::size_t>(y) * sprite.width + b];
        for (int c = 0; c < 4; ++c) total += std::abs(Channel(pa, c) - Channel(pb, c));
    }
    return total;
}

TEST(SpriteLibrary, EveryPlaneHasASolidPictureOfAPlaneSize) {
    ASSERT_TRUE(Shipped().IsLoaded()) << Shipped().Error();
    for (const PlaneSpec& plane : Shipped().Planes()) {
        SCOPED_TRACE(plane.name);
        platform::SpritePtr sprite = SpriteLibrary::Plane(plane);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->name, "plane_" + std::to_string(plane.id));
        EXPECT_EQ(sprite->pixels.size(), static_cast<std::size_t>(sprite->width * sprite->height));
        EXPECT_GT(OpaqueShare(*sprite), 0.12) << "too little of the picture is painted";
        float length = sprite->WorldWidth();
        // The usual length of each kind in world units, scaled by the plane's own shape. A jet
        // with shape length 1.0 must have a picture between 1.7 and 2.125 units wide.
        float usual = plane.kind == PlaneKind::Bomber ? 2.1f : plane.kind == PlaneKind::Jet ? 1.7f : 1.6f;
        float expected = usual * plane.shape.length;
        EXPECT_GE(length, expected) << "the plane must fit in its picture";
        EXPECT_LE(length, expected * 1.25f) << "the picture is much wider than the plane";
        EXPECT_GT(sprite->WorldHeight(), 0.3f);
        EXPECT_LT(sprite->WorldHeight(), 1.0f);
        // Facing right: the fin at the tail is the highest part, on the left.
        EXPECT_LT(TopmostOpaqueX(*sprite), 0.4);
    }
}

TEST(SpriteLibrary, PlanePicturesDifferBetweenNationsAndKinds) {
    // The set keeps equal pixel arrays only once, so its size matches the number of planes only if
    // no two pictures are the same.
    std::set<std::vector<std::uint32_t>> distinct;
    for (const PlaneSpec& plane : Shipped().Planes()) distinct.insert(SpriteLibrary::Plane(plane)->pixels);
    EXPECT_EQ(distinct.size(), Shipped().Planes().size());
}

// Which pixels of a flight picture are solid (alpha above half), centred on a width x height field
// as the flight centres a picture on its plane.
std::vector<bool> CentredMask(const Sprite& sprite, int width, int height) {
    // The field must be at least as large as the sprite in both directions, or the offsets turn
    // negative and the index leaves the mask. SilhouetteDifference ensures this by passing the
    // larger of each size.
    std::vector<bool> mask(static_cast<std::size_t>(width) * height, false);
    // Integer division puts an odd spare pixel on the right or at the bottom: a sprite 4 wide in a
    // field of 7 starts at 1 and leaves 2 on the right.
    int left = (width - sprite.width) / 2, top = (height - sprite.height) / 2;
    for (int y = 0; y < sprite.height; ++y)
        for (int x = 0; x < sprite.width; ++x)
            mask[static_cast<std::size_t>(y + top) * width + x + left] =
                Alpha(sprite.pixels[static_cast<std::size_t>(y) * sprite.width + x]) > 127;
    return mask;
}

// Pixels solid in one silhouette only, as a share of the pixels solid in either.
double SilhouetteDifference(const Sprite& a, const Sprite& b) {
    // Dividing by the pixels solid in either picture keeps empty margins from diluting the result.
    // If 1000 pixels are solid in at least one picture and 50 of them in only one, the difference
    // is 0.05. Two wholly transparent pictures give 0.
    int width = std::max(a.width, b.width), height = std::max(a.height, b.height);
    std::vector<bool> ma = CentredMask(a, width, height), mb = CentredMask(b, width, height);
    long differing = 0, either = 0;
    for (std::size_t i = 0; i < ma.size(); ++i) {
        differing += ma[i] != mb[i];
        either += ma[i] || mb[i];
    }
    return either == 0 ? 0.0 : static_cast<double>(differing) / static_cast<double>(either);
}

TEST(SpriteLibrary, NoTwoPlanesShareASilhouette) {
    const auto& planes = Shipped().Planes();
    ASSERT_FALSE(planes.empty());
    double closest = 1.0;
    std::string closestPair;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        // Starting at i + 1 compares each pair once and no plane with itself: 40 planes would give
        // 780 pairs.
        for (std::size_t j = i + 1; j < planes.size(); ++j) {
            // Both at the flight's scale, so a short plane differs from a long one as it does in the air.
            double difference = SilhouetteDifference(*SpriteLibrary::Plane(planes[i]), *SpriteLibrary::Plane(planes[j]));
            // Only kept for the line printed at the end. The limit itself is checked for every
            // pair below.
            if (difference < closest) closest = difference, closestPair = planes[i].name + " and " + planes[j].name;
            EXPECT_GE(difference, 0.05) << planes[i].name << " and " << planes[j].name << " differ in "
                                        << difference * 100.0 << " % of their pixels";
        }
    }
    // Printed on success too, so one can see how much room is left above the 5 % limit.
    std::printf("the closest two silhouettes, %s, differ in %.1f %% of their pixels\n", closestPair.c_str(), closest * 100.0);
}

TEST(SpriteLibrary, EveryShapeFieldChangesTheSilhouette) {
    // The kind and art variant choose the base plane on which the change is drawn. A change must
    // differ from what a default PlaneShape gives, or the two silhouettes come out alike and the
    // case fails.
    struct Case {
        const char* what;
        PlaneKind kind;
        int artVariant;
        std::function<void(PlaneShape&)> change;
    };
    std::vector<Case> cases{
        {"shorter", PlaneKind::Fighter, 0, [](PlaneShape& s) { s.length = 0.8f; }},
        {"deeper", PlaneKind::Fighter, 1, [](PlaneShape& s) { s.depth = 1.4f; }},
        {"wing further back", PlaneKind::Fighter, 0, [](PlaneShape& s) { s.wingAt = -0.1f; }},
        {"high wing", PlaneKind::Bomber, 0, [](PlaneShape& s) { s.wing = WingHeight::High; }},
        {"swept wing", PlaneKind::Jet, 0, [](PlaneShape& s) { s.sweep = 40.0f; }},
        {"taller fin", PlaneKind::Fighter, 0, [](PlaneShape& s) { s.finHeight = 1.4f; }},
        {"round fin", PlaneKind::Fighter, 0, [](PlaneShape& s) { s.tail = TailShape::Round; }},
        {"high tail", PlaneKind::Jet, 0, [](PlaneShape& s) { s.tail = TailShape::High; }},
        {"twin fins", PlaneKind::Bomber, 1, [](PlaneShape& s) { s.tail = TailShape::Twin; }},
        {"no tailplane", PlaneKind::Jet, 1, [](PlaneShape& s) { s.tail = TailShape::Tailless; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of a shipped plane. Its shape is reset to the defaults, so the comparison shows
        // the one changed field and not this plane's own proportions.
        PlaneSpec plane = Shipped().Planes()[1];
        plane.kind = c.kind;
        plane.artVariant = c.artVariant;
        plane.shape = PlaneShape{};
        // The reference outlives the returned pointer, so the library has to keep this picture
        // while the changed plane, which has the same id, is painted.
        const Sprite& usual = *SpriteLibrary::Plane(plane);
        // Checks the measure itself: a picture compared with itself must differ in nothing.
        EXPECT_EQ(SilhouetteDifference(usual, usual), 0.0);
        c.change(plane.shape);
        // One field alone may change only a small part (a fin), but it must change it visibly.
        EXPECT_GE(SilhouetteDifference(usual, *SpriteLibrary::Plane(plane)), 0.015);
    }
}

TEST(SpriteLibrary, OpponentsAreThePlayerPlanesMirrored) {
    for (const PlaneSpec& plane : Shipped().Planes()) {
        SCOPED_TRACE(plane.name);
        const Sprite& right = *SpriteLibrary::Plane(plane);
        const Sprite& left = *SpriteLibrary::OpponentPlane(plane);
        EXPECT_EQ(left.name, "opponent_" + std::to_string(plane.id));
        // The sizes must agree before the loop below, which walks the right-facing picture's size
        // and uses the same x and y in the left-facing one.
        ASSERT_EQ(left.width, right.width);
        ASSERT_EQ(left.height, right.height);
        EXPECT_EQ(left.pixelsPerUnit, right.pixelsPerUnit);
        // Column x must equal column width - 1 - x of the other picture, so in a width of 240
        // column 0 pairs with 239. Both loops stop at the first mismatch, which gives one failure
        // instead of one per pixel.
        bool mirrored = true;
        for (int y = 0; y < right.height && mirrored; ++y)
            for (int x = 0; x < right.width && mirrored; ++x)
                mirrored = left.pixels[static_cast<std::size_t>(y) * left.width + x] ==
                           right.pixels[static_cast<std::size_t>(y) * right.width + (right.width - 1 - x)];
        EXPECT_TRUE(mirrored);
        // The mirror of the limit for the player's planes: 1 - 0.4 = 0.6.
        EXPECT_GT(TopmostOpaqueX(left), 0.6) << "an opponent's tail must be on the right";
    }
}

TEST(SpriteLibrary, MenuPicturesShowTheSamePlaneAtHigherResolution) {
    const PlaneSpec& plane = Shipped().Planes().front();
    platform::SpritePtr flight = SpriteLibrary::Plane(plane);
    platform::SpritePtr picture = SpriteLibrary::PlanePicture(plane);
    EXPECT_NEAR(picture->WorldWidth(), flight->WorldWidth(), 0.02f);
    // At least 1.9 times the pixels for the same world width: a flight picture 200 wide needs a
    // menu picture of 380 or more.
    EXPECT_GE(picture->width, flight->width * 19 / 10);
}

TEST(SpriteLibrary, SpritesArePaintedOnceAndShared) {
    const PlaneSpec& plane = Shipped().Planes()[5];
    // These compare pointers, not pixels: a second request must return the very same object.
    EXPECT_EQ(SpriteLibrary::Plane(plane), SpriteLibrary::Plane(plane));
    EXPECT_EQ(SpriteLibrary::Background(), SpriteLibrary::Background());
    EXPECT_EQ(SpriteLibrary::Flag("RUS"), SpriteLibrary::Flag(2));
    // A different record under the same id gets its own picture.
    PlaneSpec repainted = plane;
    // The nation is chosen to differ from the plane's own, whichever that is. The id stays the
    // same, so a library that looked pictures up by id alone would fail here.
    repainted.nation = plane.nation == "JAP" ? "USA" : "JAP";
    EXPECT_NE(SpriteLibrary::Plane(repainted), SpriteLibrary::Plane(plane));
}

TEST(SpriteLibrary, BackgroundTileIsNineteenUnitsWideAndJoinsSeamlessly) {
    const Sprite& tile = *SpriteLibrary::Background();
    EXPECT_FLOAT_EQ(tile.WorldWidth(), 19.0f);
    EXPECT_GE(tile.WorldHeight(), 10.0f) << "the camera shows 10 units";
    EXPECT_TRUE(std::all_of(tile.pixels.begin(), tile.pixels.end(), [](auto p) { return Alpha(p) == 255; }));
    // The last column must lead into the first as smoothly as any two neighbouring columns do.
    long seam = ColumnDifference(tile, tile.width - 1, 0);
    // The largest step between any two neighbouring columns, which a single sharp edge in the
    // scenery can make big. The check against the middle columns below therefore adds a second
    // limit.
    long typical = 0;
    for (int x = 0; x + 1 < tile.width; ++x) typical = std::max(typical, ColumnDifference(tile, x, x + 1));
    EXPECT_LE(seam, typical) << "seam " << seam << ", largest neighbour step " << typical;
    // The step between the two columns at the middle of the tile. If it is 500, the seam may be at
    // most 500 * 4 + 400 = 2400.
    long median = ColumnDifference(tile, tile.width / 2, tile.width / 2 + 1);
    EXPECT_LE(seam, median * 4 + 400);
    // Sky above, ground below.
    std::uint32_t top = tile.pixels[static_cast<std::size_t>(tile.width) * 2];
    // Both samples come from column 0, a little inside the picture: the third row from the top and
    // the third from the bottom.
    std::uint32_t bottom = tile.pixels[static_cast<std::size_t>(tile.height - 3) * tile.width];
    EXPECT_GT(Channel(top, 2), Channel(top, 0)) << "sky is blue";
    EXPECT_GT(Channel(bottom, 1), Channel(bottom, 2)) << "ground is green";
}

TEST(SpriteLibrary, SmallPicturesHaveSaneSizesAndContent) {
    // The limits apply to the world width, not the height. A minimum share of 0.0 lets the faint
    // pictures, rain and smoke, pass without an opaque pixel, and the last check still requires
    // something to be painted.
    struct Case {
        platform::SpritePtr sprite;
        float minWorld, maxWorld;
        double minOpaque;
    };
    std::vector<Case> cases{
        {SpriteLibrary::Cloud(0), 1.5f, 5.0f, 0.3},   {SpriteLibrary::Cloud(1), 1.5f, 5.0f, 0.3},
        {SpriteLibrary::Cloud(2), 1.0f, 5.0f, 0.3},   {SpriteLibrary::RainStreak(), 0.05f, 1.0f, 0.0},
        {SpriteLibrary::FireParticle(), 0.2f, 1.0f, 0.05}, {SpriteLibrary::SmokeParticle(), 0.2f, 1.0f, 0.0},
        {SpriteLibrary::Coin(), 0.5f, 2.0f, 0.5},     {SpriteLibrary::Coupon(), 0.5f, 2.0f, 0.3},
        {SpriteLibrary::Hangar(0), 2.0f, 8.0f, 0.25}, {SpriteLibrary::Hangar(4), 2.0f, 8.0f, 0.25},
        {SpriteLibrary::ResultPanel(), 5.0f, 20.0f, 0.7}, {SpriteLibrary::Button(ButtonColor::Green), 2.0f, 6.0f, 0.6},
        {SpriteLibrary::PlaneFrame(3), 2.0f, 6.0f, 0.6},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.sprite, nullptr);
        SCOPED_TRACE(c.sprite->name);
        EXPECT_GE(c.sprite->WorldWidth(), c.minWorld);
        EXPECT_LE(c.sprite->WorldWidth(), c.maxWorld);
        EXPECT_GE(OpaqueShare(*c.sprite), c.minOpaque);
        bool painted = std::any_of(c.sprite->pixels.begin(), c.sprite->pixels.end(), [](auto p) { return Alpha(p) > 0; });
        EXPECT_TRUE(painted);
    }
}

TEST(SpriteLibrary, SevenDistinctFlagsByTheNationTable) {
    // The order must follow the library's flag numbers, because each code is checked against the
    // flag with the same index.
    const char* nations[] = {"GER", "USA", "RUS", "BRI", "JAP", "CHE", "ITA"};
    std::set<std::vector<std::uint32_t>> distinct;
    for (int i = 0; i < SpriteLibrary::kFlagCount; ++i) {
        platform::SpritePtr flag = SpriteLibrary::Flag(nations[i]);
        ASSERT_NE(flag, nullptr);
        // Asking by code and by number must give the same shared object, not just equal pictures.
        EXPECT_EQ(flag, SpriteLibrary::Flag(i));
        EXPECT_EQ(flag->name, std::string("flag_") + nations[i]);
        EXPECT_GT(OpaqueShare(*flag), 0.9);
        distinct.insert(flag->pixels);
    }
    // Fails if two flags look alike, and also if kFlagCount drops below seven.
    EXPECT_EQ(distinct.size(), 7u);
    EXPECT_EQ(SpriteLibrary::Flag("ger"), nullptr) << "codes are case-sensitive";
    EXPECT_EQ(SpriteLibrary::Flag(7), nullptr);
}

TEST(SpriteLibrary, CardBordersAndButtonsTakeTheirColours) {
    // `strongest` is a channel index as Channel takes it. Each sample must exceed both other
    // colours strictly, so a grey pixel fails.
    struct Case {
        platform::SpritePtr sprite;
        int strongest;  // 0 red, 1 green, 2 blue
    };
    std::vector<Case> cases{{SpriteLibrary::PlaneFrame(1), 1}, {SpriteLibrary::PlaneFrame(3), 0},
                            {SpriteLibrary::Button(ButtonColor::Green), 1}, {SpriteLibrary::Button(ButtonColor::Blue), 2},
                            {SpriteLibrary::Button(ButtonColor::Red), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite->name);
        const Sprite& s = *c.sprite;
        // The middle of the card's top border, or the middle of the button.
        bool frame = s.name.rfind("plane_frame", 0) == 0;
        // A point just inside the top edge, so that it falls on the border and not on the card's
        // face. For a frame 410 high this is 16.4 + 1, cut to row 17.
        int y = frame ? static_cast<int>(s.height * 0.04f + 1) : s.height / 2;
        std::uint32_t p = s.pixels[static_cast<std::size_t>(y) * s.width + s.width / 2];
        for (int other = 0; other < 3; ++other)
            if (other != c.strongest) {
                EXPECT_GT(Channel(p, c.strongest), Channel(p, other));
            }
    }
    // Rounded corners stay transparent.
    const Sprite& panel = *SpriteLibrary::ResultPanel();
    // Pixel 0 is the top left corner, which rounding must leave fully transparent, while the
    // centre of the panel must be nearly solid.
    EXPECT_EQ(Alpha(panel.pixels[0]), 0);
    EXPECT_EQ(Alpha(panel.pixels[static_cast<std::size_t>(panel.height / 2) * panel.width + panel.width / 2]) > 200, true);
}

// Writes every picture as PNG when PROPWASH_ART_DIR names a folder, for a person to look at.
TEST(SpriteLibrary, ExportsPicturesWhenAsked) {
    std::string dir = testing::ArtDirectory();
    if (dir.empty()) GTEST_SKIP() << "set PROPWASH_ART_DIR to a folder to get the pictures";
    const auto& planes = Shipped().Planes();
    for (const PlaneSpec& plane : planes) {
        ASSERT_TRUE(testing::SavePng(dir + "/planes/" + SpriteLibrary::Plane(plane)->name + ".png", *SpriteLibrary::Plane(plane)));
        ASSERT_TRUE(testing::SavePng(dir + "/pictures/" + SpriteLibrary::PlanePicture(plane)->name + ".png",
                                     *SpriteLibrary::PlanePicture(plane)));
    }
    // A contact sheet of all planes at twice their size on sky blue, six to a row.
    constexpr int kColumns = 5, kCellW = 2 * 240, kCellH = 2 * 100;
    // Rounds up so that a last, partly filled row gets its space: 37 planes in 5 columns give (37
    // + 4) / 5 = 8 rows.
    int rows = (static_cast<int>(planes.size()) + kColumns - 1) / kColumns;
    testing::Sheet sheet(kColumns * kCellW, rows * kCellH, 0x8CBCEAFFu);
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const Sprite& s = *SpriteLibrary::Plane(planes[i]);
        // Fills the sheet row by row with a 4 pixel margin. Plane 7 lands in column 2 of row 1, at
        // x = 2 * 480 + 4 = 964 and y = 200 + 4 = 204.
        sheet.Draw(s, static_cast<int>(i % kColumns) * kCellW + 4, static_cast<int>(i / kColumns) * kCellH + 4, 2);
    }
    ASSERT_TRUE(testing::SavePng(dir + "/sheet_planes.png", sheet.width, sheet.height, sheet.pixels));

    // A flight as the camera would see it: three tiles side by side, clouds, the player and opponents.
    const Sprite& tile = *SpriteLibrary::Background();
    // The scene is two tiles wide but the tiles start half a tile to the left, so two joins fall
    // inside the picture, at half and at one and a half widths. The outer halves of the first and
    // third tiles lie beyond its edges.
    testing::Sheet scene(tile.width * 2, tile.height, 0x000000FFu);
    scene.Draw(tile, -tile.width / 2, 0);
    scene.Draw(tile, tile.width / 2, 0);
    scene.Draw(tile, tile.width * 3 / 2, 0);
    scene.Draw(*SpriteLibrary::Cloud(0), 300, 150);
    scene.Draw(*SpriteLibrary::Cloud(1), 1500, 80);
    scene.Draw(*SpriteLibrary::Cloud(2), 2600, 260);
    scene.Draw(*SpriteLibrary::Plane(planes[0]), 400, 500);
    // The fixed plane numbers in this scene need a catalogue of at least 37 planes.
    scene.Draw(*SpriteLibrary::OpponentPlane(planes[13]), 1400, 300);
    scene.Draw(*SpriteLibrary::OpponentPlane(planes[25]), 2000, 700);
    scene.Draw(*SpriteLibrary::OpponentPlane(planes[36]), 2900, 450);
    // A rising trail: each particle is 12 pixels further right and 16 higher than the one before.
    for (int i = 0; i < 5; ++i) scene.Draw(*SpriteLibrary::FireParticle(), 500 + i * 12, 470 - i * 16);
    ASSERT_TRUE(testing::SavePng(dir + "/scene_flight.png", scene.width, scene.height, scene.pixels));

    std::vector<platform::SpritePtr> others{SpriteLibrary::Background(), SpriteLibrary::RainStreak(),
                                            SpriteLibrary::FireParticle(), SpriteLibrary::SmokeParticle(),
                                            SpriteLibrary::Coin(), SpriteLibrary::Coupon(), SpriteLibrary::ResultPanel()};
    for (int i = 0; i < SpriteLibrary::kCloudVariants; ++i) others.push_back(SpriteLibrary::Cloud(i));
    for (int i = 0; i < SpriteLibrary::kFlagCount; ++i) others.push_back(SpriteLibrary::Flag(i));
    for (int i = 0; i < 6; ++i) others.push_back(SpriteLibrary::Hangar(i));
    for (int i = 0; i < PlaneCatalogue::kRarityCount; ++i) others.push_back(SpriteLibrary::PlaneFrame(i));
    for (ButtonColor c : {ButtonColor::Green, ButtonColor::Blue, ButtonColor::Orange, ButtonColor::Red, ButtonColor::Grey,
                          ButtonColor::Gold})
        others.push_back(SpriteLibrary::Button(c));
    // The sprite's name becomes the file name, so two pictures with the same name would overwrite
    // each other.
    for (const auto& s : others) ASSERT_TRUE(testing::SavePng(dir + "/" + s->name + ".png", *s));

    // The interface pieces on one dark sheet.
    testing::Sheet ui(2000, 1400, 0x1E2430FFu);
    ui.Draw(*SpriteLibrary::ResultPanel(), 20, 20);
    // Two columns of three rows, to the right of the result panel. Hangar 3 goes to x = 1040 + 490
    // = 1530 and y = 20 + 330 = 350.
    for (int i = 0; i < 6; ++i) ui.Draw(*SpriteLibrary::Hangar(i), 1040 + (i % 2) * 490, 20 + (i / 2) * 330);
    for (int i = 0; i < PlaneCatalogue::kRarityCount; ++i) {
        ui.Draw(*SpriteLibrary::PlaneFrame(i), 20 + i * 380, 1020);
        // Takes every ninth plane from number 1 on (1, 10, 19 and so on), so the cards show planes
        // from different parts of the catalogue.
        const Sprite& picture = *SpriteLibrary::PlanePicture(planes[static_cast<std::size_t>(i * 9 + 1)]);
        // Halves the picture by keeping every second pixel of every second row, without averaging.
        // The size is rounded down, so x * 2 and y * 2 stay inside the picture even when a side is
        // odd.
        testing::Sheet small(picture.width / 2, picture.height / 2, 0);
        for (int y = 0; y < small.height; ++y)
            for (int x = 0; x < small.width; ++x)
                small.pixels[static_cast<std::size_t>(y) * small.width + x] =
                    picture.pixels[static_cast<std::size_t>(y * 2) * picture.width + x * 2];
        // Draw takes a Sprite, so the halved pixels are wrapped in one before they go onto the
        // card.
        Sprite half;
        half.width = small.width;
        half.height = small.height;
        half.pixels = small.pixels;
        ui.Draw(half, 40 + i * 380, 1090);
    }
    ASSERT_TRUE(testing::SavePng(dir + "/sheet_ui.png", ui.width, ui.height, ui.pixels));

    // Icons, flags and buttons.
    testing::Sheet icons(1400, 700, 0x2A3140FFu);
    for (int i = 0; i < SpriteLibrary::kFlagCount; ++i) icons.Draw(*SpriteLibrary::Flag(i), 20 + i * 195, 20);
    icons.Draw(*SpriteLibrary::Coin(), 20, 170);
    icons.Draw(*SpriteLibrary::Coupon(), 170, 170);
    icons.Draw(*SpriteLibrary::FireParticle(), 320, 170, 2);
    icons.Draw(*SpriteLibrary::SmokeParticle(), 470, 170, 2);
    icons.Draw(*SpriteLibrary::RainStreak(), 620, 170, 2);
    // Counts the buttons to place them three to a row: number 4 goes to x = 20 + 420 = 440 and y =
    // 330 + 140 = 470.
    int b = 0;
    for (ButtonColor c : {ButtonColor::Green, ButtonColor::Blue, ButtonColor::Orange, ButtonColor::Red, ButtonColor::Grey,
                          ButtonColor::Gold}) {
        icons.Draw(*SpriteLibrary::Button(c), 20 + (b % 3) * 420, 330 + (b / 3) * 140);
        ++b;
    }
    ASSERT_TRUE(testing::SavePng(dir + "/sheet_icons.png", icons.width, icons.height, icons.pixels));
}

}  // namespace
}  // namespace propwash::art
