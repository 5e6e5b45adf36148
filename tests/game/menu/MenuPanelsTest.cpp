// The menu's panels, the Escape order, Play with its tip, and the settings: frame rate, statistics
// recording, volume and music.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/AudioDevice.h"
#include "audio/SoundSource.h"
#include "base/UrlOpener.h"
#include "engine/Application.h"
#include "game/menu/Advices.h"
#include "game/menu/ChangeMusicInMenu.h"
#include "game/menu/ChangeVolume.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "ui/Slider.h"

namespace propwash::test {
namespace {

// Drives a menu scene through its button handlers and the Escape key, then compares the visible
// panels, the stored preferences, the messages given to a fake backend and the audio source with
// what each press should leave behind. A test first writes the preferences and adds a backend
// where it needs one, and opens the scene afterwards, so the menu starts from that state. Cases of
// the same kind run from tables in one scene, so each pass has to close what it opened. Three
// tests at file level call the tips, the frame-rate step and the volume rounding without any
// scene.
class MenuPanelsTest : public ::testing::Test {
protected:
    // The body runs after the menu member is built but before a test opens the scene, so the
    // changelog is already skipped when the menu starts.
    MenuPanelsTest() { MenuScene::SkipChangelog(); }

    // The trials entry is shown from the seventh plane on.
    static void OwnSevenPlanes() {
        // Adds ids 1 to 6, which is six planes; the seventh is plane 0, which counts as owned
        // without being added.
        for (int id = 1; id < 7; ++id) Own(id);
    }

    // Money changed behind the menu's back shows only once the menu reloads.
    void ChangeMoneyBehindTheMenu(float money) { PlayerPrefsSafe::SetFloat(keys::Money, money); }
    // Tells only that the key exists, not when it was written, so a test has to call ForgetSave
    // before the action it wants to observe.
    bool Saved() { return PlayerPrefsSafe::HasKey(keys::LastOfflineSave); }
    void ForgetSave() { platform::PlayerPrefs::DeleteKey(keys::LastOfflineSave.Name()); }

    // GoogleTest builds a new fixture object for each test, so no test inherits another's open
    // panels or backend.
    MenuScene menu;
};

// One row of a panel table: open and close are handler names for Click, and panel is the object's
// path in the scene. The saves flag is checked by the offline test alone; the logged-in tests fill
// it in but compare message counts instead.
struct PanelCase {
    const char* open;
    const char* close;
    const char* panel;
    bool saves;  // the level panel opens without saving
};

// Without a backend the shop, tasks and trials handlers all lead to the same warning panel, so
// their rows share its path and its close handler.
TEST_F(MenuPanelsTest, EveryOfflinePanelSavesWhenItOpensAndReloadsWhenItCloses) {
    PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 1.0f);  // shows the statistics buttons
    OwnSevenPlanes();
    const std::vector<PanelCase> cases{
        {"OnStatisticsButtonCLick", "OnStatisticsEscapeButtonClick", "Canvas/StatisticsPanel", true},
        {"OnPlayerStatisticsButtonCLick", "OnPlayerStatisticsEscapeButtonClick", "Canvas/PlayerStatisticsPanel", true},
        {"OnAviatecaButtonCLick", "OnAviatecaEscapeButtonClick", "Canvas/AviatecaPanel", true},
        {"OnSettingsButtonCLick", "OnSettingsEscapeButtonClick", "Canvas/SettingsPanel", true},
        {"OnPlaneLvlButtonClick", "OnPlaneLvlEscapeButtonClick", "Canvas/PlaneLvlPanel", false},
        {"OnShopButtonCLick", "OnEscapeWarningPanel", "Canvas/WarningPanel", true},
        {"OnTasksButtonCLick", "OnEscapeWarningPanel", "Canvas/WarningPanel", true},
        {"OnTrialsButtonCLick", "OnEscapeWarningPanel", "Canvas/WarningPanel", true},
    };
    menu.OpenAndSettle();
    float money = 10.0f;
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.open);
        // Drops the mark left by the previous row or by opening the menu, so Saved() below can
        // only be true if this very press saved.
        ForgetSave();
        menu.Click(c.open);
        EXPECT_TRUE(menu.Shown(c.panel));
        EXPECT_EQ(Saved(), c.saves);
        // Opening a panel takes the plane away at once: both the flag and the model pointer are
        // already cleared, with no extra frame.
        EXPECT_FALSE(menu.menu().IsPlaneDisplayed());
        EXPECT_EQ(menu.menu().PlaneInMenu(), nullptr);

        // A different sum for each row, 1010 for the first, 2010 for the second and so on to 8010
        // for the eighth, so a balance left over from an earlier reload cannot pass.
        money += 1000.0f;
        ChangeMoneyBehindTheMenu(money);
        menu.Click(c.close);
        EXPECT_FALSE(menu.Shown(c.panel));
        EXPECT_FLOAT_EQ(menu.menu().Money(), money);
        EXPECT_TRUE(menu.menu().IsPlaneDisplayed());
        // Closing sets the displayed flag straight away, but the model is looked for only after
        // one more frame.
        menu.Frame();
        EXPECT_NE(menu.menu().PlaneInMenu(), nullptr);
    }
}

TEST_F(MenuPanelsTest, OfflineTheShopTasksAndTrialsShowTheWarningInstead) {
    OwnSevenPlanes();
    menu.OpenAndSettle();
    for (const char* handler : {"OnShopButtonCLick", "OnTasksButtonCLick", "OnTrialsButtonCLick"}) {
        SCOPED_TRACE(handler);
        menu.Click(handler);
        EXPECT_TRUE(menu.Shown("Canvas/WarningPanel"));
        // The real panels must stay hidden as well; a warning drawn over an open shop would
        // otherwise pass.
        EXPECT_FALSE(menu.Shown("Canvas/ShopPanel"));
        EXPECT_FALSE(menu.Shown("Canvas/TasksPanel"));
        EXPECT_FALSE(menu.Shown("Canvas/TrialsPanel"));
        // The warning is not closed by the back key.
        menu.Escape();
        EXPECT_TRUE(menu.Shown("Canvas/WarningPanel"));
        // The warning has to go through its own button here, or it would still be up when the next
        // handler is tried.
        menu.Click("OnEscapeWarningPanel");
    }
}

TEST_F(MenuPanelsTest, LoggedInTheShopTasksAndTrialsOpenAndSendOnBothWays) {
    OwnSevenPlanes();
    // The backend is added before the scene opens, and the reference is kept to count the messages
    // in sent.
    FakeMenuBackend& backend = menu.AddBackend(true);
    menu.OpenAndSettle();
    const std::vector<PanelCase> cases{
        {"OnShopButtonCLick", "OnShopEscapeButtonClick", "Canvas/ShopPanel", true},
        {"OnTasksButtonCLick", "OnTasksEscapeButtonClick", "Canvas/TasksPanel", true},
        {"OnTrialsButtonCLick", "OnTrialsEscapeButtonClick", "Canvas/TrialsPanel", true},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.open);
        // Counts are taken relative to this moment, because opening the menu or an earlier row may
        // already have sent something.
        std::size_t sent = backend.sent.size();
        menu.Click(c.open);
        EXPECT_TRUE(menu.Shown(c.panel));
        EXPECT_FALSE(menu.Shown("Canvas/WarningPanel"));
        EXPECT_EQ(backend.sent.size(), sent + 1);
        // A new baseline, so that opening and closing must send exactly one message each; two on
        // opening and none on closing would fail.
        sent = backend.sent.size();
        menu.Click(c.close);
        EXPECT_FALSE(menu.Shown(c.panel));
        EXPECT_EQ(backend.sent.size(), sent + 1);
    }
}

