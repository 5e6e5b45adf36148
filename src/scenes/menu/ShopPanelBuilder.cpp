/*
 * Builds the shop: a row of hangar cards over a row of plane offers, and the confirmation,
 * chances, purchase and results windows that open above them. The windows a hangar card refers to
 * are made before the cards, and the cards in turn add themselves to the Links of Shop and
 * AcceptCaseBuying, which are handed over once they are full. The links of Menu and ContainerLoot
 * are only filled in MenuSceneParts. Most parts of the cards get two placements, the ordinary one
 * and one registered with ScreenShapeLayout for short screens, so a change of size usually has to
 * be made in both.
 */
#include "scenes/menu/ShopPanelBuilder.h"

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/art/SpriteLibrary.h"
#include "game/content/GameContent.h"
#include "game/content/PlaneCatalogue.h"
#include "game/hangars/AcceptCaseBuying.h"
#include "game/hangars/ChancesPanel.h"
#include "game/hangars/CouponsContainer.h"
#include "game/hangars/MoneyContainer.h"
#include "game/hangars/RevealMotion.h"
#include "game/hangars/SkipAnimation.h"
#include "game/menu/RandomShopPlane.h"
#include "game/menu/ScreenShapeLayout.h"
#include "game/menu/Shop.h"
#include "game/save/SavedKeys.h"
#include "game/widgets/GridLayout.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"

