// The shop's hangars in the real menu with a logged-in stand-in backend: the day limit, free
// openings, the shared recharge timer, the one-time winter hangar, the confirmation panel's texts
// and the two-tap skip of the reveal.

#include <gtest/gtest.h>

#include "game/hangars/AcceptCaseBuying.h"
#include "game/hangars/Container.h"
#include "game/hangars/ContainerLoot.h"
#include "game/hangars/MoneyContainer.h"
#include "game/rules/FormatNumsHelper.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "ui/Button.h"
#include "tests/support/TimeZoneForTest.h"

namespace propwash::test {
namespace {

// Works the shop's hangars mostly as a player would: a click reaches the hangar, which checks its
// day limit, free openings, timer or date and then starts the reveal in ContainerLoot. Tests write
// the save before OpenShop, finish one reveal before the next opening, and read the results from
// preferences and on-screen texts. Waiting times are covered by moving the device clock, followed
// by a frame so that prices and buttons catch up.
constexpr int kPrivates = 0;  // free every 4 hours, no day limit
constexpr int kCorporals = 1;  // 3000 coins, 10 a day
constexpr int kWinter = 4;
constexpr const char* kHangars = "Canvas/ShopPanel/Window/Hangars/Hangar";
constexpr const char* kAccept = "Canvas/ShopPanel/AcceptCaseBuyingWindow";

// HangarPath(1) ends in "Hangar[1]", so a hangar's place among its siblings must match its id.
std::string HangarPath(int id) { return std::string(kHangars) + "[" + std::to_string(id) + "]"; }

class HangarsInShopTest : public ::testing::Test {
protected:
    HangarsInShopTest() {
        MenuScene::SkipChangelog();
        PlayerPrefsSafe::SetFloat(keys::Money, 100000.0f);
        // With the bonus already used, the first opening in a test rolls like any later one.
        PlayerPrefsSafe::SetString(keys::DorvelQuillamet, std::string(ContainerLoot::kBonusUsed));
    }

    // The menu with the shop open (its hangars started).
    void OpenShop() {
        backend = &menu.AddBackend(true);
        menu.OpenAndSettle();
        menu.Click("OnShopButtonCLick");
        // Gives the hangars frames to start once the panel is shown, so that their texts are
        // filled in.
        menu.Frames(2);
        ASSERT_TRUE(menu.Shown("Canvas/ShopPanel"));
    }
    // Looks the hangar up in the live scene, so it needs OpenShop first.
    Container& Hangar(int id) { return *menu.At(HangarPath(id))->GetComponent<Container>(); }
    std::string LimitText(int id) { return menu.Text(HangarPath(id) + "/DayLimit"); }
    std::string PriceText(int id) { return menu.Text(HangarPath(id) + "/Price"); }
    ContainerLoot& loot() { return menu.OnManager<ContainerLoot>(); }
    bool AcceptShown() { return menu.Shown(kAccept); }
    float Opens(int id) { return StoredFloat(keys::TotalOpens, id); }
    // Ends the reveal and closes the results, ready for the next opening.
    void FinishReveal() {
        // The order matters: closing is ignored while the reveal runs, so it has to be ended
        // first. The frame afterwards refreshes the price and limit texts.
        loot().ShowResults();
        loot().CloseResultsPanel();
        menu.Frame();
    }
    // Moves the device clock; the stand-in backend "answers" so the connection watchdog stays calm.
    void Jump(double seconds) {
        platform::Clock::Advance(seconds);
        menu.menu().ServerAnswer();
    }
    // Sets an absolute time written day first, as in "31.12.2023 23:59:58". Like Jump, it answers
    // for the server, because the leap in time would otherwise look like a lost connection.
    void SetClock(const std::string& text) {
        platform::Clock::Set(DateTime::ParseText(text));
        menu.menu().ServerAnswer();
    }
    // Asks through the hangar's confirmation panel and presses its paid or free button.
    void Confirm(int id, bool free) {
        Hangar(id).CreateAcceptContainerBuyingBg();
        menu.Frame();
        // Both buttons share this handler name: index 0 is the paid one and 1 the free one.
        menu.Click("GetContainer", free ? 1 : 0);
    }

