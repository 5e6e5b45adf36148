/*
 * Computes the rows of a hangar's chances panel and builds them in the scene. CoinTierRow,
 * FixedRewardRow, CouponTierRow and PlaneRow work out a text and a share without touching the
 * scene; the published lists and the Create methods both use them, so their figures agree.
 * CreateMoneyChancesPanel has to run before the rows are added, because it removes the old ones.
 * Closing just hides the panel, and its rows stay until the next fill.
 */
#include "game/hangars/ChancesPanel.h"

#include <cstdio>
#include <numeric>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/widgets/GridLayout.h"
#include "ui/Label.h"

namespace propwash {

std::string ChancesPanel::Percent(float share) {
    char text[48];
    // A share of 0.125 becomes "12.50%".
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(share) * 100.0);
    return text;
}

std::string ChancesPanel::CoinRange(int price, int i) {
    // Whole-number division makes the factor step up at each multiple of 2000: price 1999 gives 1,
    // price 2000 gives 2. Each tier starts where the one before it ends: at price 5000 the factor
    // is 3, so tier 1 runs from 3 × 350 to 3 × 400, "1050-1200".
    const int b = price / 2000 + 1;
    return std::to_string(b * (300 + 50 * i)) + "-" + std::to_string(b * (350 + 50 * i)) + std::string(kCoinsSuffix);
}

// The tier's part of the sum of all entries: for 50, 30, 20 and i = 1 it is 30 / 100 = 0.3. The
// index is not checked here, so callers must do it first, and the sum must not be 0.
float ChancesPanel::Share(std::span<const float> chances, int i) {
    const float sum = std::accumulate(chances.begin(), chances.end(), 0.0f);
    return chances[static_cast<std::size_t>(i)] / sum;
}

void ChancesPanel::CreateMoneyChancesPanel(std::span<const float> moneyChances) {
    if (_links.panel) _links.panel->SetActive(true);
    for (auto* rows : {&_chanceMoneyObjects, &_chancePlaneObjects}) {
        for (const auto& row : *rows) {
            if (row) Destroy(row.get());
        }
        rows->clear();
    }
    // The chances are used just for their count, to reserve space; rows come from the later Create
    // calls.
    _chanceMoneyObjects.reserve(moneyChances.size());
    _chancePlaneObjects.reserve(kPlaneRows);
}

ChancesPanel::RewardKind ChancesPanel::RewardKindOf(const HangarSpec& hangar) {
    // Coupons are tested first, so a coupon hangar lists its tiers even if a fixed reward is set.
    // For other hangars a fixed reward of 0 means there is none.
    if (hangar.kind == HangarKind::Coupons) return RewardKind::CouponTiers;
    return hangar.fixedReward != 0.0f ? RewardKind::FixedReward : RewardKind::CoinTiers;
}

std::vector<ChancesPanel::PublishedRow> ChancesPanel::PublishedRewardRows(const HangarSpec& hangar) {
    std::vector<PublishedRow> rows;
    const int tiers = static_cast<int>(hangar.moneyChances.size());
    switch (RewardKindOf(hangar)) {
        case RewardKind::FixedReward: rows.push_back(FixedRewardRow(hangar.fixedReward)); break;
        case RewardKind::CoinTiers:
            for (int i = 0; i < tiers; ++i) {
                if (auto row = CoinTierRow(hangar.moneyChances, hangar.price, i)) rows.push_back(std::move(*row));
            }
            break;
        case RewardKind::CouponTiers:
            for (int i = 0; i < tiers; ++i) {
                if (auto row = CouponTierRow(hangar.moneyChances, hangar.couponsRewards, i)) rows.push_back(std::move(*row));
            }
            break;
    }
    return rows;
}

std::vector<ChancesPanel::PublishedRow> ChancesPanel::PublishedPlaneRows(float planeChance) {
    std::vector<PublishedRow> rows;
    // PlaneRow has a value for each index in this loop, so the result is read without a test.
    for (int i = 0; i < kPlaneRows; ++i) rows.push_back(*PlaneRow(planeChance, i));
    return rows;
}

