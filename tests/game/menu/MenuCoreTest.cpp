// The menu controller in the real menu scene: loading and saving, ownership, selection and the plane
// model, buying and granting, task money, the changelog and maintenance compensation at start, and
// the connection watch.

#include <gtest/gtest.h>

#include "engine/SceneManager.h"
#include "game/menu/Plane.h"
#include "game/menu/PlaneTemplate.h"
#include "game/rules/FormatNumsHelper.h"
#include "prefs/SqlitePreferenceStore.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "tests/support/StorageTestSupport.h"

namespace propwash::test {
namespace {

// Path of the list that holds the plane cards. Appending "/PlaneFrame[5]/..." to it reaches the
// card of plane 5.
constexpr const char* kFrames = "Canvas/PlaneColumn/PlaneList";

// The scene is built but not opened here, so a test can write its stored values first and then
// call Open or OpenAndSettle to have the menu load them. The member is constructed before the
// constructor body runs, so SkipChangelog acts with the MenuScene already in place. Without that
// call the changelog panel would open at start and keep the plane model away.
class MenuCoreTest : public ::testing::Test {
protected:
    MenuCoreTest() { MenuScene::SkipChangelog(); }
    MenuScene menu;
};

// Reads the level from the store rather than from the menu, so a test using it checks what was
// saved.
int StoredLevel(int id) { return PlayerPrefsSafe::GetInt(keys::PlaneLvl[id]); }

// Buyplane's checks are pinned by their order: plane 4 is owned, yet a price of 6000 against 5000
// coins answers kNotEnoughMoney, and only an affordable price answers kAlreadyOwned.
TEST_F(MenuCoreTest, BuyingNeedsTheMoneyBeforeOwnershipCountsAndSelectsTheBoughtPlane) {
    PlayerPrefsSafe::SetFloat(keys::Money, 5000.0f);
    StoreFloat(keys::Experience, 0, 777.0f);
    Own(4);
    menu.OpenAndSettle();
    Menu& m = menu.menu();

    // An owned plane with too little money: the money test comes first.
    EXPECT_EQ(m.Buyplane(6000.0f, 4), Menu::kNotEnoughMoney);
    // Owned, with enough money.
    EXPECT_EQ(m.Buyplane(100.0f, 4), Menu::kAlreadyOwned);
    // A refused purchase charges nothing, whichever of the two reasons refused it.
    EXPECT_FLOAT_EQ(m.Money(), 5000.0f);
    // Exactly enough money.
    EXPECT_EQ(m.Buyplane(5000.0f, 7), Menu::kBought);
    // The price may equal the balance: 5000 - 5000 leaves 0. The menu's field, the store and the
    // label in the top bar must all agree on it.
    EXPECT_FLOAT_EQ(m.Money(), 0.0f);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 0.0f);
    EXPECT_EQ(menu.Text("Canvas/TopBar/MoneyText"), "0");
    EXPECT_TRUE(StoredOwned(7));
    EXPECT_EQ(m.IdPlayerPlane(), 7);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane), 7);
    // The new plane's own experience; the old plane's is untouched.
    EXPECT_FLOAT_EQ(m.Experience(), 0.0f);
    EXPECT_FLOAT_EQ(StoredFloat(keys::Experience, 0), 777.0f);
    // The assertion ends the test on null, so the next line can dereference the card.
    ASSERT_NE(m.PlaneFrameObject(7), nullptr);
    EXPECT_TRUE(m.PlaneFrameObject(7)->activeSelf());
}

