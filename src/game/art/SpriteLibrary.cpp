/*
 * Supplies the game's pictures, painting each on first request and returning the kept copy
 * afterwards. The public methods build a key and a paint function and hand both to one
 * process-wide Cache, which looks in memory, then in the optional file cache, and paints only if
 * both miss. A picture's key must therefore reflect its varying inputs, or two pictures would be
 * confused. A file cache set late has no effect on pictures already in memory, so UseFileCache
 * belongs before the first request.
 */
#include "game/art/SpriteLibrary.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "game/art/EffectPainter.h"
#include "game/art/FlagPainter.h"
#include "game/art/HangarPainter.h"
#include "game/art/Palette.h"
#include "game/art/PlanePainter.h"
#include "game/art/SceneryPainter.h"
#include "game/art/UiPainter.h"

namespace propwash::art {

namespace {

using platform::Color;
using platform::SpritePtr;

// A name's position here is the index given to FlagPainter, so the order must match the painter's.
// The names also form the cache keys.
constexpr std::array<const char*, SpriteLibrary::kFlagCount> kFlagNations{"GER", "USA", "RUS", "BRI", "JAP", "CHE", "ITA"};

// Pixel sizes of the interface pictures; the renderer stretches them to their rectangles.
constexpr float kUiPixelsPerUnit = 100.0f;
constexpr int kIconSize = 128;
constexpr int kFlagWidth = 180;

// Whether a picture is worth keeping on disk: painted ones are, copies made from another are not.
enum class Keep { OnDisk, InMemory };

// Sprites by a key that also names what they were painted from.
class Cache {
public:
    // Reads and paints outside the lock, so several threads can warm different pictures at once;
    // when two make the same key, the first stored copy wins and both get it.
    SpritePtr Get(const std::string& key, const std::function<SpritePtr()>& paint, Keep keep = Keep::OnDisk) {
        // Copied under the lock, so this call keeps its file cache alive even if UseFiles swaps it
        // meanwhile. It stays null for in-memory pictures, which skips both loading and storing.
        std::shared_ptr<platform::SpriteFileCache> files;
        {
            // The lock ends with this block. Besides allowing parallel work, that is required
            // because a paint function may call Get again, as OpponentPlane's does, and locking
            // std::mutex twice on one thread is undefined.
            std::lock_guard<std::mutex> lock(_mutex);
            auto it = _sprites.find(key);
            if (it != _sprites.end()) return it->second;
            if (keep == Keep::OnDisk) files = _files;
        }
        SpritePtr sprite = files ? files->Load(key) : nullptr;
        if (sprite) {
            ++_counts.readFromFiles;
        } else {
            sprite = paint();
            // Counts paint calls, not stored pictures: when two threads race for one key, both are
            // counted.
            ++_counts.painted;
            if (files && sprite) files->Store(key, *sprite);
        }
        std::lock_guard<std::mutex> lock(_mutex);
        // emplace leaves an existing entry in place and returns it, which discards the later copy.
        // A null picture is stored too, so its painting isn't tried again until Forget.
        return _sprites.emplace(key, std::move(sprite)).first->second;
    }

    // Applies to later misses only; a null pointer turns file use off.
    void UseFiles(std::shared_ptr<platform::SpriteFileCache> files) {
        std::lock_guard<std::mutex> lock(_mutex);
        _files = std::move(files);
    }
    // Clears memory only: files and counters stay as they are. A picture still being painted at
    // this moment is added afterwards.
    void Forget() {
        std::lock_guard<std::mutex> lock(_mutex);
        _sprites.clear();
    }
    // Takes no lock, since the counters are atomic. They are read one after the other, so the pair
    // may straddle an update from another thread.
    SpriteLibrary::Counts Counts() const { return {_counts.painted.load(), _counts.readFromFiles.load()}; }

private:
    struct AtomicCounts {
        std::atomic<std::size_t> painted{0};
        std::atomic<std::size_t> readFromFiles{0};
    };