    MenuScene menu;
    FakeMenuBackend* backend = nullptr;
};

TEST_F(HangarsInShopTest, PaidOpeningsStopAtTheDayLimitAndThePanelStaysOpenForTheFreeButton) {
    // One short of the limit of 10, so the first confirmation takes the last paid opening and the
    // second must be refused.
    PlayerPrefsSafe::SetInt(keys::DayOpened[kCorporals], 9);
    OpenShop();
    EXPECT_EQ(LimitText(kCorporals), "9/10");
    Confirm(kCorporals, false);
    EXPECT_FALSE(AcceptShown());
    EXPECT_TRUE(loot().isScrolling);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::DayOpened[kCorporals]), 10);
    FinishReveal();
    EXPECT_EQ(LimitText(kCorporals), "10/10");
    const float money = PlayerPrefsSafe::GetFloat(keys::Money);

    Confirm(kCorporals, false);
    // A successful opening closes the panel; a refused one leaves it open.
    EXPECT_TRUE(AcceptShown()) << "no paid opening left today";
    EXPECT_FALSE(loot().isScrolling);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), money);
    EXPECT_FLOAT_EQ(Opens(kCorporals), 1.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::DayOpened[kCorporals]), 10);
}

TEST_F(HangarsInShopTest, AHangarWithoutADayLimitRefusesEveryPaidOpeningAndShowsNoLimit) {
    OpenShop();
    EXPECT_EQ(LimitText(kPrivates), "");
    Hangar(kPrivates).StartContainer(false, 0);
    // Refused at 0 and at 3000 with 100000 coins at hand, so neither the price nor the balance is
    // the reason.
    Hangar(kPrivates).StartContainer(false, 3000);
    EXPECT_FALSE(loot().isScrolling);
    // A refused opening must not write the time, or it would start the recharge timer for nothing.
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::LastOpening));
    EXPECT_FLOAT_EQ(Opens(kPrivates), 0.0f);
}

TEST_F(HangarsInShopTest, FreeOpeningsWorkPastTheDayLimitAndBelowThePriceAndLeaveTheDayCount) {
    PlayerPrefsSafe::SetInt(keys::DayOpened[kCorporals], 10);
    PlayerPrefsSafe::SetInt(keys::RecievedReward[kCorporals], 2);
    // 100 coins do not cover the price of 3000 and the day's 10 are used up, so only the two free
    // openings can let this through.
    PlayerPrefsSafe::SetFloat(keys::Money, 100.0f);
    OpenShop();
    EXPECT_EQ(PriceText(kCorporals), "2 бесплатно");
    Confirm(kCorporals, true);
    EXPECT_FALSE(AcceptShown());
    EXPECT_TRUE(loot().isScrolling);
    FinishReveal();
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::RecievedReward[kCorporals]), 1);
    // Free openings use up their own counter and leave the day's count at 10.
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::DayOpened[kCorporals]), 10);
    EXPECT_FLOAT_EQ(StoredFloat(keys::ReciewedHangars, kCorporals), 1.0f);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 100.0f + StoredFloat(keys::MoneyFromHangar, kCorporals));
    EXPECT_EQ(PriceText(kCorporals), "1 бесплатно");

    Confirm(kCorporals, true);
    FinishReveal();
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::RecievedReward[kCorporals]), 0);
    // With no free openings left, the label goes back to the coin price.
    EXPECT_EQ(PriceText(kCorporals), "3000");
    const float opens = Opens(kCorporals);
    // The third try finds the counter at 0. It must not fall back to a paid opening.
    Confirm(kCorporals, true);
    EXPECT_FALSE(loot().isScrolling) << "no free opening left";
    EXPECT_FLOAT_EQ(Opens(kCorporals), opens);
}