namespace propwash {

using art::ButtonColor;
using art::Palette;
using platform::Color;
using platform::GameObject;
using platform::Ref;
using W = WidgetKit;
using K = MenuPanelKit;
using Clicks = WidgetKit::Clicks;

namespace {

// The narrowest cards: six hangars and eight offers side by side on a 4:3 screen. The grids widen
// them to fill a wider window.
constexpr platform::Vector2 kHangarCard{190.0f, 320.0f};
// Both rows come to nearly the same least width with kCardSpacing between the cards: six hangars
// take 6 * 190 + 5 * 12 = 1200, eight offers 8 * 140 + 7 * 12 = 1204.
constexpr platform::Vector2 kOfferCard{140.0f, 262.0f};
constexpr float kCardSpacing = 12.0f;
// On a short screen «Открыть» and «Шансы» share a hangar card's width side by side, the first a
// little wider for its longer word, the card spacing between them; their captions keep only a
// narrow inset, so that each word stays on one line at the smallest text.
constexpr float kCompactButtonHeight = 132.0f;
constexpr float kCompactOpenShare = 0.55f;
constexpr float kCompactCaptionInset = 4.0f;
constexpr float kCompactCardSpacing = 24.0f;
// The parts of a compact hangar card use this height up exactly: the day limit ends 198 + 36 = 234
// below the top, and the buttons reach 10 + 132 = 142 above the bottom, which is also 376 - 142 =
// 234 below the top. Taller buttons or text need a taller card.
constexpr float kCompactHangarCardHeight = 376.0f;
constexpr float kCompactOfferCardHeight = 342.0f;
// The rows' tops below the window's top on a short screen (the window 1060 tall): the hangars just
// under the header's divider, the offers under them.
constexpr float kCompactHangarsTop = 184.0f;
// The step of 382 is the compact hangar card's 376 plus a gap of 6, so it has to grow with that
// card. The offers then start at 566 and their 342 take them to 908, which leaves the bottom of
// the window to the countdown and the coupons.
constexpr float kCompactOffersTop = kCompactHangarsTop + 382.0f;
// Reference pixels between the window's inner rim (a share of its width) and the card rows, at any
// width: the rows start 80 from the window's edge on a full-HD screen.
constexpr float kClearOfRim = 14.0f;
// Four result frames (the coins and three planes) side by side in the results window at 4:3.
constexpr platform::Vector2 kRevealFrame{280.0f, 300.0f};

// The frame of a coin or coupon result. Images: 0 card, 1 icon. Labels: 0 the amount.
platform::Prefab RewardFrame(std::string name, bool coupons) {
    // The flag is captured by value because the prefab keeps this function and outlives the call
    // that made it.
    return platform::Prefab(std::move(name), [coupons](GameObject& root) {
        root.AddComponent<platform::RectTransform>()->sizeDelta = kRevealFrame;
        W::AddImage(root, art::SpriteLibrary::ResultPanel(), Palette::kListBack, Clicks::PassThrough);
        W::AddImage(W::Widget("Icon", root, {0.5f, 0.5f}, {0.0f, 40.0f}, {140.0f, 140.0f}),
                    coupons ? art::SpriteLibrary::Coupon() : art::SpriteLibrary::Coin(), Color::White(),
                    Clicks::PassThrough);
        W::AddLabel(W::Widget("Amount", root, {0.5f, 0.0f}, {0.0f, 60.0f}, {260.0f, 70.0f}), "0", 52.0f, Palette::kMoney);
        // Keeps the motion's default offset; the animated plane frame is the one that sets its
        // own.
        root.AddComponent<RevealMotion>();
    });
}

// A won plane. Images: 0 card, 1 flag, 2 picture. Labels: 0 name, 1 rarity. The animated one slides in.
platform::Prefab PlaneRevealFrame(std::string name, bool animated) {
    return platform::Prefab(std::move(name), [animated](GameObject& root) {
        root.AddComponent<platform::RectTransform>()->sizeDelta = kRevealFrame;
        // The image and label numbers given for a frame or a card follow the order in which its
        // parts are added, so a new image or label goes after the numbered ones, or the numbers
        // shift.
        W::AddImage(root, art::SpriteLibrary::PlaneFrame(0), Color::White(), Clicks::PassThrough);
        W::AddImage(W::Widget("Flag", root, {0.0f, 1.0f}, {40.0f, -30.0f}, {60.0f, 40.0f}), nullptr, Color::White(),
                    Clicks::PassThrough);
        W::AddImage(W::Widget("Picture", root, {0.5f, 0.5f}, {0.0f, 32.0f}, {240.0f, 130.0f}), nullptr, Color::White(),
                    Clicks::PassThrough);
        // Two lines at most for the longest names, above the rarity.
        W::AddLabel(W::Widget("Name", root, {0.5f, 0.0f}, {0.0f, 66.0f}, {260.0f, 52.0f}), "", 20.0f, Color::Black());
        W::AddLabel(W::Widget("Rarity", root, {0.5f, 0.0f}, {0.0f, 26.0f}, {260.0f, 36.0f}), "", 22.0f, Color::White());
        // Without the flag the frame gets no RevealMotion at all, and this is the only difference
        // between the two plane prefabs.
        if (animated) root.AddComponent<RevealMotion>()->offset = {420.0f, 0.0f};
    });
}

// The two labels split the row at 70% of its width, so they cannot run into each other's area: at
// 900 wide the outcome has 630 less its inset of 10 at the left, the chance 270 less 10 at the
// right.
platform::Prefab ChanceRow() {
    return platform::Prefab("ChanceRow", [](GameObject& root) {
        root.AddComponent<platform::RectTransform>()->sizeDelta = {900.0f, 60.0f};
        W::AddLabel(W::Spanning("Outcome", root, {0.0f, 0.0f}, {0.7f, 1.0f}, 10.0f, 0.0f, 0.0f, 0.0f), "", 32.0f,
                    Palette::kText, platform::TextAlign::Left);
        W::AddLabel(W::Spanning("Chance", root, {0.7f, 0.0f}, {1.0f, 1.0f}, 0.0f, 0.0f, 10.0f, 0.0f), "", 32.0f,
                    Palette::kTitle, platform::TextAlign::Right);
    });
}

// A card's part on a short screen: thumb-sized buttons and two-line names at the smallest text.
void Compact(ScreenShapeLayout& layout, GameObject& object, platform::Vector2 at, platform::Vector2 size) {
    // Gives only a position and a size, so the part keeps the anchors and pivot of its ordinary
    // placement. Parts that must also change their anchors on a short screen call
    // AddCompactPlacement with the full set of values.
    layout.AddCompactPlacement(*object.GetComponent<platform::RectTransform>(), at, size);
}

// Stretches a grid over the parent: at the sides it stays inside the rim's share of the width plus
// kClearOfRim, while bottom and top are distances in pixels from those edges. Its height therefore
// follows the parent's height.
GameObject& Grid(std::string name, GameObject& parent, float bottom, float top, platform::Vector2 cell) {
    GameObject& grid = W::Spanning(std::move(name), parent, {W::kInnerRimX, 0.0f}, {1.0f - W::kInnerRimX, 1.0f},
                                   kClearOfRim, bottom, kClearOfRim, top);
    auto* layout = grid.AddComponent<GridLayout>();
    layout->cellSize = cell;
    // A default that CardRow and the chances list replace; the rewards grid keeps it.
    layout->spacing = {18.0f, 18.0f};
    layout->centerColumns = true;
    return grid;
}

// One row of `count` cards that share the window's width; on a short screen taller cards from
// `compactTop` below the window's top.
GameObject& CardRow(std::string name, GameObject& parent, float bottom, float top, platform::Vector2 cell, int count,
                    ScreenShapeLayout& shape, float compactTop, float compactHeight) {
    GameObject& grid = Grid(std::move(name), parent, bottom, top, cell);
    auto* layout = grid.GetComponent<GridLayout>();
    // As many columns as cards keep everything in one row, and fitWidth then widens the cells from
    // cell.x to fill it. The count has to match the number of cards the caller adds.
    layout->columns = count;
    layout->fitWidth = true;
    layout->spacing = {kCardSpacing, kCardSpacing};
    shape.AddCompactGrid(*layout, {{cell.x, compactHeight}, {kCompactCardSpacing, kCompactCardSpacing}, count});
    // Both anchors lie on the window's top edge here, so the height no longer follows the window
    // and is given outright: 376 + 16 = 392 for the hangars. The width of -2 * 14 = -28 leaves the
    // same 14 at each side as the ordinary placement.
    shape.AddCompactPlacement(*grid.GetComponent<platform::RectTransform>(),
                              {{W::kInnerRimX, 1.0f},
                               {1.0f - W::kInnerRimX, 1.0f},
                               {0.5f, 1.0f},
                               {0.0f, -compactTop},
                               {-2.0f * kClearOfRim, compactHeight + 16.0f}});
    return grid;
}

// Adds one card for each hangar in the catalogue and registers it in two places: its container in
// one of the two Shop lists, by kind, and its object in the confirmation's table, by id. The
// accept and chances components must exist already, since each container is linked to them, and
// acceptLinks must not have been handed over yet.
void BuildHangars(GameObject& window, const GameContent& content, MenuSceneParts& parts, Ref<AcceptCaseBuying> accept,
                  Ref<ChancesPanel> chances, Shop::Links& shopLinks, AcceptCaseBuying::Links& acceptLinks) {
    const int count = static_cast<int>(content.hangars.Hangars().size());
    GameObject& row =
        CardRow("Hangars", window, 500.0f, 176.0f, kHangarCard, count, *parts.layout, kCompactHangarsTop,
                kCompactHangarCardHeight);
    for (const HangarSpec& offer : content.hangars.Hangars()) {
        // From the top: name, picture, price, day limit; the open and chances buttons at the bottom.
        GameObject& card = W::Widget("Hangar", row, {0.5f, 0.5f}, {}, kHangarCard);
        W::AddImage(card, nullptr, Palette::kListBack, Clicks::PassThrough);  // image 0
        GameObject& name = W::Widget("Name", card, {0.5f, 1.0f}, {}, {});
        W::AcrossTop(name, 2.0f, 54.0f, 6.0f);
        // The name is stretched across the card, so its width is given as a difference: -12 leaves
        // 6 at each side. It ends 2 + 84 = 86 below the top, just above the compact picture at 88.
        parts.layout->AddCompactPlacement(*name.GetComponent<platform::RectTransform>(), {0.0f, -2.0f},
                                          {-12.0f, 84.0f});
        W::AddLabel(name, offer.name, 20.0f, Color::White());  // label 0: two lines at most on the narrowest card
        GameObject& picture = W::Widget("Picture", card, {0.5f, 1.0f}, {0.0f, -56.0f}, {106.0f, 76.0f});
        Compact(*parts.layout, picture, {0.0f, -88.0f}, {84.0f, 60.0f});
        W::AddImage(picture, art::SpriteLibrary::Hangar(offer.id), Color::White(), Clicks::PassThrough);  // image 1
        GameObject& dayLimit = W::Widget("DayLimit", card, {0.5f, 1.0f}, {0.0f, -172.0f}, {150.0f, 26.0f});
        Compact(*parts.layout, dayLimit, {0.0f, -198.0f}, {250.0f, 36.0f});
        W::AddLabel(dayLimit, "", 20.0f, Palette::kMuted);  // label 1
        GameObject& price = W::Widget("Price", card, {0.5f, 1.0f}, {16.0f, -134.0f}, {140.0f, 32.0f});
        Compact(*parts.layout, price, {20.0f, -150.0f}, {200.0f, 42.0f});
        W::AddLabel(price, "", 22.0f, Palette::kMoney);  // label 2
        // Only 3 high, this is a line between the price and the day limit. On the ordinary card
        // the price ends at 134 + 32 = 166, the line takes 168 to 171 and the day limit starts at
        // 172; the compact places keep the same order with 192, 194 to 197 and 198.
        GameObject& plate = W::Widget("PricePlate", card, {0.5f, 1.0f}, {0.0f, -168.0f}, {150.0f, 3.0f});
        Compact(*parts.layout, plate, {0.0f, -194.0f}, {220.0f, 3.0f});
        W::AddImage(plate, nullptr, Palette::kBar, Clicks::PassThrough);  // image 2
        GameObject& icon = W::Widget("PriceIcon", card, {0.5f, 1.0f}, {-70.0f, -135.0f}, {30.0f, 30.0f});
        Compact(*parts.layout, icon, {-100.0f, -152.0f}, {38.0f, 38.0f});
        W::AddImage(icon, art::SpriteLibrary::Coin(), Color::White(), Clicks::PassThrough);  // image 3
        // The cast gives both branches the common type Container*, which the rest of the loop
        // works with. A hangar of any kind other than Coupons gets a MoneyContainer.
        Container* hangar = offer.kind == HangarKind::Coupons ? static_cast<Container*>(card.AddComponent<CouponsContainer>())
                                                              : card.AddComponent<MoneyContainer>();
        hangar->SetLinks({offer, parts.containerLoot, accept, chances, parts.menu});
        Ref<Container> ref = hangar;
        // The private's and the winter hangar open from their own timer button; the others ask first.
        const bool timerButton = offer.rechargeTime > 0.0f;
        // The handler's name and the handler are picked by the same flag and have to change
        // together. The lambda is wrapped in std::function so that both branches of the choice
        // have a type in common.
        platform::Button& open =
            W::AddButton("OpenButton", card, {0.5f, 0.0f}, {0.0f, 62.0f}, {170.0f, 52.0f}, ButtonColor::Green,
                         "Открыть", 26.0f, timerButton ? "StartContainer" : "CreateAcceptContainerBuyingBg",
                         timerButton ? std::function<void()>([ref] {
                             if (ref) ref->StartContainer();
                         })
                                     : K::Call(ref, &Container::CreateAcceptContainerBuyingBg));
        platform::Button& odds =
            W::AddButton("ChancesButton", card, {0.5f, 0.0f}, {0.0f, 10.0f}, {170.0f, 44.0f}, ButtonColor::Blue,
                         "Шансы", 20.0f, "CreateChancesPanel", K::Call(ref, &Container::CreateChancesPanel));
        // Side by side on a short screen, each a thumb's size, across the card at any width.
        const float halfGap = kCompactCardSpacing * 0.5f;
        // The pair meets at kCompactOpenShare of the card's width, and each button stops halfGap
        // short of that point. On a card 240 wide the split is at 132, so the first button runs
        // from 0 to 120 and the second from 144 to 240, with kCompactCardSpacing between them. The
        // shift of half a halfGap keeps the outer edges on the card's edges, because the width is
        // taken off around the middle.
        parts.layout->AddCompactPlacement(*open.GetComponent<platform::RectTransform>(),
                                          {{0.0f, 0.0f},
                                           {kCompactOpenShare, 0.0f},
                                           {0.5f, 0.0f},
                                           {-halfGap * 0.5f, 10.0f},
                                           {-halfGap, kCompactButtonHeight}});
        parts.layout->AddCompactPlacement(*odds.GetComponent<platform::RectTransform>(),
                                          {{kCompactOpenShare, 0.0f},
                                           {1.0f, 0.0f},
                                           {0.5f, 0.0f},
                                           {halfGap * 0.5f, 10.0f},
                                           {-halfGap, kCompactButtonHeight}});
        // The caption's place and height are read back from the button just made, and only its
        // width changes: -8 leaves 4 at each side. This relies on AddButton naming the caption's
        // object "Text".
        for (platform::Button* button : {&open, &odds}) {
            auto& caption = *button->gameObject().FindChild("Text")->GetComponent<platform::RectTransform>();
            parts.layout->AddCompactPlacement(caption, caption.anchoredPosition,
                                              {-2.0f * kCompactCaptionInset, caption.sizeDelta.y});
        }
        (offer.kind == HangarKind::Coupons ? shopLinks.couponsContainer : shopLinks.moneyContainer).push_back(ref);
        // The table is indexed by hangar id and not by position in the row, so it grows to fit
        // whatever order the ids come in. With 3 entries and an id of 5 it is resized to 6, and
        // entries 3 and 4 stay empty until their own hangars come, if there are such. Ids have to
        // be zero or more.
        if (offer.id >= static_cast<int>(acceptLinks.containerObjects.size()))
            acceptLinks.containerObjects.resize(static_cast<std::size_t>(offer.id) + 1);
        acceptLinks.containerObjects[static_cast<std::size_t>(offer.id)] = &card;
    }
}

// An offer card. Images: 0 card, 1 picture, 2 currency, 3 price backing. Labels: 0 name, 1 price.
ShopPlane& OfferCard(GameObject& row, bool daily, ShopCurrency currency, ScreenShapeLayout& layout) {
    // Makes everything on the card except the buy button, which needs the finished ShopPlane for
    // its handler and is added by AddBuyButton. The daily flag picks the object's name, the back
    // colour and the component's class.
    GameObject& card = W::Widget(daily ? "DailyOffer" : "Offer", row, {0.5f, 0.5f}, {}, kOfferCard);
    W::AddImage(card, nullptr, daily ? Palette::kBar : Palette::kListBack, Clicks::PassThrough);
    // From the top: picture, name (two lines), price with its currency; the buy button at the bottom.
    GameObject& picture = W::Widget("Picture", card, {0.5f, 1.0f}, {0.0f, -8.0f}, {130.0f, 80.0f});
    Compact(layout, picture, {0.0f, -6.0f}, {104.0f, 64.0f});
    W::AddImage(picture, nullptr, Color::White(), Clicks::PassThrough);
    GameObject& currencyIcon = W::Widget("Currency", card, {0.5f, 1.0f}, {-54.0f, -157.0f}, {26.0f, 26.0f});
    Compact(layout, currencyIcon, {-84.0f, -161.0f}, {36.0f, 36.0f});
    W::AddImage(currencyIcon,
                currency == ShopCurrency::Coupons ? art::SpriteLibrary::Coupon() : art::SpriteLibrary::Coin(),
                Color::White(), Clicks::PassThrough);
    GameObject& backing = W::Widget("PriceBacking", card, {0.5f, 1.0f}, {0.0f, -194.0f}, {124.0f, 3.0f});
    Compact(layout, backing, {0.0f, -202.0f}, {190.0f, 3.0f});
    W::AddImage(backing, nullptr, Palette::kMoney, Clicks::PassThrough);
    // The ordinary card reads down as picture to 88, name from 92 to 146, price from 150 to 190
    // and a line at 194; the buy button's top is at 262 - 58 = 204. Moving one part means checking
    // its neighbours, here and in the compact places.
    GameObject& name = W::Widget("Name", card, {0.5f, 1.0f}, {}, {});
    W::AcrossTop(name, 92.0f, 54.0f, 4.0f);
    layout.AddCompactPlacement(*name.GetComponent<platform::RectTransform>(), {0.0f, -72.0f}, {-8.0f, 84.0f});
    W::AddLabel(name, "", 17.0f, Color::White());
    GameObject& price = W::Widget("Price", card, {0.5f, 1.0f}, {12.0f, -150.0f}, {110.0f, 40.0f});
    Compact(layout, price, {14.0f, -158.0f}, {160.0f, 42.0f});
    W::AddLabel(price, "", 18.0f, Palette::kMoney);
    // The component comes back as its base class, whichever was added; a caller that passed daily
    // as true may cast it back to RandomShopPlane.
    return daily ? static_cast<ShopPlane&>(*card.AddComponent<RandomShopPlane>()) : *card.AddComponent<ShopPlane>();
}

void AddBuyButton(ShopPlane& plane, ShopCurrency currency, ScreenShapeLayout& layout) {
    Ref<ShopPlane> ref = &plane;
    // The currency settles both the method called and the name given for it, so a card priced in
    // coupons can't end up with the coin handler.
    const bool coupons = currency == ShopCurrency::Coupons;
    platform::Button& buy =
        W::AddButton("BuyButton", plane.gameObject(), {0.5f, 0.0f}, {0.0f, 10.0f}, {124.0f, 48.0f}, ButtonColor::Orange,
                     "Купить", 22.0f, coupons ? "BuyPlaneByCoupons" : "BuyPlane",
                     K::Call(ref, coupons ? &ShopPlane::BuyPlaneByCoupons : &ShopPlane::BuyPlane));
    Compact(layout, buy.gameObject(), {0.0f, 8.0f}, {170.0f, 132.0f});
}

void BuildOffers(GameObject& window, const GameContent& content, MenuSceneParts& parts, Ref<Shop> shop,
                 Shop::Links& shopLinks) {
    // Daily and fixed offers share one row, so the column count is the sum of both lists, and the
    // daily ones come first.
    const int count = static_cast<int>(content.shop.DailyOffers().size() + content.shop.FixedOffers().size());
    GameObject& row =
        CardRow("Offers", window, 206.0f, 520.0f, kOfferCard, count, *parts.layout, kCompactOffersTop,
                kCompactOfferCardHeight);
    // From the catalogue itself: the menu fills ContainerLoot's table only after the panels are built.
    std::vector<std::string> names;
    for (const PlaneSpec& plane : content.planes.Planes()) names.push_back(plane.name);
    for (const DailyOfferSpec& offer : content.shop.DailyOffers()) {
        // The cast down is valid because OfferCard is called with daily set to true, which makes
        // it add a RandomShopPlane.
        auto& card = static_cast<RandomShopPlane&>(OfferCard(row, true, offer.currency, *parts.layout));
        // The 0 stands where a fixed offer passes its id; a daily card is given its pool of planes
        // and its saved key through SetPool instead.
        card.SetLinks({parts.menu, shop, names, 0, offer.cost});
        // Just two saved keys are told apart: an offer whose key has the common one's name gets
        // that key, and any other name leads to the rare one.
        card.SetPool(offer.pool,
                     offer.key == keys::CommonRadnomShopPlaneId.Name() ? keys::CommonRadnomShopPlaneId : keys::RareRadnomShopPlaneId);
        AddBuyButton(card, offer.currency, *parts.layout);
        // Only the daily cards are listed for the shop; the fixed ones are complete once their
        // links are set.
        shopLinks.randomShopPlanesList.emplace_back(&card);
    }
    for (const ShopOfferSpec& offer : content.shop.FixedOffers()) {
        ShopPlane& card = OfferCard(row, false, offer.currency, *parts.layout);
        card.SetLinks({parts.menu, shop, names, offer.id, offer.cost});
        AddBuyButton(card, offer.currency, *parts.layout);
    }
}

// A purchase confirmation: label 0 the title, 1 the plane's name, 2 the price.
GameObject& PurchaseWindow(std::string name, GameObject& shop, std::string title, Ref<Shop> target,
                           std::string confirm, void (Shop::*onConfirm)(), std::string cancel, void (Shop::*onCancel)()) {
    // Serves both purchases, which differ in title and in the two Shop methods their buttons call.
    // The labels are added in the order the numbers above give, with the title made first by
    // Modal.
    GameObject& window = W::Modal(std::move(name), shop, {900.0f, 560.0f}, std::move(title));
    W::AddLabel(W::Widget("PlaneName", window, {0.5f, 0.5f}, {0.0f, 90.0f}, {760.0f, 70.0f}), "", 40.0f, Color::White());
    W::AddLabel(W::Widget("Price", window, {0.5f, 0.5f}, {0.0f, 10.0f}, {500.0f, 70.0f}), "", 44.0f, Palette::kMoney);
    W::AddButton("ConfirmButton", window, {0.5f, 0.0f}, {-190.0f, 50.0f}, {340.0f, 100.0f}, ButtonColor::Green, "Купить",
                 40.0f, std::move(confirm), K::Call(target, onConfirm));
    W::AddButton("CancelButton", window, {0.5f, 0.0f}, {190.0f, 50.0f}, {340.0f, 100.0f}, ButtonColor::Red, "Отмена",
                 40.0f, std::move(cancel), K::Call(target, onCancel));
    // Hands back the modal's parent, so that what the shop and the menu hold is the whole panel
    // and not just the window in it.
    return *window.parent();
}

}  // namespace

// Needs content, layout, menu and containerLoot in parts to be set, and the menu's money label to
// be linked already, because that link is copied at the end. The order inside matters too: windows
// the cards refer to, then the cards, then the links that the cards have filled.
void ShopPanelBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    const GameContent& content = *parts.content;
    Menu::Links& menu = parts.menuLinks;
    ContainerLoot::Links& loot = parts.containerLootLinks;
    GameObject& window = K::WideModal("ShopPanel", canvas, "Магазин");
    // Nearly the whole of a short screen.
    parts.layout->AddCompactPlacement(*window.GetComponent<platform::RectTransform>(),
                                      {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {-20.0f, -20.0f}});
    platform::Button& shopClose =
        K::CloseButton(window, "OnShopEscapeButtonClick", K::Call(parts.menu, &Menu::OnShopEscapeButtonClick));
    // On a short screen it closes from the header, as the other panels do, so that both card rows
    // fit under the header's divider.
    const platform::Vector2 headerCorner = W::InnerRimCorner({1.0f, 1.0f});
    // Both anchors are the same point, the inner rim's top right corner, so the button has a fixed
    // size and hangs from that corner at any window width.
    parts.layout->AddCompactPlacement(*shopClose.GetComponent<platform::RectTransform>(),
                                      {headerCorner,
                                       headerCorner,
                                       {1.0f, 1.0f},
                                       {-K::kHeaderButtonInset, -K::kHeaderButtonDrop},
                                       K::kHeaderButton});
    // The shop's windows open over it.
    GameObject& shop = *window.parent();
    auto* shopScript = shop.AddComponent<Shop>();
    // Collected in a local struct while the cards, labels and windows are built, and handed to the
    // script in one go near the end.
    Shop::Links shopLinks;
    shopLinks.menu = parts.menu;
    Ref<Shop> shopRef = shopScript;

