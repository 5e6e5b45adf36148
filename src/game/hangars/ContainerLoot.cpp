/*
 * Carries out a hangar opening, from the payment check to the reveal. ScrollContainer packs its
 * arguments into a LootOffer; Open then checks and clears through BeginOpening, rolls the loot,
 * builds the frames, counts statistics and tasks, and settles the wallet. All of this is done
 * within the one call, so the reveal only shows a result that is already booked. _createPlanes and
 * _planesId run in parallel, slot by slot, and isScrolling keeps the results panel open until
 * EndReveal.
 */
#include "game/hangars/ContainerLoot.h"

#include <algorithm>

#include "audio/SoundSource.h"
#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/hangars/HangarHost.h"
#include "game/hangars/RevealMotion.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/CloudRecord.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "game/save/Wallet.h"
#include "game/widgets/DeferredPicture.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash {

using platform::Color;
using platform::GameObject;

namespace {


bool Holds(const std::vector<std::int32_t>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); }

void AddToFloat(const ProtectedFloat& key, float amount) {
    PlayerPrefsSafe::SetFloat(key, PlayerPrefsSafe::GetFloat(key) + amount);
}

void Show(const platform::Ref<GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

void StopMotion(GameObject& frame) {
    if (auto* motion = frame.GetComponent<RevealMotion>()) motion->Stop();
}

}  // namespace

void ContainerLoot::Awake() {
    // The interface found on this object is cast across to Component so that _host can hold it;
    // Host casts it back and returns null if none was found.
    if (auto* host = GetComponent<HangarHost>()) _host = dynamic_cast<Component*>(host);
}

HangarHost* ContainerLoot::Host() const { return dynamic_cast<HangarHost*>(_host.get()); }

int ContainerLoot::CheckRarity(int id) const {
    int rarity = kCommon;
    // Later lists win: an id in both the rare and the legendary list ends as legendary, and an id
    // in no list stays common.
    if (Holds(rarePlanes, id)) rarity = kRare;
    if (Holds(veryRarePlanes, id)) rarity = kVeryRare;
    if (Holds(legendaryPlanes, id)) rarity = kLegendary;
    if (Holds(winterPlanes, id)) rarity = kWinter;
    return rarity;
}

// The winter list is not handed to the roll; only CheckRarity uses it here.
LootLists ContainerLoot::Lists() const { return LootLists{commonPlanes, rarePlanes, veryRarePlanes, legendaryPlanes}; }

bool ContainerLoot::CheckMoneyForContainer(float price) const {
    return Wallet::Covers(price);
}

// Opening ----------------------------------------------------------------------------------------

void ContainerLoot::ScrollContainer(int price, float planeChance, std::span<const float> moneyChances, bool isRecieved,
                                    int numberOfScrolls, int id, float fixedReward) {
    Open(LootOffer::Money(price, planeChance, moneyChances, numberOfScrolls, fixedReward), isRecieved, id);
}

void ContainerLoot::ScrollContainer(int price, float planeChance, std::span<const float> couponsChances,
                                    bool isRecieved, int numberOfScrolls, int id, std::span<const int> couponsRewards) {
    Open(LootOffer::Coupons(price, planeChance, couponsChances, numberOfScrolls, couponsRewards), isRecieved, id);
}

bool ContainerLoot::BeginOpening(int price, bool isRecieved) {
    HangarHost* host = Host();
    if (host == nullptr) return false;
    host->CheckDate();
    // The balance is tested here because Open later subtracts the price without a check of its
    // own. A free opening skips the price test but still needs the login.
    if ((!isRecieved && !Wallet::Covers(static_cast<float>(price))) || !host->IsLogged()) return false;
    // The sound stays muted until CloseResultsPanel turns it on again.
    if (_links.audio) _links.audio->SetMute(true);
    ClearFrames();
    return true;
}

