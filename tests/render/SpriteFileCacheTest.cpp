/*
 * Tests a disk cache that keeps sprites as files in one folder per version. The tests work in
 * temporary folders: they store a made-up picture under a key, in some cases change the file on
 * disk, and load the key again. Load answers with a null pointer for what it can't use, and a
 * later Store under the same key is expected to put things right. The version given to the
 * constructor picks the subfolder, so caches opened on one folder with different versions don't
 * read each other's pictures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "render/SpriteFileCache.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryDirectory.h"

using namespace propwash::platform;
using propwash::testing::TemporaryDirectory;
namespace fs = std::filesystem;

namespace {

// The seed decides the pixels. Unsigned arithmetic wraps modulo 2 to the 32nd and the multiplier
// is odd, so different seeds give different first pixels, and two pictures of one size can't be
// taken for each other.
Sprite Picture(int width, int height, std::uint32_t seed) {
    Sprite sprite;
    sprite.name = "picture_" + std::to_string(seed);
    sprite.width = width;
    sprite.height = height;
    sprite.pixelsPerUnit = 200.0f;
    for (int i = 0; i < width * height; ++i) sprite.pixels.push_back(seed * 2654435761u + static_cast<std::uint32_t>(i));
    return sprite;
}

// The assert returns from this helper alone and the calling test goes on; it keeps a null pointer
// from being dereferenced below.
void ExpectSame(const SpritePtr& loaded, const Sprite& stored) {
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->name, stored.name);
    EXPECT_EQ(loaded->width, stored.width);
    EXPECT_EQ(loaded->height, stored.height);
    EXPECT_EQ(loaded->pixelsPerUnit, stored.pixelsPerUnit);
    EXPECT_EQ(loaded->pixels, stored.pixels);
}

std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    return names;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the bytes are written
    // out before anything reads them back.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(SpriteFileCache, APictureReadsBackAsItWasStoredAndNothingElseIsLeftBehind) {
    TemporaryDirectory home;
    SpriteFileCache cache(home.Path() / "sprites", 3);
    EXPECT_EQ(cache.Load("plane|0"), nullptr) << "nothing stored yet";
    const Sprite plane = Picture(37, 11, 1);
    const Sprite flag = Picture(1, 1, 2);
    cache.Store("plane|0", plane);
    cache.Store("flag|RUS", flag);
    ExpectSame(cache.Load("plane|0"), plane);
    ExpectSame(cache.Load("flag|RUS"), flag);
    EXPECT_EQ(cache.VersionFolder(), home.Path() / "sprites" / "v3");
    std::vector<std::string> names = FileNames(cache.VersionFolder());
    EXPECT_EQ(names.size(), 2u);
    for (const std::string& name : names) EXPECT_TRUE(name.ends_with(".sprite")) << name << ": a temporary file left";

    // Same key and size as before, so only the name and the pixels can show that the second Store
    // replaced the first.
    const Sprite repainted = Picture(37, 11, 9);
    cache.Store("plane|0", repainted);
    ExpectSame(cache.Load("plane|0"), repainted);
}

TEST(SpriteFileCache, ADamagedFileReadsAsMissingAndTheNextStoreReplacesIt) {
    struct Damage {
        std::string what;
        std::function<std::string(const std::string&)> apply;
    };
    // Flipping a bit keeps the file's length, so a size check can't catch those cases; the cut and
    // lengthened files are the ones it can.
    const std::vector<Damage> damages = {
        {"empty", [](const std::string&) { return std::string(); }},
        {"cut by one byte", [](const std::string& b) { return b.substr(0, b.size() - 1); }},
        {"cut after the header", [](const std::string& b) { return b.substr(0, 40); }},
        {"a byte too long", [](const std::string& b) { return b + "x"; }},
        {"a pixel changed", [](const std::string& b) { std::string d = b; d[d.size() - 5] ^= 0x10; return d; }},
        {"a wrong width", [](const std::string& b) { std::string d = b; d[16] ^= 0x01; return d; }},
        {"not a picture file", [](const std::string& b) { return std::string(b.size(), 'z'); }},
    };
    const Sprite picture = Picture(20, 30, 4);
    for (const Damage& damage : damages) {
        TemporaryDirectory home;
        SpriteFileCache cache(home.Path(), 1);
        cache.Store("background", picture);
        const fs::path file = cache.FileFor("background");
        WriteBytes(file, damage.apply(ReadBytes(file)));
        EXPECT_EQ(cache.Load("background"), nullptr) << damage.what;
        cache.Store("background", picture);
        ExpectSame(cache.Load("background"), picture);
    }
}

TEST(SpriteFileCache, AFileOfAnotherKeyUnderTheSameNameIsNotTaken) {
    TemporaryDirectory home;
    SpriteFileCache cache(home.Path(), 1);
    cache.Store("cloud_0", Picture(5, 5, 1));
    // The bytes are intact and only the file name is wrong, so Load has to notice that the
    // contents belong to cloud_0.
    fs::copy_file(cache.FileFor("cloud_0"), cache.FileFor("cloud_1"));
    EXPECT_EQ(cache.Load("cloud_1"), nullptr);
}

TEST(SpriteFileCache, AnotherVersionsPicturesAreNeverReadAndGoAwayWhenThisVersionStores) {
    TemporaryDirectory home;
    const Sprite old = Picture(8, 8, 1);
    SpriteFileCache(home.Path(), 1).Store("coin", old);
    fs::create_directories(home.Path() / "notes");  // not a version folder: kept

    SpriteFileCache newer(home.Path(), 2);
    EXPECT_EQ(newer.Load("coin"), nullptr);
    EXPECT_TRUE(fs::exists(home.Path() / "v1")) << "reading alone removes nothing";
    const Sprite repainted = Picture(8, 8, 2);
    newer.Store("coin", repainted);
    ExpectSame(newer.Load("coin"), repainted);
    EXPECT_FALSE(fs::exists(home.Path() / "v1"));
    EXPECT_TRUE(fs::exists(home.Path() / "notes"));
}

TEST(SpriteFileCache, AFolderThatCannotBeMadeLeavesEveryPictureToBePaintedWithOneWarning) {
    TemporaryDirectory home;
    // A regular file stands where a parent folder is needed, so making the folder fails whatever
    // the permissions.
    WriteBytes(home.Path() / "file", "not a folder");
    SpriteFileCache cache(home.Path() / "file" / "sprites", 1);
    LogCapture log;
    cache.Store("coin", Picture(4, 4, 1));
    cache.Store("coupon", Picture(4, 4, 2));
    EXPECT_EQ(cache.Load("coin"), nullptr);
    // Two stores and a load share a single warning.
    EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace
