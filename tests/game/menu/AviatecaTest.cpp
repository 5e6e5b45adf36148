// The plane collection: every plane in date-added or rarity order, silhouettes for planes not owned,
// rebuilt after a grant or a purchase.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/hangars/ContainerLoot.h"
#include "game/menu/Aviateca.h"
#include "tests/game/menu/MenuTestSupport.h"

namespace propwash::test {
namespace {

// Builds the whole menu scene and judges the collection from the outside: it reads names, rarity
// labels, tints and pictures off the grid's children and compares them with the catalogue and with
// ContainerLoot's rarity codes. Each test puts its planes or money in the store, opens the menu,
// which loads that state, and then acts through button handlers or direct calls. The cards are
// read as copies, so a test has to read them again after a change. After a purchase or a grant a
// frame is run first, because the cards are made anew.
struct Card {
    std::string name;
    std::string rarity;
    platform::Color rarityColor;
    platform::Color pictureTint;
    std::string picture;
};

class AviatecaTest : public ::testing::Test {
protected:
    AviatecaTest() { MenuScene::SkipChangelog(); }

    // The collection's cards in display order (the grid shows only some of them at a time).
    std::vector<Card> Cards() {
        // Relies on the order of components inside a card: the name and rarity are labels 0 and 1,
        // the picture is image 2. Adding a label or image ahead of them in the card breaks these
        // indices.
        std::vector<Card> cards;
        platform::GameObject* grid = menu.At("Canvas/AviatecaPanel/Window/Cards/Grid");
        for (int i = 0; i < grid->childCount(); ++i) {
            platform::GameObject* card = grid->GetChild(i);
            // A card marked for destruction can still be a child of the grid. Counting it would
            // list planes twice and shift every index after it.
            if (card->IsPendingDestroy()) continue;
            auto labels = card->GetComponentsInChildren<platform::Label>();
            auto images = card->GetComponentsInChildren<platform::Image>();
            cards.push_back({labels[0]->text, labels[1]->text, labels[1]->color, images[2]->color,
                             images[2]->sprite ? images[2]->sprite->name : ""});
        }
        return cards;
    }
    Aviateca& Collection() { return menu.OnManager<Aviateca>(); }
    // The rarity code serves two purposes here: as the sort key and as the index into the table of
    // label colours.
    int Rarity(int id) { return menu.OnManager<ContainerLoot>().CheckRarity(id); }
    std::string SortText() { return menu.Text("Canvas/AviatecaPanel/Window/SortButton/Text"); }

    MenuScene menu;
};

TEST_F(AviatecaTest, ByDateAddedEveryPlaneIsListedInIdOrderWithOwnedOnesInColour) {
    Own(2);
    menu.OpenAndSettle();
    std::vector<Card> cards = Cards();
    ASSERT_EQ(static_cast<int>(cards.size()), MenuScene::Catalogue().Count());
    // In this order a card's index equals its plane's id, which is why the later checks can take
    // cards[2] for plane 2.
    for (int id = 0; id < static_cast<int>(cards.size()); ++id) {
        EXPECT_EQ(cards[static_cast<std::size_t>(id)].name, PlaneName(id));
    }
    // Each card shows its plane's picture once it comes into view; scrolled to the end, all have.
    menu.Click("OnAviatecaButtonCLick");
    // One click per plane is an upper bound, since a click moves on by at least one card; the
    // surplus clicks at the end must do no harm.
    for (int step = 0; step < MenuScene::Catalogue().Count(); ++step) menu.Click("ScrollDown");
    cards = Cards();
    for (int id = 0; id < static_cast<int>(cards.size()); ++id) {
        EXPECT_EQ(cards[static_cast<std::size_t>(id)].picture, "plane_picture_" + std::to_string(id));
    }
    // Plane 0 is in colour although only plane 2 was given; plane 1 is not owned and stays a black
    // silhouette.
    EXPECT_EQ(cards[0].pictureTint, platform::Color::White());
    EXPECT_EQ(cards[2].pictureTint, platform::Color::White());
    EXPECT_EQ(cards[1].pictureTint, platform::Color::Black());
    EXPECT_EQ(SortText(), "Сорт. по дате добавления");
    // Plane 0 stands in no list: it is common, with a black label.
    EXPECT_EQ(cards[0].rarity, "Обычный");
    EXPECT_EQ(cards[0].rarityColor, platform::Color::Black());
}

TEST_F(AviatecaTest, TheSortButtonSwitchesToRarityOrderAndBack) {
    menu.OpenAndSettle();
    menu.Click("OnAviatecaButtonCLick");
    menu.Click("ChangeSort");
    EXPECT_EQ(Collection().sortId, Aviateca::kByRarity);
    EXPECT_EQ(SortText(), "Сорт. по редкости");
    // Cards carry no id, so names are mapped back to ids. A name that fits no plane adds nothing
    // and a shared name adds several ids, which the size check below would show.
    std::vector<int> ids;
    for (const auto& slot : Collection().Cards()) {
        ASSERT_TRUE(slot);
        const std::string name = slot->GetComponentInChildren<platform::Label>()->text;
        for (int id = 0; id < MenuScene::Catalogue().Count(); ++id) {
            if (PlaneName(id) == name) ids.push_back(id);
        }
    }
    ASSERT_EQ(static_cast<int>(ids.size()), MenuScene::Catalogue().Count());
    for (std::size_t i = 1; i < ids.size(); ++i) {
        const int before = Rarity(ids[i - 1]);
        const int after = Rarity(ids[i]);
        // Lower rarity comes first and equal rarities go by id: with rarities 0, 0, 1, the ids 3,
        // 5, 1 pass, while 5, 3, 1 fail.
        EXPECT_TRUE(before < after || (before == after && ids[i - 1] < ids[i]))
            << "slot " << i << ": plane " << ids[i - 1] << " then " << ids[i];
    }
    EXPECT_EQ(Rarity(ids.back()), ContainerLoot::kWinter);
    const std::vector<Card> cards = Cards();
    // Indexed by the rarity code, 0 to 4. A further rarity needs an entry here, or the lookup
    // below reads past the array.
    const platform::Color rarityColors[] = {{0, 0, 0, 1}, {0, 1, 0, 1}, {0.8f, 0.2f, 0.8f, 1},
                                            {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}, {1, 1, 1, 1}};
    for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i].rarityColor, rarityColors[Rarity(ids[i])]);

    // 1 + 1 wraps to the first order.
    menu.Click("ChangeSort");
    EXPECT_EQ(Collection().sortId, Aviateca::kByDateAdded);
    EXPECT_EQ(SortText(), "Сорт. по дате добавления");
    EXPECT_EQ(Cards()[1].name, PlaneName(1));
}

TEST_F(AviatecaTest, APlaneBoughtWhileSortedByRarityShowsInColourInTheSameOrder) {
    PlayerPrefsSafe::SetFloat(keys::Money, 1.0e6f);
    menu.OpenAndSettle();
    // The order is changed while the panel is still closed, so the purchase has to refresh a
    // collection nobody is looking at.
    Collection().ChangeSort(1);
    menu.Frame();
    // The first rare plane.
    const std::vector<std::int32_t>& rare = menu.OnManager<ContainerLoot>().rarePlanes;
    ASSERT_FALSE(rare.empty());
    const int bought = rare.front();
    // The price comes from the caller, so 100 need not be this plane's price in the catalogue.
    ASSERT_EQ(menu.menu().Buyplane(100.0f, bought), Menu::kBought);
    menu.Frame();
    EXPECT_EQ(Collection().sortId, Aviateca::kByRarity);
    const std::vector<Card> cards = Cards();
    // Without this flag the loop would pass even if the bought plane had no card at all.
    bool found = false;
    for (const Card& card : cards) {
        if (card.name != PlaneName(bought)) continue;
        found = true;
        EXPECT_EQ(card.pictureTint, platform::Color::White());
        EXPECT_EQ(card.rarity, "Редкий");
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(cards.front().rarity, "Обычный");
    EXPECT_EQ(cards.back().rarity, "Зимний");
}

TEST_F(AviatecaTest, AGrantRebuildsTheCollection) {
    menu.OpenAndSettle();
    // The silhouette is checked first, so that the white tint below can only come from the grant.
    ASSERT_EQ(Cards()[5].pictureTint, platform::Color::Black());
    menu.menu().GetPlane(5);
    menu.Frame();
    EXPECT_EQ(Cards()[5].pictureTint, platform::Color::White());
}

// Painting a plane's picture takes about 15 ms: the collection paints only the cards a player sees.
TEST_F(AviatecaTest, CardsGetTheirPicturesWhenTheyComeIntoView) {
    menu.OpenAndSettle();
    auto painted = [this] {
        std::vector<bool> has;
        for (const Card& card : Cards()) has.push_back(!card.picture.empty());
        return has;
    };
    for (bool has : painted()) EXPECT_FALSE(has) << "a card painted before the collection was opened";
    menu.Click("OnAviatecaButtonCLick");
    platform::GameObject* grid = menu.At("Canvas/AviatecaPanel/Window/Cards/Grid");
    std::vector<bool> has = painted();
    int shown = 0;
    for (int i = 0; i < grid->childCount(); ++i) {
        const bool inView = grid->GetChild(i)->activeSelf();
        shown += inView ? 1 : 0;
        // Checked both ways: a card in view has its picture, and a card out of view has none.
        EXPECT_EQ(has[static_cast<std::size_t>(i)], inView) << "card " << i;
    }
    ASSERT_GT(shown, 0);
    // Some card has to be hidden, or has[shown] below would lie past the end.
    ASSERT_LT(shown, grid->childCount());
    menu.Click("ScrollDown");
    has = painted();
    // The view starts at card 0, so the number of cards shown is also the index of the first
    // hidden one: with 8 shown, that is card 8.
    EXPECT_TRUE(has[static_cast<std::size_t>(shown)]) << "the first card of the next row";
}

TEST_F(AviatecaTest, TheGridShowsOnlyWholeCardsAndScrollsByRows) {
    menu.OpenAndSettle();
    menu.Click("OnAviatecaButtonCLick");
    menu.Frame();
    platform::GameObject* grid = menu.At("Canvas/AviatecaPanel/Window/Cards/Grid");
    auto shown = [grid] {
        std::vector<int> indices;
        for (int i = 0; i < grid->childCount(); ++i) {
            if (grid->GetChild(i)->activeSelf()) indices.push_back(i);
        }
        return indices;
    };
    const std::vector<int> first = shown();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 0);
    EXPECT_LT(first.size(), static_cast<std::size_t>(grid->childCount()));
    menu.Click("ScrollDown");
    menu.Frame();
    const std::vector<int> second = shown();
    ASSERT_FALSE(second.empty());
    EXPECT_GT(second.front(), 0);
    // A scroll moves the window without resizing it: with rows of 4 and 8 cards shown, 0 to 7
    // become 4 to 11.
    EXPECT_EQ(second.size(), first.size());
}

}  // namespace
}  // namespace propwash::test