TEST_F(MenuPanelsTest, LoggedInThePanelsThatWorkOfflineSendNothingEitherWay) {
    PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 1.0f);  // shows the statistics buttons
    FakeMenuBackend& backend = menu.AddBackend(true);
    menu.OpenAndSettle();
    const std::vector<PanelCase> cases{
        {"OnStatisticsButtonCLick", "OnStatisticsEscapeButtonClick", "Canvas/StatisticsPanel", true},
        {"OnPlayerStatisticsButtonCLick", "OnPlayerStatisticsEscapeButtonClick", "Canvas/PlayerStatisticsPanel", true},
        {"OnAviatecaButtonCLick", "OnAviatecaEscapeButtonClick", "Canvas/AviatecaPanel", true},
        {"OnSettingsButtonCLick", "OnSettingsEscapeButtonClick", "Canvas/SettingsPanel", true},
        {"OnPlaneLvlButtonClick", "OnPlaneLvlEscapeButtonClick", "Canvas/PlaneLvlPanel", false},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.open);
        // One baseline covers both presses, so a message sent on opening or on closing fails the
        // last check.
        const std::size_t sent = backend.sent.size();
        menu.Click(c.open);
        EXPECT_TRUE(menu.Shown(c.panel));
        menu.Click(c.close);
        EXPECT_FALSE(menu.Shown(c.panel));
        EXPECT_EQ(backend.sent.size(), sent);
    }
}

TEST_F(MenuPanelsTest, EscapeClosesTheChancesPanelBeforeTheShop) {
    menu.AddBackend(true);
    menu.OpenAndSettle();
    menu.Click("OnShopButtonCLick");
    // Switched on directly instead of through its button: the Escape handling must go by which
    // objects are active, not by how they were opened.
    menu.At("Canvas/ShopPanel/ChancesPanel")->SetActive(true);
    menu.Escape();
    EXPECT_FALSE(menu.Shown("Canvas/ShopPanel/ChancesPanel"));
    EXPECT_TRUE(menu.Shown("Canvas/ShopPanel"));
    menu.Escape();
    EXPECT_FALSE(menu.Shown("Canvas/ShopPanel"));
    EXPECT_TRUE(menu.menu().IsPlaneDisplayed());
}

// With both confirmation windows active, the case window goes first, then the plain one, and the
// shop itself outlasts both presses.
TEST_F(MenuPanelsTest, EscapeClosesTheShopsWindowsOneAtATime) {
    menu.AddBackend(true);
    menu.OpenAndSettle();
    menu.Click("OnShopButtonCLick");
    menu.At("Canvas/ShopPanel/AcceptBuyingWindow")->SetActive(true);
    menu.At("Canvas/ShopPanel/AcceptCaseBuyingWindow")->SetActive(true);
    menu.Escape();
    EXPECT_FALSE(menu.Shown("Canvas/ShopPanel/AcceptCaseBuyingWindow"));
    EXPECT_TRUE(menu.Shown("Canvas/ShopPanel/AcceptBuyingWindow"));
    menu.Escape();
    EXPECT_FALSE(menu.Shown("Canvas/ShopPanel/AcceptBuyingWindow"));
    EXPECT_TRUE(menu.Shown("Canvas/ShopPanel"));
    // The hangar's results stay until their own button closes them.
    menu.At("Canvas/ShopPanel/ResultsPanel")->SetActive(true);
    menu.Escape();
    EXPECT_TRUE(menu.Shown("Canvas/ShopPanel"));
    EXPECT_TRUE(menu.Shown("Canvas/ShopPanel/ResultsPanel"));
}

