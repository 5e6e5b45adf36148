#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "engine/RoutineHandle.h"
#include "game/hangars/LootRolls.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
class SoundSource;
}  // namespace platform

class HangarHost;

// The hangar component of the menu scene, on the menu's object. It holds the tables the whole menu
// reads (plane names, rarity lists with CheckRarity) and performs every opening: the coin or coupon
// roll and up to three planes, grants and compensation, balances, statistics, task progress, the
// record sent, and the reveal on the results panel. It opens nothing while the player is not logged
// in. The menu controller on the same object is its HangarHost.
class ContainerLoot : public platform::Component {
public:
    static constexpr int kRarityCount = 5;

    // Rarity codes as CheckRarity returns them.
    static constexpr int kCommon = 0;
    static constexpr int kRare = 1;
    static constexpr int kVeryRare = 2;
    static constexpr int kLegendary = 3;
    static constexpr int kWinter = 4;

    // Game seconds the reveal plays, with and without a plane.
    static constexpr float kRevealWithPlane = 6.0f;
    static constexpr float kRevealWithoutPlane = 4.5f;
    // The marker value of a used first-opening bonus.
    static constexpr std::string_view kBonusUsed = "quillamet";
    static constexpr int kTaskSlots = 4;

    // Scene data: the display name of every plane by plane id ...
    std::vector<std::string> planesNames;
    // ... the rarity label shown on a plane frame, by rarity code 0..4 ...
    std::array<std::string, kRarityCount> rarityOfFrame;
    // ... and the hangars' rarity lists of plane ids. A plane may stand in several lists.
    std::vector<std::int32_t> commonPlanes;
    std::vector<std::int32_t> rarePlanes;
    std::vector<std::int32_t> veryRarePlanes;
    std::vector<std::int32_t> legendaryPlanes;
    std::vector<std::int32_t> winterPlanes;

    // True while the reveal plays.
    bool isScrolling = false;

    struct Links {
        platform::Prefab coinFrame;          // images 0 card, 1 coin; label 0 the coins
        platform::Prefab planeFrame;         // animated (RevealMotion); images 0 card, 1 flag, 2 picture; labels 0 name, 1 rarity
        platform::Prefab staticPlaneFrame;   // the same layout, at rest
        platform::Prefab couponFrame;        // as the coin frame, for coupons
        platform::Ref<platform::GameObject> resultsPanel;
        platform::Ref<platform::GameObject> escapeButton;  // the results panel's close control
        platform::Ref<platform::GameObject> animParent;    // where the frames are created
        platform::Ref<platform::Label> moneyText;          // the menu's coin label
        platform::Ref<platform::SoundSource> audio;        // the menu music, muted during an opening
        // Hangar ids below this record opening statistics (the kinds the statistics screen shows).
        int statisticsHangarKinds = 0;
    };
    void SetLinks(Links links) { _links = std::move(links); }

    void Awake() override;

    // The rarity code of a plane: 0, then 1 if it is a rare plane, 2 if very rare, 3 if legendary,
    // 4 if winter; the later list wins. The common list is not consulted, so a plane in no list is
    // common.
    int CheckRarity(int id) const;
    LootLists Lists() const;

    // Opens a money hangar; a non-zero fixedReward replaces the coin roll. Refused silently while not
    // logged in, or when a paid opening costs more than the coins.
    void ScrollContainer(int price, float planeChance, std::span<const float> moneyChances, bool isRecieved,
                         int numberOfScrolls, int id, float fixedReward);
    // Opens a coupon hangar (no statistics; `id` is not used).
    void ScrollContainer(int price, float planeChance, std::span<const float> couponsChances, bool isRecieved,
                         int numberOfScrolls, int id, std::span<const int> couponsRewards);
    // The price is not above the stored coins.
    bool CheckMoneyForContainer(float price) const;
    // Ends the reveal at once (the skip control).
    void ShowResults();
    // The results panel's close control: ignored during the reveal.
    void CloseResultsPanel();

    // The last opening, for the screens and tests.
    const std::vector<int>& DroppedPlanes() const { return _planesId; }
    const std::vector<platform::Ref<platform::GameObject>>& PlaneFrames() const { return _createPlanes; }
    platform::GameObject* RewardFrame() const;

private:
    struct Opening;
    HangarHost* Host() const;
    bool BeginOpening(int price, bool isRecieved);
    void ClearFrames();
    void Open(const LootOffer& offer, bool isRecieved, int id);
    platform::GameObject* CreateRewardFrame(const platform::Prefab& prefab, int amount);
    void CreatePlaneObj(int id, bool animated, std::size_t slot);
    void FillPlaneFrame(platform::GameObject& frame, int id) const;
    void SavePlanes(int id);
    void SaveStatistics(int money, int compensation, bool isRecieved, int planesEarned, int id);
    void CompleteContainerTask(int moneyResult, int price, bool isRecieved);
    void StartReveal(bool planeDropped);
    void EndReveal();

    Links _links;
    platform::Ref<platform::Component> _host;
    EngineDice _dice;
    std::vector<int> _planesId;
    std::vector<platform::Ref<platform::GameObject>> _createPlanes;
    platform::Ref<platform::GameObject> _moneyObj;
    platform::Ref<platform::GameObject> _couponsObj;
    platform::RoutineHandle _reveal;
};

}  // namespace propwash
