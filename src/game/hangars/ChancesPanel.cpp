#include "game/hangars/ChancesPanel.h"

#include <cstdio>
#include <numeric>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "ui/Label.h"

namespace propwash {

std::string ChancesPanel::Percent(float share) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f%%", static_cast<double>(share) * 100.0);
    return text;
}

std::string ChancesPanel::CoinRange(int price, int i) {
    const int b = price / 2000 + 1;
    return std::to_string(b * (300 + 50 * i)) + "-" + std::to_string(b * (350 + 50 * i)) + std::string(kCoinsSuffix);
}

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
    _chanceMoneyObjects.reserve(moneyChances.size());
    _chancePlaneObjects.reserve(kPlaneRows);
}

platform::GameObject* ChancesPanel::CreateRow(std::string outcome, std::string chance) {
    if (_links.chancesTemplate.IsEmpty()) return nullptr;
    platform::GameObject* row = Instantiate(_links.chancesTemplate, _links.parent.get());
    const std::vector<platform::Label*> labels = row->GetComponentsInChildren<platform::Label>();
    if (labels.size() > 1) {
        labels[0]->text = std::move(outcome);
        labels[1]->text = std::move(chance);
    }
    return row;
}

void ChancesPanel::CreateMoneyChanceRow(std::span<const float> chances, int price, int i) {
    if (i < 0 || i >= static_cast<int>(chances.size())) return;
    _chanceMoneyObjects.emplace_back(CreateRow(CoinRange(price, i), Percent(Share(chances, i))));
}

void ChancesPanel::CreateMoneyChanceRow(float reward) {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%g", static_cast<double>(reward));
    _chanceMoneyObjects.emplace_back(CreateRow(amount + std::string(kFixedCoinsSuffix), Percent(1.0f)));
}

void ChancesPanel::CreateCouponChanceRow(std::span<const float> chances, std::span<const int> rewards, int i) {
    // The shipped coupon hangars have one threshold more than rewards: that tier has no row.
    if (i < 0 || i >= static_cast<int>(rewards.size()) || i >= static_cast<int>(chances.size())) return;
    _chanceMoneyObjects.emplace_back(
        CreateRow(std::to_string(rewards[static_cast<std::size_t>(i)]) + std::string(kCouponsSuffix),
                  Percent(Share(chances, i))));
}

void ChancesPanel::CreatePlaneChanceRow(float chance, int i) {
    if (i < 0 || i >= kPlaneRows) return;
    constexpr float kShares[kPlaneRows] = {8.0f, 4.0f, 2.0f, 1.0f};
    platform::GameObject* row = CreateRow(std::string(kPlaneRowTexts[i]), Percent(chance / 150000.0f * kShares[i]));
    if (row != nullptr) {
        const std::vector<platform::Label*> labels = row->GetComponentsInChildren<platform::Label>();
        if (!labels.empty()) labels[0]->color = art::Palette::kRarityNames[static_cast<std::size_t>(i)];
    }
    _chancePlaneObjects.emplace_back(row);
}

void ChancesPanel::OnChancesPanelClosed() {
    if (_links.panel) _links.panel->SetActive(false);
}

}  // namespace propwash