// The frames of the last opening stay until the next one is accepted. Both plane lists must be
// emptied together, since Open takes the size of _createPlanes as the next slot.
void ContainerLoot::ClearFrames() {
    for (const auto& frame : _createPlanes) {
        if (frame) Destroy(frame.get());
    }
    _createPlanes.clear();
    _planesId.clear();
    if (_moneyObj) Destroy(_moneyObj.get());
    if (_couponsObj) Destroy(_couponsObj.get());
    _moneyObj.reset();
    _couponsObj.reset();
}

void ContainerLoot::Open(const LootOffer& offer, bool isRecieved, int id) {
    // A refused opening returns before anything is rolled, charged or cleared.
    if (!BeginOpening(offer.price, isRecieved)) return;
    const bool bonusDue = PlayerPrefsSafe::GetString(keys::DorvelQuillamet) != kBonusUsed;
    const LootRoll roll = LootRolls::RollOpening(offer, bonusDue, Lists(), _dice);
    if (offer.paysCoupons) {
        _couponsObj = CreateRewardFrame(_links.couponFrame, roll.coupons);
    } else {
        AddToFloat(keys::ContainerTotalMoney, static_cast<float>(roll.coins));
        _moneyObj = CreateRewardFrame(_links.coinFrame, roll.coins);
    }
    // The mark is written only when the roll reports that it used the bonus; otherwise the bonus
    // stays due for the next opening.
    if (roll.usedBonus) PlayerPrefsSafe::SetString(keys::DorvelQuillamet, kBonusUsed);

    // The host can be dereferenced here, because BeginOpening returns true only when there is one.
    HangarHost& host = *Host();
    const int compensation = LootRolls::SettlePlanes(
        roll, Lists(), [&host](int planeId) { return host.CheckPlane(planeId) == 1; },
        [this](const DrawnPlane& plane) {
            // The id is stored along with its frame, so both lists grow by one and the current
            // size is the new slot.
            _planesId.push_back(plane.id);
            CreatePlaneObj(plane.id, true, _createPlanes.size());
            SavePlanes(plane.id);
        });
    StartReveal(!roll.planes.empty());
    if (!offer.paysCoupons) {
        SaveStatistics(roll.coins, compensation, isRecieved, static_cast<int>(roll.planes.size()), id);
    }
    CompleteContainerTask(roll.coins, offer.price, isRecieved);

    if (offer.paysCoupons) {
        PlayerPrefsSafe::SetInt(keys::TrialCoupons, PlayerPrefsSafe::GetInt(keys::TrialCoupons) + roll.coupons);
    } else {
        AddToFloat(keys::ContainerTotalMoney, static_cast<float>(compensation));
    }
    // For a price of 5000, 900 coins and 300 compensation the balance changes by 900 + 300 - 5000
    // = -3800; the same roll opened for free adds 1200.
    const int charged = isRecieved ? 0 : offer.price;
    const float balance = Wallet::Add(static_cast<float>(roll.coins + compensation - charged));
    // The save follows the plane, statistics, task, coupon and wallet updates, so those are all in
    // place when it runs.
    host.SaveData(CloudRecord::kLiveEntry);
    if (_links.moneyText) _links.moneyText->text = FormatNumsHelper::FormatNum(balance);
    host.HangarStatisticsChanged();
    Show(_links.resultsPanel, true);
}

GameObject* ContainerLoot::CreateRewardFrame(const platform::Prefab& prefab, int amount) {
    // An empty prefab only means no frame; the reward itself is still booked by Open.
    if (prefab.IsEmpty()) return nullptr;
    GameObject* frame = Instantiate(prefab, _links.animParent.get());
    if (auto* label = frame->GetComponentInChildren<platform::Label>()) label->text = std::to_string(amount);
    return frame;
}

