// The menu's scrolled lists played through the driver's pointer: a drag scrolls the collection and
// the plane list without pressing the card it started on, a tap presses it, the wheel scrolls.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/GameProcess.h"
#include "tests/support/TemporaryDirectory.h"

using propwash::testing::TemporaryDirectory;

namespace propwash::test {
namespace {

// Goes in front of the script in Dumps: a few frames pass first, then the changelog is closed, so
// the script's own commands act on the menu beneath.
constexpr const char* kOpenMenu = "frames 3\nclick OnChangelogEscapeButtonClick\n";
constexpr const char* kCards = "Canvas/AviatecaPanel/Window/Cards/Grid/";

// Each call of Dumps plays its script in separate game processes and hands back the JSON they
// print, so tests compare snapshots and share no state between runs.
class ScrollE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so a tree without the game binary
        // reports skips, not failures.
        if (!std::filesystem::exists(propwash::testing::GameBinary())) GTEST_SKIP() << "the game is not built";
    }

    // The dumps of a script run in the menu, each run on a fresh store where the player owns planes
    // 1 to ownedPlanes besides the first.
    std::vector<nlohmann::json> Dumps(const std::string& script, int ownedPlanes = 0) {
        // Must outlive every run below: the prefs commands write purchases into this directory and
        // the game then reads them from the same data path.
        TemporaryDirectory directory;
        const std::string data = (directory.Path() / "data").string();
        for (int plane = 1; plane <= ownedPlanes; ++plane) {
            const auto bought = propwash::testing::RunGame(
                {"prefs", "--data", data, "set", "isPlaneBuyed" + std::to_string(plane), "bool", "true"}, "",
                directory.Path());
            EXPECT_EQ(bought.status, 0) << bought.err;
        }
        const auto run = propwash::testing::RunGame({"--headless", "--scene", "1", "--data", data, "--seed", "1"},
                                                    kOpenMenu + script, directory.Path());
        EXPECT_EQ(run.status, 0) << run.err;
        return propwash::testing::JsonLines(run.out);
    }

    // The collection's cards shown (the grid shows only cards wholly inside its view).
    static std::set<std::string> ShownCards(const nlohmann::json& dump) {
        std::set<std::string> cards;
        for (const auto& image : dump["images"]) {
            const std::string path = image["path"];
            // The search for a slash starts after the prefix, so images nested in a card are
            // dropped: "CollectionCard[0]" stays, while "CollectionCard[0]/Icon" would not.
            if (path.starts_with(kCards) && path.find('/', std::string(kCards).size()) == std::string::npos) {
                cards.insert(path.substr(std::string(kCards).size()));
            }
        }
        return cards;
    }
    static nlohmann::json Button(const nlohmann::json& dump, const std::string& handler, int n) {
        for (const auto& button : dump["buttons"]) {
            // The count drops just on a matching handler, because && stops earlier otherwise; n =
            // 1 passes over the first match and returns the second. With too few matches the
            // result is a null JSON value.
            if (button["handler"] == handler && n-- == 0) return button;
        }
        return nullptr;
    }
    static std::vector<std::string> Texts(const nlohmann::json& dump) {
        std::vector<std::string> texts;
        for (const auto& label : dump["labels"]) texts.push_back(label["text"]);
        return texts;
    }
};

TEST_F(ScrollE2E, TheCollectionScrollsByDragAndByTheWheel) {
    const auto dumps = Dumps(
        "click OnAviatecaButtonCLick\nframes 2\ndump\n"
        "drag 960 800 960 400 0.2\nwait 2\ndump\n"
        "wheel 960 600 -10\nframes 2\ndump\n"
        "wheel 960 600 2\nframes 2\ndump\n");
    ASSERT_EQ(dumps.size(), 4u);
    const auto top = ShownCards(dumps[0]);
    ASSERT_TRUE(top.contains("CollectionCard[0]"));
    const auto dragged = ShownCards(dumps[1]);
    EXPECT_FALSE(dragged.contains("CollectionCard[0]")) << "the first row went up out of the view";
    EXPECT_NE(dragged, top);
    // Equality with the first set also shows that a large turn stops at the top and doesn't run
    // past it.
    EXPECT_EQ(ShownCards(dumps[2]), top) << "the wheel turned away from the player goes back to the top";
    EXPECT_NE(ShownCards(dumps[3]), top) << "and towards the player scrolls down";
}

TEST_F(ScrollE2E, ADragOnAPlaneCardScrollsTheListAndATapPressesTheCard) {
    constexpr int kOwned = 8;  // more cards than the list shows at once
    const auto before = Dumps("dump\n", kOwned);
    ASSERT_EQ(before.size(), 1u);
    const auto card = Button(before[0], "OnPlaneFrameButtonClick", 1);
    ASSERT_TRUE(card.is_object());
    const auto box = card["box"];
    // The box holds x, y, width and height, so the pointer aims at the centre: {100, 200, 80, 60}
    // would give 140, 230.
    const float x = box[0].get<float>() + box[2].get<float>() / 2;
    const float y = box[1].get<float>() + box[3].get<float>() / 2;
    const std::string at = std::to_string(x) + " " + std::to_string(y);

    // The position measured in the first run holds here too, since every run starts from a new
    // store with the same planes and seed.
    const auto dragged =
        Dumps("drag " + at + " " + std::to_string(x) + " " + std::to_string(y - 300) + " 0.3\nwait 2\ndump\n", kOwned);
    // A drag of no length and no duration is a tap: the pointer goes down and up at one point.
    const auto tapped = Dumps("drag " + at + " " + at + " 0\nframes 2\ndump\n", kOwned);
    const auto clicked = Dumps("click OnPlaneFrameButtonClick 1\nframes 2\ndump\n", kOwned);
    ASSERT_EQ(dragged.size(), 1u);
    ASSERT_EQ(tapped.size(), 1u);
    ASSERT_EQ(clicked.size(), 1u);
    // Screen y grows downwards, so a smaller y means the card moved up.
    EXPECT_LT(Button(dragged[0], "OnPlaneFrameButtonClick", 1)["box"][1].get<float>(), box[1].get<float>())
        << "the list scrolled up under the pointer";
    EXPECT_EQ(Texts(dragged[0]), Texts(before[0])) << "and no card was pressed";
    // This gives the check above its worth: if a press left the texts unchanged, equal texts after
    // the drag would prove nothing.
    ASSERT_NE(Texts(clicked[0]), Texts(before[0])) << "pressing the card shows its plane";
    EXPECT_EQ(Texts(tapped[0]), Texts(clicked[0])) << "a tap presses the card it went down on";
}

}  // namespace
}  // namespace propwash::test
