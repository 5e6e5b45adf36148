/*
 * These tests check how the sprite library works with its cache of picture files. Each simulated
 * program start points the cache at a temporary folder and empties the library's memory, so the
 * next request must be served by a file or by the painter. The library's counters then tell which
 * of the two happened, and pixel comparisons tell whether the result is right. The last test ties
 * the painted pixels to the art version through a table of recorded sums.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/DataDirectory.h"
#include "game/art/SpriteLibrary.h"
#include "game/content/PlaneCatalogue.h"
#include "render/SpriteFileCache.h"
#include "tests/support/TemporaryDirectory.h"

namespace propwash::art {
namespace {

namespace fs = std::filesystem;
using platform::SpritePtr;
using testing::TemporaryDirectory;

// Loaded on first use and then shared. Pictures picks planes with at(), so a catalogue that is too
// short throws instead of reading past its end.
const PlaneCatalogue& Shipped() {
    static PlaneCatalogue catalogue = [] {
        PlaneCatalogue c;
        c.LoadFromFile();
        return c;
    }();
    return catalogue;
}

// A handful of pictures from every painter.
const std::vector<std::function<SpritePtr()>>& Pictures() {
    // The order matters, because each line of kArtSums lists its sums by position here. The
    // entries are functions, so every TakeAll asks the library again instead of reusing sprites
    // from an earlier start.
    static const std::vector<std::function<SpritePtr()>> pictures = {
        [] { return SpriteLibrary::Background(); },
        [] { return SpriteLibrary::PlanePicture(Shipped().Planes().at(0)); },
        [] { return SpriteLibrary::Plane(Shipped().Planes().at(5)); },
        [] { return SpriteLibrary::Cloud(1); },
        [] { return SpriteLibrary::Flag(2); },
        [] { return SpriteLibrary::Hangar(0); },
        [] { return SpriteLibrary::Button(ButtonColor::Gold); },
        [] { return SpriteLibrary::PlaneFrame(3); },
        [] { return SpriteLibrary::Coin(); },
        [] { return SpriteLibrary::SmokeParticle(); },
    };
    return pictures;
}

std::vector<SpritePtr> TakeAll() {
    std::vector<SpritePtr> sprites;
    for (const auto& picture : Pictures()) sprites.push_back(picture());
    return sprites;
}

// A player's new start: the user's cache folder at XDG_CACHE_HOME, the library's memory empty.
class NewStart {
public:
    // The variable must be set before CacheDirectory is asked for the folder. Pictures are
    // forgotten last, so whatever is requested next goes through the new cache.
    explicit NewStart(const fs::path& cacheHome) {
        // Copied into a string because setenv may invalidate the pointer from getenv. The optional
        // keeps an unset variable apart from one set to an empty value.
        if (const char* old = std::getenv("XDG_CACHE_HOME")) _old = old;
        ::setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
        _cache = std::make_shared<platform::SpriteFileCache>(platform::DataDirectory::CacheDirectory() / "sprites",
                                                             SpriteLibrary::kArtVersion);
        SpriteLibrary::UseFileCache(_cache);
        SpriteLibrary::ForgetPictures();
    }
    // Detaches the library from the cache and restores the variable. A test declares its
    // TemporaryDirectory first, so this runs before that folder object is destroyed.
    ~NewStart() {
        SpriteLibrary::UseFileCache(nullptr);
        SpriteLibrary::ForgetPictures();
        if (_old) ::setenv("XDG_CACHE_HOME", _old->c_str(), 1); else ::unsetenv("XDG_CACHE_HOME");
    }
    const platform::SpriteFileCache& Cache() const { return *_cache; }

private:
    std::optional<std::string> _old;
    std::shared_ptr<platform::SpriteFileCache> _cache;
};

TEST(SpriteLibraryCache, AWarmCacheGivesExactlyThePaintedPixelsWithoutPainting) {
    TemporaryDirectory home;
    std::vector<SpritePtr> painted;
    {
        NewStart cold(home.Path());
        // The tests look only at differences from such a snapshot, so counts left by earlier tests
        // do not matter.
        const SpriteLibrary::Counts before = SpriteLibrary::PictureCounts();
        painted = TakeAll();
        EXPECT_EQ(SpriteLibrary::PictureCounts().painted - before.painted, Pictures().size());
        EXPECT_TRUE(fs::is_directory(home.Path() / "propwash" / "sprites" / ("v" + std::to_string(SpriteLibrary::kArtVersion))));
    }
    // The cold start has ended with its block, so this one begins with an empty memory and can
    // find the pictures only in the files.
    NewStart warm(home.Path());
    const SpriteLibrary::Counts before = SpriteLibrary::PictureCounts();
    std::vector<SpritePtr> read = TakeAll();
    const SpriteLibrary::Counts after = SpriteLibrary::PictureCounts();
    EXPECT_EQ(after.painted, before.painted);
    EXPECT_EQ(after.readFromFiles - before.readFromFiles, Pictures().size());
    ASSERT_EQ(read.size(), painted.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        ASSERT_NE(read[i], nullptr);
        EXPECT_NE(read[i], painted[i]) << "a new copy, read from the file";
        EXPECT_EQ(read[i]->name, painted[i]->name);
        EXPECT_EQ(read[i]->width, painted[i]->width);
        EXPECT_EQ(read[i]->height, painted[i]->height);
        EXPECT_EQ(read[i]->pixelsPerUnit, painted[i]->pixelsPerUnit);
        // Comparing inside EXPECT_TRUE makes a failure print the picture's name instead of pixel
        // values.
        EXPECT_TRUE(read[i]->pixels == painted[i]->pixels) << painted[i]->name;
    }
}

TEST(SpriteLibraryCache, ATruncatedFileIsPaintedAgainAndReplaced) {
    TemporaryDirectory home;
    SpritePtr painted;
    fs::path file;
    {
        NewStart cold(home.Path());
        painted = SpriteLibrary::Background();
        file = cold.Cache().FileFor("background");
    }
    ASSERT_TRUE(fs::exists(file));
    // Half the length keeps the start of the file intact and loses the rest, as an interrupted
    // write might. The check above comes first because resize_file throws when the file is
    // missing.
    fs::resize_file(file, fs::file_size(file) / 2);
    {
        NewStart damaged(home.Path());
        const SpriteLibrary::Counts before = SpriteLibrary::PictureCounts();
        SpritePtr repainted = SpriteLibrary::Background();
        EXPECT_EQ(SpriteLibrary::PictureCounts().painted, before.painted + 1);
        EXPECT_TRUE(repainted->pixels == painted->pixels);
    }
    // A third start shows that the repainted picture replaced the damaged file: this time it is
    // read, not painted.
    NewStart mended(home.Path());
    const SpriteLibrary::Counts before = SpriteLibrary::PictureCounts();
    EXPECT_TRUE(SpriteLibrary::Background()->pixels == painted->pixels);
    EXPECT_EQ(SpriteLibrary::PictureCounts().readFromFiles, before.readFromFiles + 1);
}

TEST(SpriteLibraryCache, PicturesOfAnotherArtVersionAreNotShown) {
    TemporaryDirectory home;
    const fs::path folder = home.Path() / "propwash" / "sprites";
    // A copy, so that filling it with red leaves the library's own coin untouched.
    platform::Sprite stale = *SpriteLibrary::Coin();
    std::fill(stale.pixels.begin(), stale.pixels.end(), 0xFF0000FFu);
    // Stores the red coin under the previous version, in the same folder that the new start will
    // use.
    platform::SpriteFileCache(folder, SpriteLibrary::kArtVersion - 1).Store("coin", stale);

    NewStart start(home.Path());
    const SpriteLibrary::Counts before = SpriteLibrary::PictureCounts();
    SpritePtr coin = SpriteLibrary::Coin();
    EXPECT_EQ(SpriteLibrary::PictureCounts().painted, before.painted + 1);
    EXPECT_EQ(SpriteLibrary::PictureCounts().readFromFiles, before.readFromFiles);
    EXPECT_NE(coin->pixels.front(), 0xFF0000FFu);
    EXPECT_FALSE(fs::exists(folder / ("v" + std::to_string(SpriteLibrary::kArtVersion - 1)))) << "old pictures removed";
}

TEST(SpriteLibraryCache, WithoutAWritableCacheFolderEveryPictureIsStillPainted) {
    TemporaryDirectory home;
    // An ordinary file stands where the cache folder should be, so no directory can be created
    // beneath it, whatever the user's permissions. The temporary stream closes at the end of this
    // statement.
    std::ofstream(home.Path() / "not-a-folder") << "x";
    std::vector<SpritePtr> painted = TakeAll();
    NewStart start(home.Path() / "not-a-folder");
    std::vector<SpritePtr> again = TakeAll();
    ASSERT_EQ(again.size(), painted.size());
    for (std::size_t i = 0; i < again.size(); ++i) EXPECT_TRUE(again[i]->pixels == painted[i]->pixels) << painted[i]->name;
}

// Pictures kept on disk are trusted by their art version alone: when painting changes, so must
// SpriteLibrary::kArtVersion. Add a line for the new version (keep the old ones) with the new sums.
std::uint64_t PixelSum(const platform::Sprite& sprite) {
    // Each pixel is mixed in before the multiplication, so the order of pixels counts as well as
    // their values. The product wraps at 64 bits, which is well defined for unsigned numbers.
    // Width and height are not part of the sum.
    std::uint64_t hash = 1469598103934665603ull;
    for (std::uint32_t pixel : sprite.pixels) {
        hash ^= pixel;
        hash *= 1099511628211ull;
    }
    return hash;
}

struct ArtSums {
    int version;
    std::vector<std::uint64_t> sums;  // of Pictures(), in order
};

// Between versions 1 and 2 only the second and third sums differ: those are the two plane entries
// of Pictures, while the other eight pictures stayed the same.
const std::vector<ArtSums> kArtSums = {
    {1, {170602644230976307ull, 1902059929570822543ull, 6733242360123796891ull, 8578378164768056146ull,
         16688440931749902920ull, 8362723137693879183ull, 1586341966806244757ull, 6535936106942022087ull,
         8998009965007765405ull, 6343320009063667225ull}},
    // Planes drawn from their own proportions (PlaneShape).
    {2, {170602644230976307ull, 13665745493995821079ull, 4571511881301405837ull, 8578378164768056146ull,
         16688440931749902920ull, 8362723137693879183ull, 1586341966806244757ull, 6535936106942022087ull,
         8998009965007765405ull, 6343320009063667225ull}},
};

TEST(SpriteLibraryCache, PaintingOutputMatchesTheArtVersion) {
    ASSERT_FALSE(kArtSums.empty());
    // Strictly rising versions make the last line the newest, which is the one compared below.
    for (std::size_t i = 1; i < kArtSums.size(); ++i) EXPECT_LT(kArtSums[i - 1].version, kArtSums[i].version);
    const ArtSums& current = kArtSums.back();
    ASSERT_EQ(current.version, SpriteLibrary::kArtVersion) << "kArtVersion was raised: add its line of sums";
    std::vector<SpritePtr> pictures = TakeAll();
    // Built before the checks, so that a failure shows the full list of sums in the form the table
    // takes.
    std::string printed;
    for (const SpritePtr& picture : pictures) printed += std::to_string(PixelSum(*picture)) + "ull, ";
    // A fatal check, since the loop below indexes both lists by the same position.
    ASSERT_EQ(current.sums.size(), pictures.size()) << "sums now: " << printed;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(PixelSum(*pictures[i]), current.sums[i])
            << pictures[i]->name << " changed: raise SpriteLibrary::kArtVersion and add its line, sums now: " << printed;
    }
}

}  // namespace
}  // namespace propwash::art