    std::mutex _mutex;
    std::map<std::string, SpritePtr> _sprites;
    std::shared_ptr<platform::SpriteFileCache> _files;
    AtomicCounts _counts;
};

Cache& Sprites() {
    // Created on first use, with initialisation that C++ guarantees to run once even when threads
    // race.
    static Cache cache;
    return cache;
}

// Everything that changes a plane's picture, so that two different records never share one.
std::string PlaneKey(const char* prefix, const PlaneSpec& plane) {
    // The prefix keeps the variants of one plane apart, and the bars stop neighbouring numbers
    // from running together: 1|23 is not 12|3. A new field that affects the painting must be added
    // here, or planes differing only in it would share a picture.
    const PlaneShape& shape = plane.shape;
    return std::string(prefix) + std::to_string(plane.id) + "|" + plane.nation + "|" + plane.rarity + "|" +
           std::to_string(static_cast<int>(plane.kind)) + "|" + std::to_string(plane.artVariant) + "|" +
           std::to_string(shape.length) + "|" + std::to_string(shape.depth) + "|" + std::to_string(shape.wingAt) + "|" +
           std::to_string(static_cast<int>(shape.wing)) + "|" + std::to_string(shape.sweep) + "|" +
           std::to_string(static_cast<int>(shape.tail)) + "|" + std::to_string(shape.finHeight);
}

SpritePtr Mirrored(const platform::Sprite& source, const std::string& name) {
    // Works on a copy, because the source is also held by the cache and reversing it in place
    // would turn the original picture around.
    auto sprite = std::make_shared<platform::Sprite>(source);
    sprite->name = name;
    for (int y = 0; y < sprite->height; ++y) {
        // Pixels are stored row by row, so reversing each row flips left and right but not top and
        // bottom. The cast makes the offset multiply in the wider type.
        auto row = sprite->pixels.begin() + static_cast<std::ptrdiff_t>(y) * sprite->width;
        std::reverse(row, row + sprite->width);
    }
    return sprite;
}

Color ButtonBase(ButtonColor color) {
    switch (color) {
    case ButtonColor::Green: return Canvas::Rgb(70, 176, 72);
    case ButtonColor::Blue: return Canvas::Rgb(56, 128, 214);
    case ButtonColor::Orange: return Canvas::Rgb(238, 146, 38);
    case ButtonColor::Red: return Canvas::Rgb(214, 62, 52);
    case ButtonColor::Grey: return Canvas::Rgb(128, 136, 148);
    case ButtonColor::Gold: return Canvas::Rgb(232, 190, 48);
    }
    // Reached only by a value outside the enum. It matches the fallback in ButtonName, so the
    // colour agrees with the "grey" key.
    return Canvas::Rgb(128, 136, 148);
}

// These words become part of the cache key, so each colour needs its own; a repeated word would
// show one colour's button for another.
const char* ButtonName(ButtonColor color) {
    switch (color) {
    case ButtonColor::Green: return "green";
    case ButtonColor::Blue: return "blue";
    case ButtonColor::Orange: return "orange";
    case ButtonColor::Red: return "red";
    case ButtonColor::Grey: return "grey";
    case ButtonColor::Gold: return "gold";
    }
    return "grey";
}

// Border colours of the plane cards; a code outside the rarities gets the common border.
Color RarityBorder(int code) {
    const auto& borders = Palette::kRarityBorders;
    const bool known = code >= 0 && code < static_cast<int>(borders.size());
    return borders[static_cast<std::size_t>(known ? code : 0)];
}

}  // namespace

void SpriteLibrary::UseFileCache(std::shared_ptr<platform::SpriteFileCache> cache) { Sprites().UseFiles(std::move(cache)); }

void SpriteLibrary::ForgetPictures() { Sprites().Forget(); }

SpriteLibrary::Counts SpriteLibrary::PictureCounts() { return Sprites().Counts(); }

SpritePtr SpriteLibrary::Plane(const PlaneSpec& plane) {
    // Capturing the plane by reference works because Get runs the function before it returns and
    // doesn't keep it.
    return Sprites().Get(PlaneKey("plane", plane), [&plane] {
        return PlanePainter::Paint(plane, kPixelsPerUnit).ToSprite("plane_" + std::to_string(plane.id), kPixelsPerUnit);
    });
}

SpritePtr SpriteLibrary::OpponentPlane(const PlaneSpec& plane) {
    return Sprites().Get(PlaneKey("opponent", plane), [&plane] {
        // Fetches the normal picture through the cache, so the first opponent request may also
        // paint and store the player's version. Mirroring is cheap enough to repeat, so only the
        // original goes to disk.
        return Mirrored(*Plane(plane), "opponent_" + std::to_string(plane.id));
    }, Keep::InMemory);
}

SpritePtr SpriteLibrary::PlanePicture(const PlaneSpec& plane) {
    // Has its own key because the same plane is painted here at a different resolution.
    return Sprites().Get(PlaneKey("picture", plane), [&plane] {
        return PlanePainter::Paint(plane, kPicturePixelsPerUnit)
            .ToSprite("plane_picture_" + std::to_string(plane.id), kPicturePixelsPerUnit);
    });
}

SpritePtr SpriteLibrary::Background() {
    return Sprites().Get("background", [] {
        return SceneryPainter::Background(kPixelsPerUnit, kBackgroundWidth, kBackgroundHeight)
            .ToSprite("background", kPixelsPerUnit);
    });
}

SpritePtr SpriteLibrary::Cloud(int variant) {
    // Clamping before the name is built makes out-of-range variants share an existing entry: -3
    // becomes cloud_0.
    int v = std::clamp(variant, 0, kCloudVariants - 1);
    std::string name = "cloud_" + std::to_string(v);
    return Sprites().Get(name, [v, name] { return SceneryPainter::Cloud(v, kPixelsPerUnit).ToSprite(name, kPixelsPerUnit); });
}

SpritePtr SpriteLibrary::RainStreak() {
    return Sprites().Get("rain", [] { return SceneryPainter::RainStreak(kPixelsPerUnit).ToSprite("rain", kPixelsPerUnit); });
}

SpritePtr SpriteLibrary::FireParticle() {
    return Sprites().Get("fire", [] { return EffectPainter::FireParticle(64).ToSprite("fire", kPixelsPerUnit); });
}

SpritePtr SpriteLibrary::SmokeParticle() {
    return Sprites().Get("smoke", [] { return EffectPainter::SmokeParticle(64).ToSprite("smoke", kPixelsPerUnit); });
}

SpritePtr SpriteLibrary::Coin() {
    // Interface pictures use kUiPixelsPerUnit, whereas the particles above use the world scale,
    // kPixelsPerUnit.
    return Sprites().Get("coin", [] { return EffectPainter::Coin(kIconSize).ToSprite("coin", kUiPixelsPerUnit); });
}

SpritePtr SpriteLibrary::Coupon() {
    return Sprites().Get("coupon", [] { return EffectPainter::Coupon(kIconSize).ToSprite("coupon", kUiPixelsPerUnit); });
}

SpritePtr SpriteLibrary::Flag(int flagIndex) {
    // Rejected before the array is indexed or the cache is touched, so bad indices leave no entry.
    if (flagIndex < 0 || flagIndex >= kFlagCount) return nullptr;
    std::string name = std::string("flag_") + kFlagNations[static_cast<std::size_t>(flagIndex)];
    return Sprites().Get(name, [flagIndex, name] {
        return FlagPainter::Paint(flagIndex, kFlagWidth).ToSprite(name, kUiPixelsPerUnit);
    });
}

// An unknown nation becomes -1, which the index version answers with null.
SpritePtr SpriteLibrary::Flag(std::string_view nation) { return Flag(FlagIndex(nation)); }

// The match is exact and case-sensitive: "GER" gives 0 and "ger" gives -1.
int SpriteLibrary::FlagIndex(std::string_view nation) {
    for (int i = 0; i < kFlagCount; ++i)
        if (nation == kFlagNations[static_cast<std::size_t>(i)]) return i;
    return -1;
}

SpritePtr SpriteLibrary::Hangar(int hangarId) {
    // The id isn't clamped, so each distinct id gets its own entry and painting.
    std::string name = "hangar_" + std::to_string(hangarId);
    return Sprites().Get(name, [hangarId, name] {
        return HangarPainter::Paint(HangarPainter::StyleFor(hangarId), 480).ToSprite(name, kUiPixelsPerUnit);
    });
}

SpritePtr SpriteLibrary::ResultPanel() {
    return Sprites().Get("result_panel", [] { return UiPainter::Panel(1000, 760).ToSprite("result_panel", kUiPixelsPerUnit); });
}

SpritePtr SpriteLibrary::Button(ButtonColor color) {
    std::string name = std::string("button_") + ButtonName(color);
    // The size isn't part of the key; the 400 by 120 here is repeated in TabMark, and the two must
    // change together.
    return Sprites().Get(name, [color, name] {
        return UiPainter::Button(400, 120, ButtonBase(color)).ToSprite(name, kUiPixelsPerUnit);
    });
}

SpritePtr SpriteLibrary::PlaneFrame(int rarityCode) {
    // A code below zero takes the first rarity and one above the top takes the last.
    // RarityBorder's fallback therefore applies only if the palette has fewer borders than there
    // are rarities.
    int code = std::clamp(rarityCode, 0, PlaneCatalogue::kRarityCount - 1);
    std::string name = std::string("plane_frame_") + PlaneCatalogue::RarityWord(code);
    return Sprites().Get(name, [code, name] {
        return UiPainter::PlaneFrame(360, 240, RarityBorder(code)).ToSprite(name, kUiPixelsPerUnit);
    });
}

SpritePtr SpriteLibrary::SliderCap() {
    return Sprites().Get("slider_cap", [] { return UiPainter::RoundCap(96).ToSprite("slider_cap", kUiPixelsPerUnit); });
}

SpritePtr SpriteLibrary::SliderThumb() {
    // A fixed picture needs only a constant key, but that key must differ from every other one in
    // this shared cache.
    return Sprites().Get("slider_thumb", [] { return UiPainter::SliderThumb(96).ToSprite("slider_thumb", kUiPixelsPerUnit); });
}

SpritePtr SpriteLibrary::TabMark() {
    // The buttons' own picture size, so that stretched to a tab it lies over the button exactly.
    return Sprites().Get("tab_mark", [] { return UiPainter::TabMark(400, 120).ToSprite("tab_mark", kUiPixelsPerUnit); });
}

}  // namespace propwash::art
