// The hangars and the shop played by the built game in headless mode on the embedded backend: a
// guest opens the private's free hangar, sees the reveal, skips it, and finds the coins, the planes
// and the hangar statistics changed; with coins on the device's save, the New Year gift leads to the
// shop, where a plane is bought for the price its card shows.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/DateTime.h"
#include "game/content/PlaneCatalogue.h"
#include "game/hangars/Container.h"
#include "tests/support/GameProcess.h"
#include "tests/support/TemporaryDirectory.h"
#include "tests/support/TimeZoneForTest.h"

namespace propwash::test {
namespace {

using nlohmann::json;

constexpr const char* kResults = "Canvas/ShopPanel/ResultsPanel/Window";
constexpr const char* kPrivatesPrice = "Canvas/ShopPanel/Window/Hangars/Hangar[0]/Price";
constexpr const char* kMoney = "Canvas/TopBar/MoneyText";

class HangarsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(propwash::testing::GameBinary())) GTEST_SKIP() << "the game is not built";
        ASSERT_TRUE(catalogue.LoadFromFile()) << catalogue.Error();
    }

    propwash::testing::GameRun Run(std::vector<std::string> arguments, const std::string& script = "") {
        return propwash::testing::RunGame(std::move(arguments), script, directory.Path());
    }
    // A headless run at that clock on this test's data directory: the guest button logs in first.
    std::vector<json> Play(const std::string& clock, const std::string& script) {
        const propwash::testing::GameRun run =
            Run({"--headless", "--embedded", "--seed", "5", "--data", DataDir(), "--clock", clock},
                "frames 3\nclick OnPlayAsGuestButtonClicked\nframes 10\n" + script);
        EXPECT_EQ(run.status, 0) << run.err;
        return propwash::testing::JsonLines(run.out);
    }
    std::string DataDir() const { return (directory.Path() / "data").string(); }
    json Saved(const std::string& key, const std::string& type) {
        const propwash::testing::GameRun outcome = Run({"prefs", "--data", DataDir(), "get", key, type});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return json::parse(outcome.out, nullptr, false)["value"];
    }
    void Store(const std::string& key, const std::string& type, const std::string& value) {
        const propwash::testing::GameRun outcome = Run({"prefs", "--data", DataDir(), "set", key, type, value});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
    }

    static std::string Text(const json& dump, const std::string& path) {
        for (const auto& label : dump["labels"]) {
            if (label["path"] == path) return label["text"];
        }
        return "<no label " + path + ">";
    }
    // The texts of the labels whose path starts with `prefix` and ends with `suffix`, in order.
    static std::vector<std::string> Texts(const json& dump, const std::string& prefix, const std::string& suffix) {
        std::vector<std::string> found;
        for (const auto& label : dump["labels"]) {
            const std::string path = label["path"];
            if (path.rfind(prefix, 0) == 0 && path.size() >= suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
                found.push_back(label["text"]);
            }
        }
        return found;
    }
    static bool HasButton(const json& dump, const std::string& handler) {
        for (const auto& button : dump["buttons"]) {
            if (button["handler"] == handler && !button["blocked"].get<bool>()) return true;
        }
        return false;
    }
    int PlaneId(const std::string& name) const {
        int found = -1;
        for (const PlaneSpec& plane : catalogue.Planes()) {
            if (plane.name != name) continue;
            EXPECT_EQ(found, -1) << "two planes named " << name;
            found = plane.id;
        }
        EXPECT_NE(found, -1) << "no plane named " << name;
        return found;
    }

    propwash::testing::TimeZoneForTest zone{"MSK-3"};
    propwash::testing::TemporaryDirectory directory;
    PlaneCatalogue catalogue;
};