    // The confirmation and the chances panels first: the hangars link to them.
    GameObject& acceptWindow = W::Modal("AcceptCaseBuyingWindow", shop, {1000.0f, 620.0f}, "Открыть ангар?");
    GameObject& acceptPanel = *acceptWindow.parent();
    auto* accept = acceptPanel.AddComponent<AcceptCaseBuying>();
    AcceptCaseBuying::Links acceptLinks;
    // Added ahead of the body and the price so that it is label 1, right after the window's title.
    W::AddLabel(W::Widget("FreeText", acceptWindow, {0.5f, 0.5f}, {0.0f, -40.0f}, {600.0f, 50.0f}), "", 32.0f);  // label 1
    acceptLinks.bodyText = &W::AddLabel(W::Widget("BodyText", acceptWindow, {0.5f, 0.5f}, {0.0f, 110.0f}, {880.0f, 150.0f}),
                                        "", 34.0f, Color::White());
    // It shares the paid button's offset of -300. In a window 620 tall its lower edge is 310 - 120
    // - 30 = 160 above the bottom, 10 over the button's top at 150.
    acceptLinks.priceText = &W::AddLabel(W::Widget("PriceText", acceptWindow, {0.5f, 0.5f}, {-300.0f, -120.0f}, {240.0f, 60.0f}),
                                         "", 36.0f, Palette::kMoney);  // over the paid button
    acceptLinks.panel = &acceptPanel;
    Ref<AcceptCaseBuying> acceptRef = accept;
    // The paid and the free button call the same method and differ only in its argument, false
    // here and true for the free one. The argument is why they use lambdas where the cancel button
    // uses K::Call.
    W::AddButton("PaidButton", acceptWindow, {0.5f, 0.0f}, {-300.0f, 50.0f}, {280.0f, 100.0f}, ButtonColor::Green, "Открыть",
                 36.0f, "GetContainer", [acceptRef] {
                     if (acceptRef) acceptRef->GetContainer(false);
                 });
    W::AddButton("FreeButton", acceptWindow, {0.5f, 0.0f}, {0.0f, 50.0f}, {280.0f, 100.0f}, ButtonColor::Blue, "Бесплатно",
                 36.0f, "GetContainer", [acceptRef] {
                     if (acceptRef) acceptRef->GetContainer(true);
                 });
    W::AddButton("EscapeButton", acceptWindow, {0.5f, 0.0f}, {300.0f, 50.0f}, {280.0f, 100.0f}, ButtonColor::Red, "Отмена",
                 36.0f, "OnEscapeButtonClicked", K::Call(acceptRef, &AcceptCaseBuying::OnEscapeButtonClicked));

