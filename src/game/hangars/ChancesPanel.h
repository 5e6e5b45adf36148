#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "game/content/HangarCatalogue.h"

namespace propwash {

namespace platform {
class GameObject;
}

// Lists what a hangar can pay and the published chance of each outcome, one row (outcome label,
// chance label) per coin or coupon tier and per plane rarity. The published figures are the game's
// own and need not match the draw (`propwash odds` measures how far they are).
class ChancesPanel : public platform::Component {
public:
    static constexpr int kPlaneRows = 4;
    static constexpr std::string_view kCoinsSuffix = " монет";
    static constexpr std::string_view kFixedCoinsSuffix = " монеты";
    static constexpr std::string_view kCouponsSuffix = " купона";
    static constexpr std::string_view kPlaneRowTexts[kPlaneRows] = {"Обычный самолёт", "Редкий самолёт",
                                                                    "Очень редкий самолёт", "Легендарный самолёт"};

    // One row as the panel publishes it.
    struct PublishedRow {
        std::string outcome;
        float share = 0.0f;  // the published chance, 1 = 100%
    };
    // What a hangar's reward rows list: its coin tiers, its one fixed reward, or its coupon tiers.
    enum class RewardKind { CoinTiers, FixedReward, CouponTiers };
    static RewardKind RewardKindOf(const HangarSpec& hangar);
    // Every reward row and the four plane rows a hangar's panel shows, in order.
    static std::vector<PublishedRow> PublishedRewardRows(const HangarSpec& hangar);
    static std::vector<PublishedRow> PublishedPlaneRows(float planeChance);

    struct Links {
        platform::Ref<platform::GameObject> panel;
        platform::Prefab chancesTemplate;  // labels: 0 outcome, 1 chance
        platform::Ref<platform::GameObject> parent;
    };
    void SetLinks(Links links) { _links = std::move(links); }

    // Shows the panel and clears its rows.
    void CreateMoneyChancesPanel(std::span<const float> moneyChances);
    void CreateMoneyChanceRow(std::span<const float> chances, int price, int i);
    void CreateMoneyChanceRow(float reward);
    // Only for tiers that have a reward: a tier without one gets no row.
    void CreateCouponChanceRow(std::span<const float> chances, std::span<const int> rewards, int i);
    void CreatePlaneChanceRow(float chance, int i);
    void OnChancesPanelClosed();

    // "0.00%": a share as a percentage with two decimals.
    static std::string Percent(float share);
    // The coin range a money hangar's tier i publishes, "900-1050 монет" for price 5000, tier 0.
    static std::string CoinRange(int price, int i);

    const std::vector<platform::Ref<platform::GameObject>>& RewardRows() const { return _chanceMoneyObjects; }
    const std::vector<platform::Ref<platform::GameObject>>& PlaneRows() const { return _chancePlaneObjects; }

    // The figures of single rows; empty where the panel shows no such row.
    static std::optional<PublishedRow> CoinTierRow(std::span<const float> chances, int price, int i);
    static PublishedRow FixedRewardRow(float reward);
    static std::optional<PublishedRow> CouponTierRow(std::span<const float> chances, std::span<const int> rewards, int i);
    static std::optional<PublishedRow> PlaneRow(float chance, int i);

private:
    platform::GameObject* CreateRow(const PublishedRow& row);
    static float Share(std::span<const float> chances, int i);

    Links _links;
    std::vector<platform::Ref<platform::GameObject>> _chanceMoneyObjects;
    std::vector<platform::Ref<platform::GameObject>> _chancePlaneObjects;
};

}  // namespace propwash