// The store here is a real SQLite file in write-ahead mode, where commits collect in a "-wal" file
// beside the database. Opening the menu must move them into the database and cut that file to zero
// length. The directory is declared before the store, so it is destroyed after it.
TEST_F(MenuCoreTest, LoadingTheMenuTruncatesTheStoresJournal) {
    propwash::testing::TemporaryDirectory directory;
    const std::filesystem::path file = directory.Path() / "prefs.sqlite";
    auto store = platform::SqlitePreferenceStore::Open(file);
    // Ten separate commits give the journal something to hold. The size check before the menu
    // opens proves it, since otherwise a zero size afterwards would show nothing.
    for (int frame = 0; frame < 10; ++frame) {
        store->SetInt("distance", frame);
        ASSERT_TRUE(store->Commit());
    }
    // Ownership of the store passes on here, so the local pointer must not be used below.
    // SkipChangelog is repeated because the fixture's call came before this store was installed.
    propwash::testing::ScopedStore installed(std::move(store));
    MenuScene::SkipChangelog();
    const std::filesystem::path journal = file.string() + "-wal";
    ASSERT_GT(std::filesystem::file_size(journal), 0u);

    menu.Open();
    // This overload of file_size throws when the file does not exist, so the check expects the
    // journal to be emptied and still there.
    EXPECT_EQ(std::filesystem::file_size(journal), 0u);
    // The loop wrote 0 to 9, so reading 9 shows that the last commit survived the truncation.
    EXPECT_EQ(platform::PlayerPrefs::GetInt("distance"), 9);
}

TEST_F(MenuCoreTest, BuyingReloadsTheMoneyFromTheStore) {
    menu.OpenAndSettle();
    // Money paid elsewhere (a hangar) reaches the store, not the menu's field.
    PlayerPrefsSafe::SetFloat(keys::Money, 300.0f);
    // The field was filled at load, before the 300 was written. Ending at 300 - 300 = 0 shows that
    // the purchase worked from the stored amount.
    EXPECT_EQ(menu.menu().Buyplane(300.0f, 2), Menu::kBought);
    EXPECT_FLOAT_EQ(menu.menu().Money(), 0.0f);
}

// Granting differs from buying: ownership is stored and the card appears, but no money is taken
// and the selected plane stays 3.
TEST_F(MenuCoreTest, GrantingLeavesSelectionAndMoneyAlone) {
    PlayerPrefsSafe::SetFloat(keys::Money, 1234.0f);
    Own(3);
    PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, 3);
    menu.OpenAndSettle();
    Menu& m = menu.menu();
    ASSERT_FALSE(m.PlaneFrameObject(9)->activeSelf());

    // GetPlane answers 1 when it adds the plane and 0 when the player already has it, so a second
    // grant is harmless but can be told apart.
    EXPECT_EQ(m.GetPlane(9), 1);
    EXPECT_EQ(m.GetPlane(9), 0);
    EXPECT_EQ(m.IdPlayerPlane(), 3);
    EXPECT_FLOAT_EQ(m.Money(), 1234.0f);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 1234.0f);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane), 3);
    EXPECT_TRUE(StoredOwned(9));
    EXPECT_TRUE(m.PlaneFrameObject(9)->activeSelf());
    EXPECT_EQ(m.CheckPlane(9), 1);
}

TEST_F(MenuCoreTest, FramesShowOwnedPlanesAndTheStartingPlaneAlways) {
    // Plane 0 stored as not owned still keeps its card.
    PlayerPrefsSafe::SetBool(keys::IsPlaneBuyed[0], false);
    Own(5);
    menu.OpenAndSettle();
    Menu& m = menu.menu();
    ASSERT_EQ(m.PlanesNumber(), MenuScene::Catalogue().Count());
    EXPECT_TRUE(m.PlaneFrameObject(0)->activeSelf());
    EXPECT_TRUE(m.PlaneFrameObject(5)->activeSelf());
    // A sample of planes that are not owned, with the last id included to cover the end of the
    // list.
    for (int id : {1, 2, 6, m.PlanesNumber() - 1}) EXPECT_FALSE(m.PlaneFrameObject(id)->activeSelf()) << id;
    // The cards show names, flags and pictures from the scene data.
    EXPECT_EQ(menu.Text(std::string(kFrames) + "/PlaneFrame[5]/NamePlate/Name"), PlaneName(5));
    // The flag and the picture are found by their position among the card's images, so reordering
    // the children of a card in the scene breaks these checks. Index 2 is used, hence the size
    // test.
    auto images = m.PlaneFrameObject(5)->GetComponentsInChildren<platform::Image>();
    ASSERT_GT(images.size(), 2u);
    EXPECT_EQ(images[1]->sprite->name, "flag_" + MenuScene::Catalogue().Planes()[5].nation);
    EXPECT_EQ(images[2]->sprite->name, "plane_picture_5");
    // A plane the player does not own cannot be selected.
    m.OnPlaneButtonClick(6);
    EXPECT_EQ(m.IdPlayerPlane(), 0);
    // The second argument is not a plane id: 1 selects plane 5 here. That fits a count over the
    // visible cards, where plane 0 comes first and plane 5 second.
    menu.Click("OnPlaneFrameButtonClick", 1);
    EXPECT_EQ(m.IdPlayerPlane(), 5);
}