    GameObject& chancesWindow = W::Modal("ChancesPanel", shop, {1100.0f, 800.0f}, "Шансы");
    auto* chances = chancesWindow.parent()->AddComponent<ChancesPanel>();
    // The list has 800 - 170 - 150 = 480 of height. With cells 56 tall and the spacing of 4 set
    // below, eight rows take 8 * 56 + 7 * 4 = 476, so a ninth would not fit.
    GameObject& rows = Grid("Rows", chancesWindow, 170.0f, 150.0f, {900.0f, 56.0f});
    rows.GetComponent<GridLayout>()->columns = 1;
    rows.GetComponent<GridLayout>()->spacing = {0.0f, 4.0f};
    chances->SetLinks({chancesWindow.parent(), ChanceRow(), &rows});
    Ref<ChancesPanel> chancesRef = chances;
    W::AddButton("CloseButton", chancesWindow, {0.5f, 0.0f}, {0.0f, 50.0f}, {360.0f, 100.0f}, ButtonColor::Red, "Закрыть",
                 40.0f, "OnChancesPanelClosed", K::Call(chancesRef, &ChancesPanel::OnChancesPanelClosed));

    BuildHangars(window, content, parts, acceptRef, chancesRef, shopLinks, acceptLinks);
    // Has to follow BuildHangars, which fills containerObjects. The links are moved away here, so
    // nothing may be added to acceptLinks afterwards.
    accept->SetLinks(std::move(acceptLinks));
    BuildOffers(window, content, parts, shopRef, shopLinks);
    // Beside the close button: the countdown on the left (up to the button's edge at any width), the
    // coupons on the right.
    shopLinks.timeToUpdateText = &W::AddLabel(
        W::Spanning("TimeToUpdate", window, {W::kInnerRimX, 0.0f}, {0.5f, 0.0f}, kClearOfRim, 80.0f, 200.0f, -140.0f),
        "", 32.0f, Palette::kText, platform::TextAlign::Left);
    W::AddImage(W::Widget("CouponIcon", window, {1.0f, 0.0f}, {-140.0f, 80.0f}, {50.0f, 50.0f}), art::SpriteLibrary::Coupon(),
                Color::White(), Clicks::PassThrough);
    // The text ends 250 from the window's right edge and the icon begins at 140 + 50 = 190, which
    // leaves 60 between them. Aligned right, a longer amount grows away from the icon.
    shopLinks.couponsText = &W::AddLabel(W::Widget("CouponsText", window, {1.0f, 0.0f}, {-250.0f, 80.0f}, {160.0f, 60.0f}),
                                         "0", 36.0f, Palette::kMoney, platform::TextAlign::Right);