// An exception to one panel per press: a single Escape closes the changelog and the settings
// beneath it.
TEST_F(MenuPanelsTest, EscapeClosesTheChangelogOpenedFromTheSettingsTogetherWithThem) {
    menu.OpenAndSettle();
    menu.Click("OnSettingsButtonCLick");
    menu.Click("OnChangelogButtonCLick");
    ASSERT_TRUE(menu.Shown("Canvas/ChangelogPanel"));
    menu.Escape();
    EXPECT_FALSE(menu.Shown("Canvas/ChangelogPanel"));
    EXPECT_FALSE(menu.Shown("Canvas/SettingsPanel"));
    // The hide routine of the opening may still take a model away for a frame or two.
    menu.Run(0.2);
    EXPECT_NE(menu.menu().PlaneInMenu(), nullptr);
}

TEST_F(MenuPanelsTest, EscapeClosesOnePanelPerPressInItsOrder) {
    PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 1.0f);
    menu.OpenAndSettle();
    // Stacked by hand: statistics over the collection over the settings over the level panel.
    for (const char* panel : {"Canvas/PlaneLvlPanel", "Canvas/SettingsPanel", "Canvas/AviatecaPanel",
                              "Canvas/StatisticsPanel"}) {
        menu.At(panel)->SetActive(true);
    }
    // The reverse of the list above. Each pass presses Escape once and moves on, so a press that
    // closed two panels would fail the next pass's first check.
    const char* order[] = {"Canvas/StatisticsPanel", "Canvas/AviatecaPanel", "Canvas/SettingsPanel",
                           "Canvas/PlaneLvlPanel"};
    for (const char* panel : order) {
        SCOPED_TRACE(panel);
        EXPECT_TRUE(menu.Shown(panel));
        menu.Escape();
        EXPECT_FALSE(menu.Shown(panel));
    }
    // Nothing is open: the key does nothing, and it does nothing over the reconnect panel either.
    menu.Escape();
    menu.At("Canvas/SettingsPanel")->SetActive(true);
    // With the reconnect panel active, Escape must leave the settings beneath it open, although
    // the same key closed them a moment ago.
    menu.At("Canvas/OnlineLoadingPanel")->SetActive(true);
    menu.Escape();
    EXPECT_TRUE(menu.Shown("Canvas/SettingsPanel"));
}

TEST_F(MenuPanelsTest, PlayShowsATipSavesThePlaneAndOpensTheFlight) {
    Own(4);
    PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, 4);
    menu.OpenAndSettle();
    // Exactly one button may carry the handler; the assertion also guards the index on the next
    // line.
    ASSERT_EQ(menu.Pressable("OnPlayButtonClick").size(), 1u);
    // Pressed directly, with no frame run, so the loading panel and its tip can be read before the
    // Frame call below switches to the flight scene.
    menu.Pressable("OnPlayButtonClick")[0]->Press();
    EXPECT_TRUE(menu.Shown("Canvas/LoadingPanel"));
    const std::string tip = menu.Text("Canvas/LoadingPanel/AdvicesText");
    const std::string prefix = "Совет:\n";
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with test. It has to hold before the prefix is cut off below.
    ASSERT_EQ(tip.rfind(prefix, 0), 0u);
    bool known = false;
    // The tip is drawn at random, so it is compared with every known one instead of a fixed text.
    for (int i = 0; i < Advices::kCount; ++i) known = known || tip.substr(prefix.size()) == Advices::GetAdvice(i);
    EXPECT_TRUE(known) << tip;
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane), 4);
    // The catalogue is indexed by plane id, so entry 4 is the plane selected above.
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::StartSpeed), MenuScene::Catalogue().Planes()[4].startSpeed);
    menu.Frame();
    EXPECT_EQ(menu.engine().activeSceneIndex(), 2);
}

TEST_F(MenuPanelsTest, PlayOnTheVeryFirstFrameStillSavesAPlaneThatFlies) {
    // Opened without settling, and the handler is called directly, so Play runs before the menu
    // has had its usual frames. With no plane stored, the values saved must be those of plane 0.
    menu.Open();
    menu.menu().OnPlayButtonClick();
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::StartSpeed), MenuScene::Catalogue().Planes()[0].startSpeed);
    EXPECT_GT(PlayerPrefsSafe::GetFloat(keys::Multiplier), 0.0f);
}