void ContainerLoot::CreatePlaneObj(int id, bool animated, std::size_t slot) {
    const platform::Prefab& prefab = animated ? _links.planeFrame : _links.staticPlaneFrame;
    if (prefab.IsEmpty()) {
        // The null entry holds the slot, so later planes still line up with their ids in
        // _planesId.
        _createPlanes.insert(_createPlanes.begin() + static_cast<std::ptrdiff_t>(slot), nullptr);
        return;
    }
    GameObject* frame = Instantiate(prefab, _links.animParent.get());
    FillPlaneFrame(*frame, id);
    // Each slot adds 0.5 to the prefab's own delay, so slot 0 keeps it and slot 2 starts 1.0
    // later, which makes the planes appear one after another.
    if (auto* motion = frame->GetComponent<RevealMotion>()) motion->delay += 0.5f * static_cast<float>(slot);
    _createPlanes.insert(_createPlanes.begin() + static_cast<std::ptrdiff_t>(slot), frame);
}

void ContainerLoot::FillPlaneFrame(GameObject& frame, int id) const {
    HangarHost* host = Host();
    const std::vector<platform::Image*> images = frame.GetComponentsInChildren<platform::Image>();
    if (images.size() > 2) {
        // The callback holds the reference rather than the raw host pointer and resolves it when
        // called, returning no picture if the host cannot be resolved.
        DeferredPicture::Assign(*images[2], [ref = _host, id]() -> platform::SpritePtr {
            auto* owner = dynamic_cast<HangarHost*>(ref.get());
            return owner ? owner->PlaneImage(id) : nullptr;
        });
        images[1]->sprite = host ? host->PlaneFlag(id) : nullptr;
        // A plane without a flag has this image switched off instead of showing an image with no
        // sprite.
        images[1]->SetEnabled(images[1]->sprite != nullptr);
    }
    const std::vector<platform::Label*> labels = frame.GetComponentsInChildren<platform::Label>();
    if (labels.size() > 1) {
        // An id outside the name list leaves the prefab's own text in place.
        if (id >= 0 && id < static_cast<int>(planesNames.size())) labels[0]->text = planesNames[static_cast<std::size_t>(id)];
        const int rarity = CheckRarity(id);
        labels[1]->text = rarityOfFrame[static_cast<std::size_t>(rarity)];
        // The winter rarity has a text but takes no palette colour, so its label keeps the
        // prefab's colour.
        if (rarity != kWinter) labels[1]->color = art::Palette::kRarityLabels[static_cast<std::size_t>(rarity)];
    }
}

void ContainerLoot::SavePlanes(int id) {
    // The plane just won also becomes the saved IdPlayerPlane when GetPlane answers 1; id 0 leaves
    // the saved choice as it was.
    if (id != 0 && Host()->GetPlane(id) == 1) PlayerPrefsSafe::SetInt(keys::IdPlayerPlane, id);
}

void ContainerLoot::SaveStatistics(int money, int compensation, bool isRecieved, int planesEarned, int id) {
    // Only the kinds the statistics screen shows and the cloud record carries: other hangars' keys
    // would be written and never shown, carried or reset.
    if (id < 0 || id >= _links.statisticsHangarKinds) return;
    AddToFloat(keys::TotalOpens[id], 1.0f);
    AddToFloat((isRecieved ? keys::ReciewedHangars : keys::PurcharedHangars)[id], 1.0f);
    // Rolled coins and compensation go under separate keys, so neither figure includes the other.
    AddToFloat(keys::MoneyFromHangar[id], static_cast<float>(money));
    AddToFloat(keys::PlanesFromHangar[id], static_cast<float>(planesEarned));
    AddToFloat(keys::CompensationsFromHangar[id], static_cast<float>(compensation));
}