    shopLinks.acceptBuyingPlaneWindow =
        &PurchaseWindow("AcceptBuyingWindow", shop, "Покупка", shopRef, "OnAcceptBuyingButtonClicked",
                        &Shop::OnAcceptBuyingButtonClicked, "OnEscapeAcceptBuyingWindowButtonClicked",
                        &Shop::OnEscapeAcceptBuyingWindowButtonClicked);
    shopLinks.acceptBuyingByCouponsPlaneWindow = &PurchaseWindow(
        "AcceptBuyingByCouponsWindow", shop, "Покупка за купоны", shopRef, "OnAcceptBuyingByCouponsButtonClicked",
        &Shop::OnAcceptBuyingByCouponsButtonClicked, "OnEscapeAcceptBuyingByCouponsWindowButtonClicked",
        &Shop::OnEscapeAcceptBuyingByCouponsWindowButtonClicked);
    // The menu gets the same two panels as the shop. They are read from shopLinks, so this has to
    // come before those links are moved into the script.
    menu.panels.acceptBuyingWindow = shopLinks.acceptBuyingPlaneWindow;
    menu.panels.acceptBuyingByCouponsWindow = shopLinks.acceptBuyingByCouponsPlaneWindow;
    menu.panels.acceptCaseBuyingWindow = &acceptPanel;
    menu.panels.chancesPanel = chancesWindow.parent();