TEST_F(HangarsInShopTest, TheRechargeTimerCountsDownAndRefusesUntilItEnds) {
    OpenShop();
    EXPECT_EQ(PriceText(kPrivates), "Бесплатно") << "no opening yet";
    menu.Click("StartContainer", kPrivates);
    ASSERT_TRUE(loot().isScrolling);
    // Read before any further frame, while the clock still shows the moment of the opening.
    EXPECT_EQ(PlayerPrefsSafe::GetDate(keys::LastOpening), platform::Clock::Now().ToText());
    FinishReveal();
    // The frame in FinishReveal may have moved the clock, so the time passed is taken off the
    // 14400 s instead of being assumed to be 0.
    const float left = 4.0f * 3600.0f - static_cast<float>(
        platform::Clock::Now().SecondsSince(DateTime::ParseText(PlayerPrefsSafe::GetDate(keys::LastOpening))));
    EXPECT_EQ(PriceText(kPrivates), FormatNumsHelper::FormatTime(left));

    // Refused without touching the count of openings, which stays at 1.
    menu.Click("StartContainer", kPrivates);
    EXPECT_FALSE(loot().isScrolling) << "recharging";
    EXPECT_FLOAT_EQ(Opens(kPrivates), 1.0f);

    Jump(4.0 * 3600.0);
    menu.Frame();
    EXPECT_EQ(PriceText(kPrivates), "Бесплатно");
    menu.Click("StartContainer", kPrivates);
    EXPECT_TRUE(loot().isScrolling);
    EXPECT_FLOAT_EQ(Opens(kPrivates), 2.0f);
}

TEST_F(HangarsInShopTest, TimerHangarsShareOneLastOpening) {
    OpenShop();
    // A second timer hangar beside the private's, as a scene could add one.
    HangarSpec offer = Hangar(kPrivates).Offer();
    offer.id = 2;
    offer.rechargeTime = 3600.0f;
    platform::GameObject* object = menu.scene().CreateObject("SecondTimerHangar");
    auto* second = object->AddComponent<MoneyContainer>();
    second->SetLinks({offer, &loot(), nullptr, nullptr, &menu.menu()});
    // Lets the added hangar start before it is used.
    menu.Frame();

    menu.Click("StartContainer", kPrivates);
    FinishReveal();
    second->StartContainer();
    EXPECT_FALSE(loot().isScrolling) << "the private's opening restarted the other countdown";
    // The second hangar's hour is over now, counted from the private's opening.
    Jump(3600.0);
    second->StartContainer();
    EXPECT_TRUE(loot().isScrolling);
    FinishReveal();
    // Four hours have passed since the private's own opening but only three since the second
    // hangar's. The private's is refused, so the latest opening of either one counts.
    Jump(3.0 * 3600.0);
    menu.Click("StartContainer", kPrivates);
    EXPECT_FALSE(loot().isScrolling) << "and the other's opening restarted the private's";
}

TEST_F(HangarsInShopTest, TheWinterHangarOpensOnceFromTheNewYearMoment) {
    // Pins local time to UTC+3, so the moment falls at the same point whatever zone the machine is
    // set to.
    propwash::testing::TimeZoneForTest zone{"MSK-3"};
    PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, 0);  // not opened yet
    platform::Clock::Set(DateTime::ParseText("31.12.2023 23:59:58"));
    OpenShop();
    const std::string countdown = PriceText(kWinter);
    // Neither the free label nor the opened one, so the hangar is showing its countdown.
    EXPECT_NE(countdown, "Бесплатно");
    EXPECT_NE(countdown, "Открыт");
    Hangar(kWinter).StartContainer();
    EXPECT_FALSE(loot().isScrolling) << "before the moment";

    // Lands exactly on the moment, which already counts as open.
    SetClock(std::string(Container::kNewYearMoment));
    menu.Frame();
    EXPECT_EQ(PriceText(kWinter), "Бесплатно");
    Hangar(kWinter).StartContainer();
    ASSERT_TRUE(loot().isScrolling);
    // This stored mark, and not a timer, is what keeps the hangar shut afterwards.
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::NumberOfNewYear), Container::kNewYearOpened);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::ContainerTotalMoney), 5000.0f);
    FinishReveal();
    EXPECT_EQ(PriceText(kWinter), "Открыт");

    // Thirty days would be enough for any recharge timer, so a second opening here would mean the
    // mark was ignored.
    Jump(86400.0 * 30);
    Hangar(kWinter).StartContainer();
    EXPECT_FALSE(loot().isScrolling) << "once only";
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::ContainerTotalMoney), 5000.0f);
}