void ContainerLoot::CompleteContainerTask(int moneyResult, int price, bool isRecieved) {
    constexpr int kOpenings = 5, kCoins = 2, kCoinsToo = 11, kSpent = 10, kFreeHangar = -4;
    auto check = [&](int kind, int slot, const ProtectedFloat& progress) {
        // An opening counts as 1 whether it was paid or free.
        if (kind == kOpenings) AddToFloat(progress, 1.0f);
        // Only the rolled coins count, because Open passes them without the compensation for
        // planes.
        if (kind == kCoins || kind == kCoinsToo) AddToFloat(progress, static_cast<float>(moneyResult));
        if (kind == kSpent && !isRecieved) AddToFloat(keys::CompletedWeekTask[slot], static_cast<float>(price));
        if (kind == kFreeHangar && price == 0) AddToFloat(keys::CompletedDayTask[slot], 1.0f);
    };
    for (int slot = 0; slot < kTaskSlots; ++slot) {
        check(PlayerPrefsSafe::GetInt(keys::DayTaskId[slot]), slot, keys::CompletedDayTask[slot]);
    }
    for (int slot = 0; slot < kTaskSlots; ++slot) {
        check(PlayerPrefsSafe::GetInt(keys::WeekTaskId[slot]), slot, keys::CompletedWeekTask[slot]);
    }
}

// The reveal ---------------------------------------------------------------------------------------

void ContainerLoot::StartReveal(bool planeDropped) {
    // A timer left from an earlier reveal would end the new one too soon.
    StopRoutine(_reveal);
    isScrolling = true;
    Show(_links.escapeButton, false);
    _reveal = StartRoutine(planeDropped ? kRevealWithPlane : kRevealWithoutPlane,
                           [this](platform::Routine&) { EndReveal(); });
}

void ContainerLoot::EndReveal() {
    // Reached both from the timer and from ShowResults, so the handle is emptied here for either
    // path.
    _reveal = {};
    isScrolling = false;
    Show(_links.escapeButton, true);
}

// At most one of the two frames exists, since ClearFrames drops both and Open builds one.
GameObject* ContainerLoot::RewardFrame() const { return _moneyObj ? _moneyObj.get() : _couponsObj.get(); }

void ContainerLoot::ShowResults() {
    if (GameObject* reward = RewardFrame()) {
        StopMotion(*reward);
        const std::vector<platform::Image*> images = reward->GetComponentsInChildren<platform::Image>();
        // Stopping the motion leaves the colours wherever it had brought them, so the final ones
        // are set by hand.
        for (std::size_t i = 0; i < images.size() && i < 2; ++i) images[i]->color = Color::White();
        if (auto* label = reward->GetComponentInChildren<platform::Label>()) label->color = Color::Black();
    }
    for (std::size_t slot = 0; slot < _createPlanes.size(); ++slot) {
        GameObject* animated = _createPlanes[slot].get();
        // Empty slots and frames without a motion are left alone, so frames that are already
        // static are not built again.
        if (animated == nullptr || animated->GetComponent<RevealMotion>() == nullptr) continue;
        Destroy(animated);
        // Erasing here and inserting at the same slot in CreatePlaneObj keeps the length
        // unchanged, so the loop index and _planesId stay in step.
        _createPlanes.erase(_createPlanes.begin() + static_cast<std::ptrdiff_t>(slot));
        CreatePlaneObj(_planesId[slot], false, slot);
        if (GameObject* frame = _createPlanes[slot].get()) {
            const std::vector<platform::Image*> images = frame->GetComponentsInChildren<platform::Image>();
            if (images.size() > 1) images[1]->color = Color::White();
        }
    }
    // The timer is stopped before the reveal is ended by hand, so EndReveal does not run a second
    // time later.
    StopRoutine(_reveal);
    EndReveal();
}

void ContainerLoot::CloseResultsPanel() {
    // The panel cannot be closed during a reveal; ShowResults is the way to cut it short.
    if (isScrolling) return;
    if (_links.audio) _links.audio->SetMute(false);
    Show(_links.resultsPanel, false);
    Show(_links.escapeButton, false);
}

}  // namespace propwash
