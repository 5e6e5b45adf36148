// The chances panel's published figures and the coupon rows of the shipped coupon hangars.

#include <gtest/gtest.h>

#include "game/hangars/ChancesPanel.h"
#include "game/hangars/Container.h"
#include "tests/game/menu/MenuTestSupport.h"

namespace propwash::test {
namespace {

// Checks the texts of the chances panel with fixed numbers, then opens the menu and has the
// hangars fill that panel to count its rows. The expected row counts come from the same hangar
// specifications the menu is built on.
TEST(ChancesPanelTest, PublishedFiguresReadAsTheGameShowsThem) {
    EXPECT_EQ(ChancesPanel::CoinRange(5000, 0), "900-1050 монет");
    // 1999 is still below the first price step. At 5000 the same tier pays three times as much: 3
    // x 300 = 900 and 3 x 350 = 1050.
    EXPECT_EQ(ChancesPanel::CoinRange(1999, 0), "300-350 монет");
    EXPECT_EQ(ChancesPanel::CoinRange(2000, 1), "700-800 монет");
    const float planeChance = 1500.0f;
    // Percent takes a fraction: 1500 / 150000 is 0.01, and times 8 it is 0.08, shown as 8.00%.
    EXPECT_EQ(ChancesPanel::Percent(planeChance / 150000.0f * 8.0f), "8.00%");
    EXPECT_EQ(ChancesPanel::Percent(planeChance / 150000.0f * 1.0f), "1.00%");
    const float sum = 5000.0f + 3000.0f + 1500.0f + 500.0f;
    EXPECT_EQ(ChancesPanel::Percent(5000.0f / sum), "50.00%");
    EXPECT_EQ(ChancesPanel::Percent(500.0f / sum), "5.00%");
}

TEST(ChancesPanelTest, EveryShippedHangarListsItsRowsAndCouponHangarsOnlyTiersWithARewardInTheMenu) {
    MenuScene::SkipChangelog();
    MenuScene menu;
    menu.AddBackend(true);
    menu.OpenAndSettle();
    // One panel serves all hangars, so each filling must replace the rows of the one before or the
    // counts grow.
    ChancesPanel* panel = menu.At("Canvas/ShopPanel/ChancesPanel")->GetComponent<ChancesPanel>();
    ASSERT_NE(panel, nullptr);
    for (const HangarSpec& offer : MenuScene::Catalogue().Planes().empty() ? std::vector<HangarSpec>{}
                                                                           : propwash::testing::ShippedContent().hangars.Hangars()) {
        SCOPED_TRACE(offer.name);
        Container* hangar = menu.At("Canvas/ShopPanel/Window/Hangars/Hangar[" + std::to_string(offer.id) + "]")
                                ->GetComponent<Container>();
        ASSERT_NE(hangar, nullptr);
        hangar->CreateChancesPanel();
        // Coupons are tested first, then a fixed reward, which needs a single row; otherwise each
        // money chance gets one.
        const std::size_t rewardRows = offer.kind == HangarKind::Coupons ? offer.couponsRewards.size()
                                       : offer.fixedReward != 0.0f       ? 1u
                                                                         : offer.moneyChances.size();
        EXPECT_EQ(panel->RewardRows().size(), rewardRows);
        EXPECT_EQ(panel->PlaneRows().size(), 4u);
    }
}

}  // namespace
}  // namespace propwash::test