// One selection has three effects, checked in turn: the model is replaced, the highlight moves
// from one card to the other, and the plane's figures go to the store.
TEST_F(MenuCoreTest, SelectingAPlaneShowsItsModelHighlightsItsCardAndSavesItsValues) {
    Own(13);
    menu.OpenAndSettle();
    Menu& m = menu.menu();
    ASSERT_NE(m.PlaneInMenu(), nullptr);
    EXPECT_EQ(m.PlaneInMenu()->GetComponent<platform::Image>()->sprite->name, "plane_picture_0");

    m.OnPlaneButtonClick(13);
    menu.Frame();
    // The model is fetched again after a frame, because selecting another plane replaces the
    // object and an earlier pointer would be stale.
    ASSERT_NE(m.PlaneInMenu(), nullptr);
    EXPECT_EQ(m.PlaneInMenu()->GetComponent<platform::Image>()->sprite->name, "plane_picture_13");
    EXPECT_EQ(m.PlaneInMenu()->GetComponent<Plane>()->nation, MenuScene::Catalogue().Planes()[13].nation);
    // The selected card's label takes this colour, and the card left behind goes back to black.
    const platform::Color yellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    EXPECT_EQ(m.PlaneFrameObject(13)->GetComponentInChildren<platform::Label>()->color, yellow);
    EXPECT_EQ(m.PlaneFrameObject(0)->GetComponentInChildren<platform::Label>()->color, platform::Color::Black());

    // The flight reads these.
    Plane& record = *m.GetPlaneTemplate(13)->plane;
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane), 13);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::StartSpeed), record.startSpeed);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::MaxSpeed), record.maxSpeed);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::ControllAbility), record.controllAbility);
    // The stored multiplier is the result of GetMultiplier(), while the values around it are plain
    // fields of the record.
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Multiplier), record.GetMultiplier());
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Weight), record.weight);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Power), record.power);
}

TEST_F(MenuCoreTest, ThePlaneModelGoesWhileAPanelIsOpenAndComesBackAfter) {
    menu.OpenAndSettle();
    Menu& m = menu.menu();
    ASSERT_NE(m.PlaneInMenu(), nullptr);
    menu.Click("OnSettingsButtonCLick");
    // The flag drops as soon as the panel opens, but the object itself is only checked two frames
    // later.
    EXPECT_FALSE(m.IsPlaneDisplayed());
    menu.Frames(2);
    EXPECT_EQ(m.PlaneInMenu(), nullptr);
    EXPECT_EQ(menu.At("Canvas/PlaneView/SpawnPoint")->childCount(), 0);
    menu.Click("OnSettingsEscapeButtonClick");
    menu.Frame();
    ASSERT_NE(m.PlaneInMenu(), nullptr);
    // Exactly one child means that the return made a single model and left no earlier one under
    // the spawn point.
    EXPECT_EQ(menu.At("Canvas/PlaneView/SpawnPoint")->childCount(), 1);
}

// The model is hidden behind the menu's back, with no panel opened and no plane selected, so only
// the menu's own periodic look can notice it. A fifth of a second must be enough for that.
TEST_F(MenuCoreTest, AHiddenModelIsMadeAgainBySeeking) {
    menu.OpenAndSettle();
    Menu& m = menu.menu();
    platform::GameObject* first = m.PlaneInMenu();
    ASSERT_NE(first, nullptr);
    first->SetActive(false);
    menu.Run(0.2);
    ASSERT_NE(m.PlaneInMenu(), nullptr);
    EXPECT_TRUE(m.PlaneInMenu()->activeInHierarchy());
    // One child shows that the hidden model was replaced, not joined by a second one. The pointer
    // taken at the start is not used again, as its object may be gone.
    EXPECT_EQ(menu.At("Canvas/PlaneView/SpawnPoint")->childCount(), 1);
}

TEST_F(MenuCoreTest, EverySaveRecomputesEveryPlanesLevelFromItsStoredExperience) {
    const PlaneSpec& planeSpec = MenuScene::Catalogue().Planes()[6];
    // A separate record is filled from the catalogue so that GetBoost and GetMultiplier work from
    // the plane's own figures. The fields must be set before either is called.
    Plane record;
    record.startSpeed = planeSpec.startSpeed;
    record.maxSpeed = planeSpec.maxSpeed;
    record.controllAbility = planeSpec.controllAbility;
    record.weight = planeSpec.weight;
    record.power = planeSpec.power;
    record.planeMultiplier = planeSpec.planeMultiplier;
    record.isReactive = planeSpec.isReactive;
    const float boost = record.GetBoost();
    // The amount only has to lift the plane above level 1. The exact level expected below comes
    // from CheckLvl, not from this formula.
    const float fiveLevels = 50.0f * (9.0f * planeSpec.startSpeed + 9.0f * boost);
    menu.OpenAndSettle();
    // Experience written elsewhere (a flight of plane 6), and a level stored wrong.
    StoreFloat(keys::Experience, 6, fiveLevels);
    StoreFloat(keys::Experience, 8, 1.0e12f);
    // The stored level is deliberately wrong, so the checks pass only if SaveGame computes it anew
    // from the experience. None of these planes is the selected one.
    PlayerPrefsSafe::SetInt(keys::PlaneLvl[6], 1);
    menu.menu().SaveGame();
    EXPECT_EQ(StoredLevel(6), FormatNumsHelper::CheckLvl(fiveLevels, planeSpec.startSpeed, record.GetMultiplier(), boost));
    EXPECT_GT(StoredLevel(6), 1);
    // The huge experience stored for plane 8 stops at the highest level.
    EXPECT_EQ(StoredLevel(8), FormatNumsHelper::MaxLevel);
    // A plane with no experience written is at level 1, not 0.
    EXPECT_EQ(StoredLevel(9), 1);
    EXPECT_FALSE(PlayerPrefsSafe::GetDate(keys::LastOfflineSave).empty());
}

// ChangePropertyes takes the larger of experience and distance flown. With 100 against 250 it
// raises the experience to 250 and saves; with 300 against 250 it keeps 300 and saves nothing.
TEST_F(MenuCoreTest, ExperienceIsRaisedToTheDistanceFlownAndSavedOnlyThen) {
    StoreFloat(keys::Experience, 0, 100.0f);
    StoreFloat(keys::TotalDistance, 0, 250.0f);
    menu.Open();
    Menu& m = menu.menu();
    // The save date serves as the detector: it is deleted before each call, and its return shows
    // that a save took place.
    platform::PlayerPrefs::DeleteKey(keys::LastOfflineSave.Name());
    m.ChangePropertyes(0);
    EXPECT_FLOAT_EQ(m.Experience(), 250.0f);
    EXPECT_FLOAT_EQ(StoredFloat(keys::Experience, 0), 250.0f);
    EXPECT_TRUE(PlayerPrefsSafe::HasKey(keys::LastOfflineSave));

    StoreFloat(keys::Experience, 0, 300.0f);
    platform::PlayerPrefs::DeleteKey(keys::LastOfflineSave.Name());
    m.ChangePropertyes(0);
    EXPECT_FLOAT_EQ(m.Experience(), 300.0f);
    EXPECT_FALSE(PlayerPrefsSafe::HasKey(keys::LastOfflineSave));
}

// This test does without the fixture, whose constructor marks the changelog as seen.
TEST(MenuStartTest, TheChangelogOpensOnceForThisVersion) {
    MenuScene menu;
    menu.OpenAndSettle();
    EXPECT_TRUE(menu.Shown("Canvas/ChangelogPanel"));
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::Changelog), Menu::kChangelogVersion);
    EXPECT_EQ(menu.menu().PlaneInMenu(), nullptr);  // a blocking panel keeps the model away
    menu.Click("OnChangelogEscapeButtonClick");
    menu.Frame();
    EXPECT_NE(menu.menu().PlaneInMenu(), nullptr);

    // Loading the scene again stands for a second start. The version number is already stored, so
    // the panel stays closed.
    menu.engine().LoadSceneNow(MenuSceneBuilder::kSceneIndex);
    menu.Frames(2);
    EXPECT_FALSE(menu.Shown("Canvas/ChangelogPanel"));
}

// The same stored state goes through four starts: no backend, a backend that is logged out, a
// logged-in one, and a logged-in one again. Only the third may add openings.
TEST(MenuStartTest, MaintenanceIsMadeUpForOnlyAtTheFirstLoggedInStart) {
    MenuScene menu;
    MenuScene::SkipChangelog();
    const ProtectedInt rewards = keys::RecievedReward[Menu::kMaintenanceHangar];
    PlayerPrefsSafe::SetInt(rewards, 1);
    PlayerPrefsSafe::SetBool(keys::TechnicalWorks, true);

    menu.OpenAndSettle();  // no backend: not logged in
    // The flag has to survive a start without a login, otherwise the player would lose the
    // compensation.
    EXPECT_EQ(PlayerPrefsSafe::GetInt(rewards), 1);
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::TechnicalWorks));

    FakeMenuBackend& backend = menu.AddBackend(false);
    menu.engine().LoadSceneNow(MenuSceneBuilder::kSceneIndex);
    menu.Frames(2);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(rewards), 1);

    backend.logged = true;
    menu.engine().LoadSceneNow(MenuSceneBuilder::kSceneIndex);
    menu.Frames(2);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(rewards), 1 + Menu::kMaintenanceOpenings);
    EXPECT_FALSE(PlayerPrefsSafe::GetBool(keys::TechnicalWorks));

    // The previous start cleared the flag, which is what stops this one from adding the openings a
    // second time.
    menu.engine().LoadSceneNow(MenuSceneBuilder::kSceneIndex);
    menu.Frames(2);
    EXPECT_EQ(PlayerPrefsSafe::GetInt(rewards), 1 + Menu::kMaintenanceOpenings);
}

TEST_F(MenuCoreTest, OfflineNothingIsSentAndTheMenuSaysSo) {
    FakeMenuBackend& backend = menu.AddBackend(false);
    menu.OpenAndSettle();
    EXPECT_TRUE(menu.Shown("Canvas/TopBar/OfflineMarker"));
    EXPECT_EQ(menu.Text("Canvas/TopBar/AccountButton/Text"), "Подключиться");
    // A granted plane and an opened shop are tried here; neither may reach the backend while the
    // player is logged out.
    menu.menu().GetPlane(3);
    menu.Click("OnShopButtonCLick");
    EXPECT_TRUE(backend.sent.empty());
    EXPECT_GE(backend.backupRolls, 1);  // asked on every load; the manager itself checks the login
}

TEST_F(MenuCoreTest, LoggedInEveryChangeIsSent) {
    FakeMenuBackend& backend = menu.AddBackend(true);
    menu.OpenAndSettle();
    EXPECT_FALSE(menu.Shown("Canvas/TopBar/OfflineMarker"));
    EXPECT_EQ(menu.Text("Canvas/TopBar/AccountButton/Text"), "Сменить аккаунт");
    ASSERT_FALSE(backend.sent.empty());
    EXPECT_EQ(backend.sent.front(), "Data");
    // The start sends a number of messages that is not fixed here, so the grant is measured as a
    // difference: exactly one more.
    const std::size_t before = backend.sent.size();
    menu.menu().GetPlane(3);
    EXPECT_EQ(backend.sent.size(), before + 1);
}

TEST_F(MenuCoreTest, TaskMoneyIsPaidAndChargedThroughTheMenu) {
    FakeMenuBackend& backend = menu.AddBackend(true);
    PlayerPrefsSafe::SetFloat(keys::Money, 100.0f);
    PlayerPrefsSafe::SetFloat(keys::TasksTotalMoney, 50.0f);
    menu.OpenAndSettle();
    Menu& m = menu.menu();
    // The reward goes to two totals: money becomes 100 + 400 = 500, and the running sum of task
    // earnings 50 + 400 = 450.
    m.GetRewardForTasks(400.0f);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 500.0f);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::TasksTotalMoney), 450.0f);
    EXPECT_EQ(menu.Text("Canvas/TopBar/MoneyText"), "500");

    std::size_t sent = backend.sent.size();
    // A price one coin above the balance is refused with 0 and takes nothing. The exact balance,
    // tried afterwards, is accepted with 1.
    EXPECT_EQ(m.SendMoneyToReloadTasks(501.0f), 0);
    EXPECT_EQ(backend.sent.size(), sent + 1);  // sent even when refused
    EXPECT_FLOAT_EQ(m.Money(), 500.0f);
    EXPECT_EQ(m.SendMoneyToReloadTasks(500.0f), 1);
    EXPECT_FLOAT_EQ(PlayerPrefsSafe::GetFloat(keys::Money), 0.0f);
}

TEST_F(MenuCoreTest, AMinuteWithoutAnAnswerLogsThePlayerOut) {
    FakeMenuBackend& backend = menu.AddBackend(true);
    menu.OpenAndSettle();  // the start's save stamped the last answer
    // Most of the minute passes in one go, then single frames find the moment of the logout. The
    // limit of 600 frames ends the loop if the logout never comes.
    menu.Run(58.5);
    EXPECT_TRUE(backend.logged);
    int frames = 0;
    while (backend.logouts == 0 && frames < 600) {
        menu.Frame();
        ++frames;
    }
    ASSERT_EQ(backend.logouts, 1);
    // The time run since the menu settled must come to 60 seconds, give or take 0.05.
    EXPECT_NEAR(58.5 + frames * MenuScene::kFrame, 60.0, 0.05);
    EXPECT_FALSE(backend.logged);
    EXPECT_EQ(menu.engine().activeSceneIndex(), 0);
    // The next login decides whether the account changed (BackendManager); the local save's date stays.
    EXPECT_TRUE(PlayerPrefsSafe::GetBool(keys::AccountChangePending));
    EXPECT_NE(PlayerPrefsSafe::GetDate(keys::LastOfflineSave), SavedKeys::LongPastText);
    menu.Frames(2);
    EXPECT_EQ(menu.engine().activeSceneIndex(), 1);  // scene 0 opens the menu again at once
}

// The two runs add up to 100 seconds, past the one-minute limit. The answer at 50 seconds restarts
// the count, so neither stretch reaches 60.
TEST_F(MenuCoreTest, AnAnswerKeepsTheConnectionAlive) {
    FakeMenuBackend& backend = menu.AddBackend(true);
    menu.OpenAndSettle();
    menu.Run(50.0);
    menu.menu().ServerAnswer();
    menu.Run(50.0);
    EXPECT_TRUE(backend.logged);
    EXPECT_EQ(backend.logouts, 0);
}