// Valid indices run from 0 to kCount - 1, that is 13; -1 and 14 are the nearest ones outside and
// give the error text.
TEST(AdvicesTest, TipsAreDrawnFromAllFourteenAndOtherIndicesAreAnError) {
    EXPECT_EQ(Advices::GetAdvice(-1), "error");
    EXPECT_EQ(Advices::GetAdvice(Advices::kCount), "error");
    EXPECT_EQ(Advices::GetAdvice(0), "Не забывайте открывать бесплатный ангар рядового. Он доступен каждые 4 часа в магазине.");
    EXPECT_EQ(Advices::GetAdvice(13), "Непогода уменьшает лётные характеристики вашего самолёта на 5%");
    platform::Random::InitState(5);
    // The set compares texts by content, so its size is the number of different tips. The fixed
    // seed makes the draws repeatable, and 2000 draws over 14 tips give about 143 each, enough for
    // none to be missed.
    std::set<std::string_view> seen;
    for (int i = 0; i < 2000; ++i) seen.insert(Advices::GetAdvice());
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(Advices::kCount));
    EXPECT_EQ(seen.count("error"), 0u);
}

TEST(FrameRateTest, TheCycleGoesUpToTheUnpacedChoiceAndBack) {
    // The cycle is 30, 60, 90, 120, 999 and back to 30. A rate that is not in it, such as 45 or 0,
    // comes back unchanged.
    const std::vector<std::pair<int, int>> steps{{30, 60}, {60, 90}, {90, 120}, {120, 999}, {999, 30}, {45, 45}, {0, 0}};
    for (auto [from, to] : steps) EXPECT_EQ(MenuSettings::NextFrameRate(from), to) << from;
}

TEST_F(MenuPanelsTest, WithNothingStoredTheMenuRunsAtSixtyAndStoresNothingUntilPressed) {
    menu.OpenAndSettle();
    EXPECT_EQ(platform::Application::targetFrameRate(), 60);
    EXPECT_EQ(menu.Text("Canvas/SettingsPanel/Window/FrameRateButton/Text"), "60 кадров/с");
    // The default of 60 is applied and shown but not written; the key appears only with the first
    // press, which steps from 60 to 90.
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::TargetFrameRate));
    menu.Click("OnSettingsButtonCLick");
    menu.Click("ChangeFrameRate");
    EXPECT_EQ(platform::Application::targetFrameRate(), 90);
    EXPECT_EQ(menu.Text("Canvas/SettingsPanel/Window/FrameRateButton/Text"), "90 кадров/с");
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TargetFrameRate), 90);
}

TEST_F(MenuPanelsTest, AStoredRateOutsideTheCycleIsAppliedAndKept) {
    PlayerPrefsSafe::SetInt(keys::TargetFrameRate, 45);
    menu.OpenAndSettle();
    EXPECT_EQ(platform::Application::targetFrameRate(), 45);
    EXPECT_EQ(menu.Text("Canvas/SettingsPanel/Window/FrameRateButton/Text"), "45 кадров/с");
    menu.Click("OnSettingsButtonCLick");
    // The step from 45 is 45 again, so the press changes neither the running rate nor the stored
    // one.
    menu.Click("ChangeFrameRate");
    EXPECT_EQ(platform::Application::targetFrameRate(), 45);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::TargetFrameRate), 45);
}