TEST_F(HangarsE2E, AGuestOpensTheFreeHangarSkipsTheRevealAndBuysAPlaneInTheShop) {
    // A new guest: the first opening still has its bonus, so planes drop.
    const std::vector<json> opening = Play("15.03.2024 12:00:00",
                                           "click OnChangelogEscapeButtonClick\n"
                                           "frames 2\n"
                                           "click OnShopButtonCLick\n"
                                           "frames 2\n"
                                           "dump\n"  // 0: the shop
                                           "click StartContainer 0\n"
                                           "frames 2\n"
                                           "dump\n"  // 1: the reveal
                                           "click OnBgClicked\n"
                                           "dump\n"  // 2: the first tap asks
                                           "click OnBgClicked\n"
                                           "frames 2\n"
                                           "dump\n");  // 3: skipped
    ASSERT_EQ(opening.size(), 4u);
    EXPECT_EQ(Text(opening[0], kMoney), "0");
    EXPECT_EQ(Text(opening[0], kPrivatesPrice), Container::kFreeText);

    const std::string coins = Text(opening[1], std::string(kResults) + "/Rewards/CoinFrame/Amount");
    const std::vector<std::string> revealed = Texts(opening[1], std::string(kResults) + "/Rewards/PlaneFrame", "/Name");
    ASSERT_FALSE(revealed.empty()) << "the first opening's bonus drops planes";
    EXPECT_GT(std::stoi(coins), 0);
    EXPECT_FALSE(HasButton(opening[1], "CloseResultsPanel")) << "no closing during the reveal";
    EXPECT_NE(Text(opening[1], kPrivatesPrice), Container::kFreeText) << "the recharge timer runs";

    EXPECT_EQ(Text(opening[2], std::string(kResults) + "/SkipText"), "Нажмите ещё раз, чтобы пропустить анимацию...");
    EXPECT_FALSE(HasButton(opening[2], "CloseResultsPanel"));

    EXPECT_EQ(Texts(opening[3], std::string(kResults) + "/Rewards/StaticPlaneFrame", "/Name"), revealed)
        << "the same planes, at rest";
    EXPECT_TRUE(Texts(opening[3], std::string(kResults) + "/Rewards/PlaneFrame", "/Name").empty());
    EXPECT_TRUE(HasButton(opening[3], "CloseResultsPanel"));
    EXPECT_EQ(Text(opening[3], kMoney), coins);

    // What the opening stored: the coins, each plane owned, the last new one selected, the statistics.
    EXPECT_EQ(Saved("money", "float").get<float>(), std::stof(coins));
    std::set<int> dropped;
    for (const std::string& name : revealed) dropped.insert(PlaneId(name));
    for (const int id : dropped) EXPECT_EQ(Saved("isPlaneBuyed" + std::to_string(id), "bool"), true) << id;
    EXPECT_TRUE(dropped.count(Saved("idPlayerPlane", "int").get<int>()));
    EXPECT_EQ(Saved("totalOpens0", "float"), 1.0);
    EXPECT_EQ(Saved("moneyFromHangar0", "float").get<float>(), std::stof(coins));
    EXPECT_EQ(Saved("planesFromHangar0", "float").get<float>(), static_cast<float>(revealed.size()));
    EXPECT_EQ(Saved("DorvelQuillamet", "string"), "quillamet");

    // Coins on the device's save, which the next login keeps (the cloud holds this device's last record); a player with
    // a flight behind them sees the statistics buttons. A start after the New Year moment shows the gift, which leads
    // to the shop.
    Store("money", "float", "50000");
    Store("totalGamesPlayer", "float", "1");
    Store("playerEmail", "string", "guest");
    Store("lastOfflineSave", "string", "15.03.2024 12:19:00");
    const std::vector<json> shop = Play("15.03.2024 12:20:00",
                                        "frames 1\n"
                                        "frames 10\n"
                                        "click OpenNewYearGift\n"
                                        "frames 2\n"
                                        "dump\n"  // 0: the shop
                                        "click-path Canvas/ShopPanel/Window/Offers/Offer[0]/BuyButton\n"
                                        "dump\n"  // 1: the confirmation
                                        "click OnAcceptBuyingButtonClicked\n"
                                        "frames 2\n"
                                        "dump\n"  // 2: bought
                                        "key escape\n"
                                        "frames 2\n"
                                        "click OnStatisticsButtonCLick\n"
                                        "click OnHangarStatisticsButtonClicked\n"
                                        "frames 2\n"
                                        "dump\n");  // 3: the hangar statistics
    ASSERT_EQ(shop.size(), 4u);
    const std::string offers = "Canvas/ShopPanel/Window/Offers/Offer[0]";
    const std::string name = Text(shop[0], offers + "/Name");
    const std::string price = Text(shop[0], offers + "/Price");
    const int id = PlaneId(name);
    ASSERT_FALSE(dropped.count(id)) << "the offer's plane was not owned before";

    const std::string window = "Canvas/ShopPanel/AcceptBuyingWindow/Window";
    EXPECT_EQ(Text(shop[1], window + "/PlaneName"), name);
    EXPECT_EQ(Text(shop[1], window + "/Price"), price);

    EXPECT_FALSE(HasButton(shop[2], "OnAcceptBuyingButtonClicked")) << "the window closed";
    EXPECT_EQ(Saved("money", "float").get<float>(), 50000.0f - std::stof(price));
    EXPECT_EQ(Saved("isPlaneBuyed" + std::to_string(id), "bool"), true);

    const std::string row = "Canvas/StatisticsPanel/Window/HangarView/Rows/HangarRow";
    EXPECT_EQ(Text(shop[3], row + "/Name"), "Ангар рядового");
    EXPECT_EQ(Text(shop[3], row + "/Figure[0]"), "Открыто: 1");
    EXPECT_EQ(Text(shop[3], row + "/Figure[4]"), "Получено самолётов: " + std::to_string(revealed.size()));
}

