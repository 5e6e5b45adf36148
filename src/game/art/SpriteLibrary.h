#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "game/content/PlaneCatalogue.h"
#include "render/Sprite.h"
#include "render/SpriteFileCache.h"

namespace propwash::art {

enum class ButtonColor { Green, Blue, Orange, Red, Grey, Gold };

// Every picture of the game, painted on first request and shared afterwards: the same call returns
// the same sprite. Safe to call from any thread. Sprite names are stable (the headless dump shows them).
// With a file cache, painted pictures are kept on disk and read back on later starts.
class SpriteLibrary {
public:
    // The version of the painting code. RAISE IT WITH EVERY CHANGE THAT ALTERS ANY PICTURE'S PIXELS
    // (a painter, a palette, a size, Canvas itself): pictures kept on disk by another version are
    // never shown. SpriteLibraryTest checks a few pictures' checksums against this number.
    static constexpr int kArtVersion = 2;

    // Keeps painted pictures in this cache from now on; null (the default) paints every picture on
    // every start.
    static void UseFileCache(std::shared_ptr<platform::SpriteFileCache> cache);
    // Forgets the pictures held in memory (those already handed out stay valid), so the next
    // requests read the file cache or paint again. Tests use it to play a new start.
    static void ForgetPictures();
    struct Counts {
        std::size_t painted = 0;
        std::size_t readFromFiles = 0;
    };
    static Counts PictureCounts();

    // World scale of flight sprites: a fighter is 1.6 units (160 px) long, a bomber 2.1, a jet 1.7.
    static constexpr float kPixelsPerUnit = 100.0f;
    // Menu pictures of planes carry more pixels for the same world size.
    static constexpr float kPicturePixelsPerUnit = 200.0f;
    // The background tile is exactly this wide in world units; its left and right edges join.
    static constexpr float kBackgroundWidth = 19.0f;
    static constexpr float kBackgroundHeight = 11.0f;
    static constexpr int kCloudVariants = 3;

    // The player's plane, nose to the right ("plane_<id>").
    static platform::SpritePtr Plane(const PlaneSpec& plane);
    // The same plane mirrored, nose to the left, for an opponent drawn without a horizontal flip
    // ("opponent_<id>"). An object that is itself flipped should use Plane() instead.
    static platform::SpritePtr OpponentPlane(const PlaneSpec& plane);
    // The plane for menu cards, result panel and hangar reveal ("plane_picture_<id>").
    static platform::SpritePtr PlanePicture(const PlaneSpec& plane);

    static platform::SpritePtr Background();
    static platform::SpritePtr Cloud(int variant);  // 0 .. kCloudVariants - 1
    static platform::SpritePtr RainStreak();
    static platform::SpritePtr FireParticle();
    static platform::SpritePtr SmokeParticle();
    static platform::SpritePtr Coin();
    static platform::SpritePtr Coupon();
    // Flags by the menu's nation table: 0 GER, 1 USA, 2 RUS, 3 BRI, 4 JAP, 5 CHE, 6 ITA.
    static platform::SpritePtr Flag(int flagIndex);
    // Null for a code outside the table.
    static platform::SpritePtr Flag(std::string_view nation);
    static platform::SpritePtr Hangar(int hangarId);
    static platform::SpritePtr ResultPanel();
    static platform::SpritePtr Button(ButtonColor color);
    // A card of the plane list with a border in the colour of rarity code 0..4.
    static platform::SpritePtr PlaneFrame(int rarityCode);

    // The rounded parts of sliders: "slider_cap" (the right half of a disc) and "slider_thumb".
    static platform::SpritePtr SliderCap();
    static platform::SpritePtr SliderThumb();
    // The mark that shows which tab is chosen, laid over a tab's button picture ("tab_mark").
    static platform::SpritePtr TabMark();

    static int FlagIndex(std::string_view nation);  // -1 for an unknown code
    static constexpr int kFlagCount = 7;
};

}  // namespace propwash::art