TEST_F(MenuPanelsTest, RecordingCanAlwaysBeSwitchedOnButOffOnlyAfterTheFirstFlight) {
    FakeMenuBackend& backend = menu.AddBackend(true);
    menu.OpenAndSettle();
    const char* text = "Canvas/SettingsPanel/Window/RecordingButton/Text";
    menu.Click("OnSettingsButtonCLick");
    EXPECT_EQ(menu.Text(text), "Запись статистики: выкл.");
    // Looks the button up on each call, so it returns the present colour and not the one from when
    // the lambda was made.
    auto colour = [&] { return menu.At("Canvas/SettingsPanel/Window/RecordingButton")->GetComponent<platform::Image>()->color; };
    EXPECT_EQ(colour(), (platform::Color{1.0f, 0.0f, 0.0f, 1.0f}));

    std::size_t sent = backend.sent.size();
    menu.Click("ChangeRecordStatistics");
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::IsRecordingStatistics));
    EXPECT_EQ(menu.Text(text), "Запись статистики: вкл.");
    EXPECT_EQ(colour(), (platform::Color{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(backend.sent.size(), sent + 1);

    // No recorded flight yet: it stays on, and is still saved and sent.
    sent = backend.sent.size();
    menu.Click("ChangeRecordStatistics");
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::IsRecordingStatistics));
    EXPECT_EQ(menu.Text(text), "Запись статистики: вкл.");
    EXPECT_EQ(backend.sent.size(), sent + 1);

    // Written while the menu is open and without a reload: the next press must already see the
    // flight and allow switching off.
    PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 1.0f);
    menu.Click("ChangeRecordStatistics");
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::IsRecordingStatistics));
    EXPECT_EQ(menu.Text(text), "Запись статистики: выкл.");
    EXPECT_EQ(colour(), (platform::Color{1.0f, 0.0f, 0.0f, 1.0f}));
}

TEST(VolumeTest, PercentagesRoundHalvesToTheEvenNeighbour) {
    // 0.125 and 0.375 are exact in binary, so they give true halves: 12.5 goes down to 12 and 37.5
    // up to 38. Rounding halves upwards would give 13 for the first.
    const std::vector<std::pair<float, int>> cases{{0.125f, 12}, {0.375f, 38}, {0.0f, 0}, {1.0f, 100}, {0.333f, 33},
                                                   {0.005f, 0}, {0.995f, 100}};
    for (auto [volume, percent] : cases) EXPECT_EQ(ChangeVolume::Percent(volume), percent) << volume;
}

TEST_F(MenuPanelsTest, TheVolumeSliderIsStoredUnderItsKeyAndShownInPercent) {
    // Stored before the scene opens, because the slider and the music source are expected to start
    // from this value.
    PlayerPrefsSafe::SetPlainFloat(keys::MusicVolume, 0.5f);
    menu.OpenAndSettle();
    // An absent key reads full volume and is written at once.
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetPlainFloat(keys::SoundVolume, 0.0f), 1.0f);
    auto* slider = menu.At("Canvas/SettingsPanel/Window/MusicVolume")->GetComponent<platform::Slider>();
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    auto* music = menu.At("MenuMusic")->GetComponent<platform::SoundSource>();
    EXPECT_FLOAT_EQ(music->volume(), 0.5f);

    menu.Click("OnSettingsButtonCLick");
    slider->SetValue(0.125f);
    menu.Frame();
    EXPECT_EQ(menu.Text("Canvas/SettingsPanel/Window/MusicVolumeText"), "Музыка: 12%");
    // The fallback of 0 differs from the expected value, so a key that was never written fails
    // here instead of passing by default.
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetPlainFloat(keys::MusicVolume, 0.0f), 0.125f);
    EXPECT_FLOAT_EQ(music->volume(), 0.125f);
    auto* sounds = menu.At("Canvas/SettingsPanel/Window/SoundVolume")->GetComponent<platform::Slider>();
    sounds->SetValue(0.375f);
    menu.Frame();
    EXPECT_EQ(menu.Text("Canvas/SettingsPanel/Window/SoundVolumeText"), "Звуки: 38%");
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetPlainFloat(keys::SoundVolume, 0.0f), 0.375f);
}