    // The results: a tap on the background arms and then skips the reveal.
    GameObject& results = W::Modal("ResultsPanel", shop, {1400.0f, 860.0f}, "Содержимое ангара");
    auto* skip = results.parent()->AddComponent<SkipAnimation>();
    Ref<SkipAnimation> skipRef = skip;
    // The alpha of 0 makes the button's picture invisible while the button itself stays there to
    // take the taps. It covers 1300 by 560 in the middle of the window.
    W::AddButton("Background", results, {0.5f, 0.5f}, {0.0f, 0.0f}, {1300.0f, 560.0f}, ButtonColor::Grey, "", 10.0f,
                 "OnBgClicked", K::Call(skipRef, &SkipAnimation::OnBgClicked))
        .GetComponent<platform::Image>()
        ->color = Color{1.0f, 1.0f, 1.0f, 0.0f};
    // Four frames with the grid's own spacing need 4 * 280 + 3 * 18 = 1174 of width. The bottom
    // inset of 200 is where the skip text ends, at 150 + 50, and the close button below that text
    // ends at 140.
    GameObject& rewards = Grid("Rewards", results, 200.0f, 170.0f, kRevealFrame);
    platform::Label& skipText = W::AddLabel(W::Widget("SkipText", results, {0.5f, 0.0f}, {0.0f, 150.0f}, {1100.0f, 50.0f}),
                                            "", 30.0f, Palette::kMuted);
    skip->SetLinks({&skipText, parts.containerLoot});
    Ref<ContainerLoot> lootRef = parts.containerLoot;
    platform::Button& close = W::AddButton("EscapeButton", results, {0.5f, 0.0f}, {0.0f, 40.0f}, {360.0f, 100.0f},
                                           ButtonColor::Red, "Закрыть", 40.0f, "CloseResultsPanel",
                                           K::Call(lootRef, &ContainerLoot::CloseResultsPanel));
    // The close button starts out inactive and is handed to ContainerLoot as escapeButton,
    // together with the panel and the parent for the frames.
    close.gameObject().SetActive(false);
    menu.panels.resultsPanel = results.parent();
    loot.resultsPanel = results.parent();
    loot.escapeButton = &close.gameObject();
    loot.animParent = &rewards;
    loot.coinFrame = RewardFrame("CoinFrame", false);
    loot.couponFrame = RewardFrame("CouponFrame", true);
    // The same plane frame is supplied twice, once with the sliding motion and once without it.
    loot.planeFrame = PlaneRevealFrame("PlaneFrame", true);
    loot.staticPlaneFrame = PlaneRevealFrame("StaticPlaneFrame", false);
    // Copies the link as it is at this moment, so the money label must have been put into the
    // menu's links before the shop is built.
    loot.moneyText = menu.moneyText;
    // Comes after the last use of shopLinks, since the move leaves nothing in it to rely on.
    shopScript->SetLinks(std::move(shopLinks));
    menu.panels.shopBg = &shop;
}

}  // namespace propwash