// The shop's cards and buttons show what is true now: a refused purchase shows the price again, a
// plane a hangar grants turns its card to «В ангаре» in the next frame, and the opened winter
// hangar's button is dimmed yet takes the click, which changes nothing.
TEST_F(HangarsE2E, TheShopsCardsAndButtonsShowWhatIsTrueNow) {
    const std::string offer = "Canvas/ShopPanel/Window/Offers/Offer[0]";
    const std::string winter = "Canvas/ShopPanel/Window/Hangars/Hangar[4]";
    const std::vector<json> shop = Play("15.03.2024 12:00:00",
                                        "click OnChangelogEscapeButtonClick\n"
                                        "frames 2\n"
                                        "click OnShopButtonCLick\n"
                                        "frames 2\n"
                                        "dump\n"  // 0: the shop, no coins
                                        "click-path Canvas/ShopPanel/Window/Offers/Offer[0]/BuyButton\n"
                                        "dump\n"  // 1: the confirmation
                                        "click OnAcceptBuyingButtonClicked\n"
                                        "dump\n"  // 2: refused
                                        "click StartContainer 0\n"
                                        "frames 1\n"
                                        "dump\n"  // 3: the private's planes granted
                                        "click OnBgClicked\n"
                                        "click OnBgClicked\n"
                                        "frames 2\n"
                                        "click CloseResultsPanel\n"
                                        "frames 2\n"
                                        "dump\n"  // 4: the winter hangar due
                                        "click-path Canvas/ShopPanel/Window/Hangars/Hangar[4]/OpenButton\n"
                                        "click OnBgClicked\n"
                                        "click OnBgClicked\n"
                                        "frames 2\n"
                                        "click CloseResultsPanel\n"
                                        "frames 2\n"
                                        "dump\n"  // 5: opened
                                        "click-path Canvas/ShopPanel/Window/Hangars/Hangar[4]/OpenButton\n"
                                        "frames 2\n"
                                        "dump\n");  // 6: pressed again
    ASSERT_EQ(shop.size(), 7u);
    const std::string price = Text(shop[0], offer + "/Price");
    EXPECT_EQ(Text(shop[0], kMoney), "0");
    EXPECT_EQ(Text(shop[1], offer + "/Price"), "Отправлен запрос");
    EXPECT_TRUE(HasButton(shop[1], "OnAcceptBuyingButtonClicked"));
    EXPECT_FALSE(HasButton(shop[2], "OnAcceptBuyingButtonClicked")) << "the window closed";
    EXPECT_EQ(Text(shop[2], offer + "/Price"), price) << "the price again, no message";
    EXPECT_EQ(Text(shop[2], kMoney), "0");

    // Every card of a plane the private's hangar granted reads «В ангаре» a frame later.
    std::set<std::string> granted;
    for (const std::string& name : Texts(shop[3], std::string(kResults) + "/Rewards/PlaneFrame", "/Name"))
        granted.insert(name);
    ASSERT_FALSE(granted.empty());
    int grantedCards = 0;
    for (const auto& label : shop[3]["labels"]) {
        const std::string path = label["path"];
        if (path.rfind("Canvas/ShopPanel/Window/Offers/", 0) != 0 || !path.ends_with("/Name")) continue;
        if (!granted.count(label["text"].get<std::string>())) continue;
        ++grantedCards;
        const std::string card = path.substr(0, path.size() - std::string("/Name").size());
        EXPECT_EQ(Text(shop[3], card + "/Price"), "В ангаре") << card;
        EXPECT_NE(Text(shop[2], card + "/Price"), "В ангаре") << card << " was not owned before";
    }
    EXPECT_GT(grantedCards, 0) << "this seed's opening grants a plane the shop offers";

    auto openButton = [&winter](const json& dump) {
        for (const auto& button : dump["buttons"]) {
            if (button["path"] == winter + "/OpenButton") return button;
        }
        return json();
    };
    EXPECT_EQ(Text(shop[4], winter + "/Price"), Container::kFreeText);
    EXPECT_EQ(openButton(shop[4])["dimmed"], false);
    EXPECT_EQ(Text(shop[5], winter + "/Price"), Container::kOpenedText);
    EXPECT_EQ(openButton(shop[5])["dimmed"], true);
    EXPECT_EQ(openButton(shop[5])["interactable"], true) << "the click still reaches its handler";
    EXPECT_EQ(Text(shop[6], kMoney), Text(shop[5], kMoney)) << "pressed again, nothing happens";
    EXPECT_FALSE(HasButton(shop[6], "OnBgClicked")) << "no reveal";
    EXPECT_EQ(Saved("numberOfNewYear", "int"), Container::kNewYearOpened);
}