std::optional<ChancesPanel::PublishedRow> ChancesPanel::CoinTierRow(std::span<const float> chances, int price, int i) {
    if (i < 0 || i >= static_cast<int>(chances.size())) return std::nullopt;
    return PublishedRow{CoinRange(price, i), Share(chances, i)};
}

ChancesPanel::PublishedRow ChancesPanel::FixedRewardRow(float reward) {
    char amount[32];
    // %g drops trailing zeros: 2.0 prints as "2" and 2.5 as "2.5". The share is 1 because this is
    // the hangar's sole reward row.
    std::snprintf(amount, sizeof amount, "%g", static_cast<double>(reward));
    return PublishedRow{amount + std::string(kFixedCoinsSuffix), 1.0f};
}

std::optional<ChancesPanel::PublishedRow> ChancesPanel::CouponTierRow(std::span<const float> chances,
                                                                      std::span<const int> rewards, int i) {
    // The shipped coupon hangars have one threshold more than rewards: that tier has no row.
    if (i < 0 || i >= static_cast<int>(rewards.size()) || i >= static_cast<int>(chances.size())) return std::nullopt;
    // The share is taken over all thresholds, including one without a reward. With chances 50, 30,
    // 20 and two rewards, the rows show 50% and 30%, and the last 20% is not listed.
    return PublishedRow{std::to_string(rewards[static_cast<std::size_t>(i)]) + std::string(kCouponsSuffix),
                        Share(chances, i)};
}

std::optional<ChancesPanel::PublishedRow> ChancesPanel::PlaneRow(float chance, int i) {
    if (i < 0 || i >= kPlaneRows) return std::nullopt;
    // The weights add up to 15, so the four rows together make chance / 10000. A chance of 7500
    // gives 0.05 × 8, 4, 2 and 1, that is 40%, 20%, 10% and 5%.
    constexpr float kShares[kPlaneRows] = {8.0f, 4.0f, 2.0f, 1.0f};
    return PublishedRow{std::string(kPlaneRowTexts[i]), chance / 150000.0f * kShares[i]};
}

platform::GameObject* ChancesPanel::CreateRow(const PublishedRow& published) {
    // Without a template the callers store an empty reference, which the clearing loop in
    // CreateMoneyChancesPanel allows for.
    if (_links.chancesTemplate.IsEmpty()) return nullptr;
    platform::GameObject* row = Instantiate(_links.chancesTemplate, _links.parent.get());
    // The panel was shown before its rows came: place them now, not one drawn frame later.
    if (auto* grid = _links.parent ? _links.parent->GetComponent<GridLayout>() : nullptr) grid->Arrange();
    const std::vector<platform::Label*> labels = row->GetComponentsInChildren<platform::Label>();
    if (labels.size() > 1) {
        labels[0]->text = published.outcome;
        labels[1]->text = Percent(published.share);
    }
    return row;
}

void ChancesPanel::CreateMoneyChanceRow(std::span<const float> chances, int price, int i) {
    if (auto row = CoinTierRow(chances, price, i)) _chanceMoneyObjects.emplace_back(CreateRow(*row));
}

void ChancesPanel::CreateMoneyChanceRow(float reward) { _chanceMoneyObjects.emplace_back(CreateRow(FixedRewardRow(reward))); }

void ChancesPanel::CreateCouponChanceRow(std::span<const float> chances, std::span<const int> rewards, int i) {
    if (auto row = CouponTierRow(chances, rewards, i)) _chanceMoneyObjects.emplace_back(CreateRow(*row));
}

void ChancesPanel::CreatePlaneChanceRow(float chance, int i) {
    const std::optional<PublishedRow> published = PlaneRow(chance, i);
    if (!published) return;
    platform::GameObject* row = CreateRow(*published);
    if (row != nullptr) {
        const std::vector<platform::Label*> labels = row->GetComponentsInChildren<platform::Label>();
        // The colour is picked by the same index as the row's text and weight, so the three tables
        // must keep one order.
        if (!labels.empty()) labels[0]->color = art::Palette::kRarityNames[static_cast<std::size_t>(i)];
    }
    _chancePlaneObjects.emplace_back(row);
}

void ChancesPanel::OnChancesPanelClosed() {
    if (_links.panel) _links.panel->SetActive(false);
}

}  // namespace propwash