TEST_F(MenuPanelsTest, TheMusicTrackIsChosenStoredAndPlayedFromTheStart) {
    PlayerPrefsSafe::SetInt(keys::MusicInMenuId, 1);
    menu.OpenAndSettle();
    auto& music = *menu.At("MenuMusic")->GetComponent<ChangeMusicInMenu>();
    auto& source = *menu.At("MenuMusic")->GetComponent<platform::SoundSource>();
    // Checked first because the clip's name is read through this pointer on the next line.
    ASSERT_NE(source.clip(), nullptr);
    EXPECT_EQ(source.clip()->Name(), "menu_waltz");
    EXPECT_TRUE(source.loop());

    menu.Click("OnSettingsButtonCLick");
    menu.Click("ChangeMusic", 0);
    EXPECT_EQ(source.clip()->Name(), "menu_march");
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::MusicInMenuId), 0);
    // No track has id 7: the call must be ignored entirely, keeping both the playing clip and the
    // stored id 0.
    music.ChangeMusic(7);
    EXPECT_EQ(source.clip()->Name(), "menu_march");
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::MusicInMenuId), 0);
}

// The music takes about 0.2 s per track to synthesise: on a device nobody hears (the tests' dummy
// driver, headless runs) it plays silently without ever being made.
TEST_F(MenuPanelsTest, MusicNobodyCanHearIsNeverSynthesised) {
    menu.OpenAndSettle();
    // Both conditions are needed for the test to mean anything: the device must be open so that
    // the source plays, and inaudible so that synthesis can be skipped.
    ASSERT_TRUE(platform::AudioDevice::Shared().IsOpen());
    ASSERT_FALSE(platform::AudioDevice::Shared().IsAudible());
    auto& source = *menu.At("MenuMusic")->GetComponent<platform::SoundSource>();
    ASSERT_NE(source.clip(), nullptr);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FALSE(source.clip()->IsSynthesised());
    menu.Click("OnSettingsButtonCLick");
    // Changing the track must not trigger synthesis either; the new clip counts as playing while
    // it is still unmade.
    menu.Click("ChangeMusic", 1);
    EXPECT_EQ(source.clip()->Name(), "menu_waltz");
    EXPECT_TRUE(source.isPlaying());
    EXPECT_FALSE(source.clip()->IsSynthesised());
}

TEST_F(MenuPanelsTest, TheNewsButtonOpensTheConfiguredChannel) {
    menu.OpenAndSettle();
    std::vector<std::string> opened;
    // The replacement opener records the last argument, which holds the address, and reports
    // success without starting a browser. It refers to a local vector, so it must not be called
    // after this test's body ends.
    menu.menu().SetUrlOpener(platform::UrlOpener([&opened](const std::vector<std::string>& argv) {
        opened.push_back(argv.back());
        return true;
    }));
    menu.Click("OnSettingsButtonCLick");
    menu.Click("TransitionInTelegramChannel");
    ASSERT_EQ(opened.size(), 1u);
    // Only the scheme is checked, so the configured channel can change without touching this test.
    EXPECT_EQ(opened[0].rfind("https://", 0), 0u);
}

TEST_F(MenuPanelsTest, TheChangelogShowsTheNewestPlanes) {
    menu.OpenAndSettle();
    menu.Click("OnSettingsButtonCLick");
    menu.Click("OnChangelogButtonCLick");
    menu.Frame();
    platform::GameObject* pictures = menu.At("Canvas/ChangelogPanel/Window/NewPlanes");
    // Asserted before GetChild, which takes the last slot by the same constant.
    ASSERT_EQ(pictures->childCount(), MenuSceneBuilder::kChangelogPlanes);
    // Ids count from 0, so the newest plane is Count() - 1; it belongs in the last picture slot.
    const int newest = MenuScene::Catalogue().Count() - 1;
    auto* last = pictures->GetChild(MenuSceneBuilder::kChangelogPlanes - 1);
    EXPECT_TRUE(last->activeSelf());
    EXPECT_EQ(last->GetComponent<platform::Image>()->sprite->name, "plane_picture_" + std::to_string(newest));
}

}  // namespace
}  // namespace propwash::test