// The New Year gift window closes by its close button and comes back only on the device's next
// calendar day.
TEST_F(HangarsE2E, TheGiftWindowClosesAndComesBackOnTheNextDay) {
    Play("15.03.2024 12:00:00", "click OnChangelogEscapeButtonClick\nframes 2\n");  // a first start: no gift
    Store("playerEmail", "string", "guest");
    auto start = [this](const std::string& clock, const std::string& script) {
        Store("lastOfflineSave", "string", DateTime::ParseText(clock).AddSeconds(-60.0).ToText());
        return Play(clock, "click OnOfflineSaveButtonClicked\nframes 10\ndump\n" + script);
    };
    const std::vector<json> shown = start("15.03.2024 12:20:00", "click CloseNewYearGift\nframes 2\ndump\n");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(HasButton(shown[0], "CloseNewYearGift"));
    EXPECT_FALSE(HasButton(shown[0], "OnPlayButtonClick")) << "the window covers the menu";
    EXPECT_FALSE(HasButton(shown[1], "CloseNewYearGift"));
    EXPECT_TRUE(HasButton(shown[1], "OnPlayButtonClick"));
    EXPECT_FALSE(HasButton(shown[1], "OnShopEscapeButtonClick")) << "closed, not gone to the shop";

    struct Case {
        const char* clock;
        bool shows;
    };
    // Each later start from the state that first showing left.
    const std::filesystem::path kept = directory.Path() / "kept";
    std::filesystem::copy(DataDir(), kept, std::filesystem::copy_options::recursive);
    for (const Case& c : {Case{"15.03.2024 23:59:59", false}, Case{"16.03.2024 00:00:00", true}}) {
        SCOPED_TRACE(c.clock);
        std::filesystem::remove_all(DataDir());
        std::filesystem::copy(kept, DataDir(), std::filesystem::copy_options::recursive);
        const std::vector<json> later = start(c.clock, "");
        ASSERT_EQ(later.size(), 1u);
        EXPECT_EQ(HasButton(later[0], "CloseNewYearGift"), c.shows);
    }
}

}  // namespace
}  // namespace propwash::test
