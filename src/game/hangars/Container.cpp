/*
 * Runs one shop hangar: it keeps the labels and the open button current and decides whether a
 * request may go on to ContainerLoot. A winter hangar depends on a fixed moment and a saved flag,
 * a timer hangar on the seconds since a saved opening time, and the others on free openings and a
 * daily count of paid ones. Accepted requests end in Open, which chooses the coin or the coupon
 * form. The day count and the free openings are cached in fields that must stay in step with their
 * saved keys.
 */
#include "game/hangars/Container.h"

#include "base/Clock.h"
#include "engine/GameObject.h"
#include "game/hangars/AcceptCaseBuying.h"
#include "game/hangars/ChancesPanel.h"
#include "game/hangars/ContainerLoot.h"
#include "game/hangars/HangarHost.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash {

namespace {

// These indices follow the order in which the child search returns labels and images, so a new
// label or image ahead of them shifts what gets written where.
constexpr std::size_t kDayLimitLabel = 1;
constexpr std::size_t kPriceLabel = 2;
constexpr std::size_t kPriceIcon = 3;

}  // namespace

void Container::SetLinks(Links links) { _links = std::move(links); }

bool Container::WinterOpeningDue() {
    const double remaining = DateTime::ParseText(kNewYearMoment).SecondsSince(platform::Clock::Now());
    // Both tests are needed: the moment stays in the past once it has come, so only the saved flag
    // can end the offer.
    return remaining <= 0.0 && PlayerPrefsSafe::GetInt(keys::NumberOfNewYear) != kNewYearOpened;
}

void Container::Start() {
    if (IsWinter() || IsTimerHangar()) {
        CheckTimer();
    } else {
        CheckRecievedReward();
    }
    // The saved counts are loaded before CheckLimit, which prints _dayOpened and would otherwise
    // show 0.
    _dayOpened = PlayerPrefsSafe::GetInt(keys::DayOpened[Id()]);
    _recievedReward = PlayerPrefsSafe::GetInt(keys::RecievedReward[Id()]);
    CheckLimit();
}

void Container::Update() {
    float timer = 0.0f;
    if (IsTimerHangar()) {
        timer = CheckTimer();
    } else {
        CheckLimit();
        CheckRecievedReward();
    }
    DimOpenButton(!CanOpen(timer));
}

bool Container::CanOpen(float timer) const {
    if (IsWinter()) return WinterOpeningDue();
    if (IsTimerHangar()) return timer >= _links.offer.rechargeTime;
    // With a day limit of 0 the second test fails, so such a hangar opens only with a free opening
    // in hand.
    return _recievedReward > 0 || _dayOpened < _links.offer.dayLimit;
}

void Container::DimOpenButton(bool dimmed) {
    if (auto* open = gameObject().GetComponentInChildren<platform::Button>()) open->dimmed = dimmed;
}

platform::Label* Container::LabelAt(std::size_t index) const {
    const std::vector<platform::Label*> labels = gameObject().GetComponentsInChildren<platform::Label>();
    // Null past the end lets callers skip an object that lacks the label.
    return index < labels.size() ? labels[index] : nullptr;
}

void Container::SetPriceText(std::string text) {
    if (platform::Label* price = LabelAt(kPriceLabel)) price->text = std::move(text);
}

bool Container::IsLogged() const {
    const auto* host = dynamic_cast<const HangarHost*>(_links.host.get());
    // A missing host, or one of another type, counts as not logged in, which blocks both forms of
    // StartContainer.
    return host != nullptr && host->IsLogged();
}

float Container::CheckTimer() {
    const DateTime now = platform::Clock::Now();
    if (IsWinter()) {
        const float remaining = static_cast<float>(DateTime::ParseText(kNewYearMoment).SecondsSince(now));
        const bool opened = PlayerPrefsSafe::GetInt(keys::NumberOfNewYear) == kNewYearOpened;
        // The saved flag outranks the clock: an opened hangar shows the opened text even if time
        // is left.
        if (remaining > 0.0f && !opened) {
            SetPriceText(FormatNumsHelper::FormatTime(remaining));
        } else {
            SetPriceText(std::string(opened ? kOpenedText : kFreeText));
        }
        // This value falls towards 0 and below, while the other returns grow with waiting, so the
        // two cannot be held against the same limit.
        return remaining;
    }
    if (!PlayerPrefsSafe::HasKey(keys::LastOpening)) {
        SetPriceText(std::string(kFreeText));
        // With no opening saved, the full recharge time counts as elapsed and the hangar is ready
        // at once.
        return _links.offer.rechargeTime;
    }
    const float elapsed =
        static_cast<float>(now.SecondsSince(DateTime::ParseText(PlayerPrefsSafe::GetDate(keys::LastOpening))));
    const float recharge = _links.offer.rechargeTime;
    // With a recharge of 3600 s and 600 s elapsed the label shows 3000 s left; from 3600 s on it
    // shows the free text.
    SetPriceText(elapsed < recharge ? FormatNumsHelper::FormatTime(recharge - elapsed) : std::string(kFreeText));
    return elapsed;
}