TEST_F(MenuCoreTest, ARefusedSaveRetriesEveryTwoSecondsUntilOneIsTaken) {
    FakeMenuBackend& backend = menu.AddBackend(true);
    menu.OpenAndSettle();
    Menu& m = menu.menu();
    m.StartOnlineLoading();  // logged in: nothing to do
    EXPECT_FALSE(menu.Shown("Canvas/OnlineLoadingPanel"));

    // The fake's flag is changed directly, without a logout, so the menu scene stays open.
    // Clearing the sent list makes the counts below cover the retries alone.
    backend.logged = false;  // the backend refused for its request rate
    backend.sent.clear();
    m.StartOnlineLoading();
    EXPECT_TRUE(menu.Shown("Canvas/OnlineLoadingPanel"));
    // Retries fall at 2, 4 and 6 seconds, and the runs stop just around them: nothing at 1.9, one
    // message at 2.1, two at 4.1.
    menu.Run(1.9);
    EXPECT_TRUE(backend.sent.empty());
    menu.Run(0.2);
    EXPECT_EQ(backend.sent, std::vector<std::string>{"Data"});
    menu.Run(2.0);
    EXPECT_EQ(backend.sent.size(), 2u);
    EXPECT_EQ(m.PlaneInMenu(), nullptr);

    backend.logged = true;  // a save got through
    // This run ends at 6.2 seconds, past the third retry, which finds the login back and closes
    // the panel. The model follows one frame later.
    menu.Run(2.1);
    EXPECT_FALSE(menu.Shown("Canvas/OnlineLoadingPanel"));
    EXPECT_TRUE(m.IsPlaneDisplayed());
    menu.Frame();
    EXPECT_NE(m.PlaneInMenu(), nullptr);
}

TEST_F(MenuCoreTest, StatisticsButtonsWaitForTheFirstRecordedFlight) {
    menu.OpenAndSettle();
    EXPECT_FALSE(menu.Shown("Canvas/MenuButtons/StatsButtons"));
    PlayerPrefsSafe::SetFloat(keys::TotalGamesPlayer, 1.0f);
    // The flight count is written while the menu is open, so the scene is loaded again to make the
    // menu take it into account.
    menu.engine().LoadSceneNow(MenuSceneBuilder::kSceneIndex);
    menu.Frames(2);
    EXPECT_TRUE(menu.Shown("Canvas/MenuButtons/StatsButtons"));
}

TEST_F(MenuCoreTest, NationsMapToTheirFlagsAndOtherCodesToNone) {
    menu.Open();
    Menu& m = menu.menu();
    // The loop runs to Menu::kFlagCount, so this array needs at least that many entries; raising
    // the constant means adding the new code here too.
    const char* nations[] = {"GER", "USA", "RUS", "BRI", "JAP", "CHE", "ITA"};
    for (int i = 0; i < Menu::kFlagCount; ++i) {
        ASSERT_NE(m.CheckNation(nations[i]), nullptr);
        EXPECT_EQ(m.CheckNation(nations[i])->name, std::string("flag_") + nations[i]);
    }
    // Codes are matched with their case, so a lower-case one finds no flag, just like an unknown
    // one.
    EXPECT_EQ(m.CheckNation("ger"), nullptr);
    EXPECT_EQ(m.CheckNation("FRA"), nullptr);
    EXPECT_EQ(m.ReturnNation(0), MenuScene::Catalogue().Planes()[0].nation);
    // An id outside the catalogue gives an empty string.
    EXPECT_EQ(m.ReturnNation(-1), "");
}

TEST_F(MenuCoreTest, ASavedPlaneOutsideTheCatalogueFallsBackOnTheFirst) {
    // The id must stay beyond the end of the catalogue for this test to mean anything. The
    // fallback also has to produce a visible model, not just a valid id.
    PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, 400);
    menu.OpenAndSettle();
    EXPECT_EQ(menu.menu().IdPlayerPlane(), 0);
    EXPECT_NE(menu.menu().PlaneInMenu(), nullptr);
}

}  // namespace
}  // namespace propwash::test