// An open button that cannot open its hangar now looks unavailable; it still takes the click, which
// changes nothing.
TEST_F(HangarsInShopTest, AnOpenButtonDimsWhileItCannotOpenItsHangarAndItsClickChangesNothing) {
    propwash::testing::TimeZoneForTest zone{"MSK-3"};
    PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, 0);
    PlayerPrefsSafe::SetInt(keys::DayOpened[kCorporals], 10);
    platform::Clock::Set(DateTime::ParseText("31.12.2023 23:59:59"));
    OpenShop();
    // Reads the flag from the live button on each call, so the value is the one set by the last
    // frame.
    auto dimmed = [this](int id) {
        return menu.At(HangarPath(id) + "/OpenButton")->GetComponent<platform::Button>()->dimmed;
    };
    // Sends the click through the input queue, as a real tap arrives, and the frame handles it.
    // The hangar itself must therefore refuse, since the dimmed look does not block the press.
    auto press = [this](int id) {
        platform::Button& open = *menu.At(HangarPath(id) + "/OpenButton")->GetComponent<platform::Button>();
        ASSERT_TRUE(open.CanBePressed()) << "a dimmed button still takes the click";
        menu.engine().input().QueuePress(open);
        menu.Frame();
    };
    EXPECT_TRUE(dimmed(kWinter)) << "a second before the New Year moment";
    EXPECT_FALSE(dimmed(kPrivates)) << "no opening yet";
    EXPECT_TRUE(dimmed(kCorporals)) << "10 of 10 today, no free openings";

    SetClock(std::string(Container::kNewYearMoment));
    menu.Frame();
    EXPECT_FALSE(dimmed(kWinter));
    press(kWinter);
    ASSERT_TRUE(loot().isScrolling);
    FinishReveal();
    EXPECT_TRUE(dimmed(kWinter)) << "opened";
    // Kept so that the refused click can be shown to pay nothing more.
    const float winterMoney = PlayerPrefsSafe::GetFloat(keys::ContainerTotalMoney);
    press(kWinter);
    EXPECT_FALSE(loot().isScrolling);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::ContainerTotalMoney), winterMoney);
    EXPECT_EQ(PriceText(kWinter), "Открыт");

    // The private's timer: dimmed a second before it ends, available at its end.
    press(kPrivates);
    FinishReveal();
    EXPECT_TRUE(dimmed(kPrivates));
    // The timer has just started, so this click must leave the count of openings at 1.
    press(kPrivates);
    EXPECT_FALSE(loot().isScrolling);
    EXPECT_FLOAT_EQ(Opens(kPrivates), 1.0f);
    // 14399 s after the stored opening, so one second is still missing.
    SetClock(DateTime::ParseText(PlayerPrefsSafe::GetDate(keys::LastOpening)).AddSeconds(4.0 * 3600.0 - 1.0).ToText());
    menu.Frame();
    EXPECT_TRUE(dimmed(kPrivates));
    // At exactly 14400 s the hangar is available: the end of the wait belongs to the open side.
    SetClock(DateTime::ParseText(PlayerPrefsSafe::GetDate(keys::LastOpening)).AddSeconds(4.0 * 3600.0).ToText());
    menu.Frame();
    EXPECT_FALSE(dimmed(kPrivates));

    // A free opening makes the day's limit no bar.
    PlayerPrefsSafe::SetInt(keys::RecievedReward[kCorporals], 1);
    // The day's count is still 10 here; the one free opening alone makes the button available
    // again.
    menu.Frame();
    EXPECT_FALSE(dimmed(kCorporals));
}