void Container::CheckRecievedReward() {
    _recievedReward = PlayerPrefsSafe::GetInt(keys::RecievedReward[Id()]);
    const std::vector<platform::Image*> images = gameObject().GetComponentsInChildren<platform::Image>();
    platform::Image* icon = kPriceIcon < images.size() ? images[kPriceIcon] : nullptr;
    if (_recievedReward <= 0) {
        if (icon) icon->color = platform::Color::White();
        SetPriceText(std::to_string(_links.offer.price));
    } else {
        // Alpha 0 hides the price icon while the label shows a count of free openings; the branch
        // above makes it visible again.
        if (icon) icon->color = platform::Color{1.0f, 1.0f, 1.0f, 0.0f};
        SetPriceText(std::to_string(_recievedReward) + std::string(kFreeSuffix));
    }
}

void Container::CheckLimit() {
    platform::Label* limit = LabelAt(kDayLimitLabel);
    if (limit == nullptr) return;
    // A limit of 0 leaves the label empty; two openings out of five read "2/5".
    limit->text = _links.offer.dayLimit == 0 ? std::string()
                                             : std::to_string(_dayOpened) + "/" + std::to_string(_links.offer.dayLimit);
}

int Container::GetDayLimit() {
    _dayOpened = PlayerPrefsSafe::GetInt(keys::DayOpened[Id()]);
    return _links.offer.dayLimit - _dayOpened;
}

void Container::StartContainer(bool isRecieved, int price) {
    // A free opening uses up one saved credit and passes by the price, the day limit and the
    // timer.
    if (isRecieved && _recievedReward > 0 && IsLogged()) {
        --_recievedReward;
        PlayerPrefsSafe::SetInt(keys::RecievedReward[Id()], _recievedReward);
        Open(true, price);
        return;
    }
    const bool affordable = _links.containerLoot && _links.containerLoot->CheckMoneyForContainer(static_cast<float>(price));
    // A free request that found no credit above falls through to here and is stopped by
    // isRecieved, so it never becomes a paid opening.
    if (_dayOpened >= _links.offer.dayLimit || !affordable || isRecieved || !IsLogged()) return;
    // A price of 0 or less is governed by the recharge timer and restarts it; a positive price
    // uses up one of the day's openings instead.
    if (price <= 0) {
        if (CheckTimer() < _links.offer.rechargeTime) return;
        PlayerPrefsSafe::SetDate(keys::LastOpening, platform::Clock::Now().ToText());
    } else {
        ++_dayOpened;
        PlayerPrefsSafe::SetInt(keys::DayOpened[Id()], _dayOpened);
    }
    Open(false, price);
}

void Container::StartContainer() {
    if (!IsLogged()) return;
    const float x = CheckTimer();
    if (IsWinter()) {
        if (x > 0.0f || !WinterOpeningDue()) return;
        Open(false, _links.offer.price);
        // From here on WinterOpeningDue is false, so a second press returns at the check above.
        PlayerPrefsSafe::SetInt(keys::NumberOfNewYear, kNewYearOpened);
        return;
    }
    if (x < _links.offer.rechargeTime) return;
    Open(false, _links.offer.price);
    PlayerPrefsSafe::SetDate(keys::LastOpening, platform::Clock::Now().ToText());
}

void Container::Open(bool isRecieved, int price) {
    if (!_links.containerLoot) return;
    const HangarSpec& offer = _links.offer;
    // The last argument selects the overload: a list of coupon amounts, or a single coin figure.
    if (PaysCoupons()) {
        _links.containerLoot->ScrollContainer(price, offer.planeChance, offer.moneyChances, isRecieved, 0, offer.id,
                                              std::span<const int>(offer.couponsRewards));
    } else {
        _links.containerLoot->ScrollContainer(price, offer.planeChance, offer.moneyChances, isRecieved, 0, offer.id,
                                              offer.fixedReward);
    }
}

void Container::ReloadContainer() {
    // Field and saved value are cleared together, because CanOpen and CheckLimit use the field
    // while GetDayLimit reads the saved one.
    _dayOpened = 0;
    PlayerPrefsSafe::SetInt(keys::DayOpened[Id()], 0);
    if (platform::Label* limit = LabelAt(kDayLimitLabel)) limit->text = "0/" + std::to_string(_links.offer.dayLimit);
}

void Container::CreateAcceptContainerBuyingBg() {
    if (_links.acceptCaseBuying) _links.acceptCaseBuying->CreateBuyingWindow(_links.offer.price, Id());
}

void Container::CreateChancesPanel() {
    if (!_links.chancesBg) return;
    ChancesPanel& panel = *_links.chancesBg;
    const HangarSpec& offer = _links.offer;
    // This has to come before the row calls, because it clears the panel's rows.
    panel.CreateMoneyChancesPanel(offer.moneyChances);
    const int tiers = static_cast<int>(offer.moneyChances.size());
    switch (ChancesPanel::RewardKindOf(offer)) {
        case ChancesPanel::RewardKind::CouponTiers:
            for (int i = 0; i < tiers; ++i) panel.CreateCouponChanceRow(offer.moneyChances, offer.couponsRewards, i);
            break;
        case ChancesPanel::RewardKind::FixedReward: panel.CreateMoneyChanceRow(offer.fixedReward); break;
        case ChancesPanel::RewardKind::CoinTiers:
            for (int i = 0; i < tiers; ++i) panel.CreateMoneyChanceRow(offer.moneyChances, offer.price, i);
            break;
    }
    for (int i = 0; i < ChancesPanel::kPlaneRows; ++i) panel.CreatePlaneChanceRow(offer.planeChance, i);
}

}  // namespace propwash