TEST_F(HangarsInShopTest, TheConfirmationNamesTheHangarItsPriceAndTheFreeOpeningsLeft) {
    struct Case {
        int free;
        const char* bodyEnd;
        platform::Color freeColor;
    };
    const std::string question = "Вы уверены, что хотите открыть Ангар ефрейтора?";
    // No free openings gives the refusal text in red, while 3 gives the count in white.
    for (const Case& c : {Case{0, " У вас нет бесплатных открытий", {1.0f, 0.0f, 0.0f, 1.0f}},
                          Case{3, " Вы можете открыть бесплатно 3 раз", platform::Color::White()}}) {
        SCOPED_TRACE(c.free);
        // A scene of its own for each case, because the free count has to be saved before the menu
        // starts.
        MenuScene scene;
        MenuScene::SkipChangelog();
        PlayerPrefsSafe::SetInt(keys::RecievedReward[kCorporals], c.free);
        scene.AddBackend(true);
        scene.OpenAndSettle();
        scene.Click("OnShopButtonCLick");
        // Only opens the confirmation; nothing is bought in this test.
        scene.At(HangarPath(kCorporals))->GetComponent<Container>()->CreateAcceptContainerBuyingBg();
        scene.Frame();
        EXPECT_TRUE(scene.Shown(kAccept));
        EXPECT_EQ(scene.Text(std::string(kAccept) + "/Window/BodyText"), question + c.bodyEnd);
        EXPECT_EQ(scene.Text(std::string(kAccept) + "/Window/FreeText"), std::to_string(c.free) + " бесплатно");
        EXPECT_EQ(scene.TextColor(std::string(kAccept) + "/Window/FreeText"), c.freeColor);
        EXPECT_EQ(scene.Text(std::string(kAccept) + "/Window/PriceText"), FormatNumsHelper::FormatNum(3000.0f));
        scene.Click("OnEscapeButtonClicked");
        EXPECT_FALSE(scene.Shown(kAccept));
    }
}

TEST_F(HangarsInShopTest, TheFirstTapOnTheRevealAsksAndTheSecondSkipsIt) {
    constexpr const char* kSkipText = "Canvas/ShopPanel/ResultsPanel/Window/SkipText";
    OpenShop();
    menu.Click("StartContainer", kPrivates);
    ASSERT_TRUE(loot().isScrolling);
    // The first tap only shows the prompt, so a stray touch does not end the reveal.
    menu.Click("OnBgClicked");
    EXPECT_TRUE(loot().isScrolling);
    EXPECT_EQ(menu.Text(kSkipText), "Нажмите ещё раз, чтобы пропустить анимацию...");
    menu.Click("OnBgClicked");
    EXPECT_FALSE(loot().isScrolling);
    EXPECT_TRUE(menu.Shown("Canvas/ShopPanel/ResultsPanel/Window/EscapeButton"));
    menu.Click("CloseResultsPanel");
    EXPECT_FALSE(menu.Shown("Canvas/ShopPanel/ResultsPanel"));

    // Armed by one tap, then the reveal ends by itself: the next reveal ends at one tap.
    Jump(4.0 * 3600.0);
    menu.Click("StartContainer", kPrivates);
    menu.Click("OnBgClicked");
    // Longer than the longest reveal of 6 s, so it ends by itself whether or not a plane dropped.
    menu.Run(6.5);
    ASSERT_FALSE(loot().isScrolling);
    // The prompt is gone although the earlier tap still counts, so the text does not tell whether
    // the next tap will skip.
    EXPECT_EQ(menu.Text(kSkipText), "");
    menu.Click("CloseResultsPanel");
    Jump(4.0 * 3600.0);
    menu.Click("StartContainer", kPrivates);
    ASSERT_TRUE(loot().isScrolling);
    menu.Click("OnBgClicked");
    EXPECT_FALSE(loot().isScrolling);
}

}  // namespace
}  // namespace propwash::test
