#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "game/content/HangarCatalogue.h"

namespace propwash {

namespace platform {
class GameObject;
class Image;
class Label;
}  // namespace platform

class AcceptCaseBuying;
class ChancesPanel;
class ContainerLoot;
class HangarHost;

// One hangar of the shop, on its own object: its price, free-opening and day-limit labels, the day
// limit of paid openings, free openings, the recharge timer shared by every timer hangar, the
// one-time winter hangar, and the hand-over to ContainerLoot. Its children carry, by position, the
// hangar's name (label 0), the day-limit text (label 1), the price text (label 2), the price icon
// (image 3) and the open button (button 0), dimmed while pressing it cannot open the hangar.
// MoneyContainer and CouponsContainer differ only in what they pay.
class Container : public platform::Component {
public:
    static constexpr std::string_view kFreeText = "Бесплатно";
    static constexpr std::string_view kOpenedText = "Открыт";
    static constexpr std::string_view kFreeSuffix = " бесплатно";
    // The winter hangar opens once from this moment on (local time).
    static constexpr std::string_view kNewYearMoment = "01.01.2024 00:00:00";
    static constexpr int kNewYearOpened = 2;
    // The winter hangar's one free opening is due: the New Year moment has come and it has not been
    // opened ("numberOfNewYear" is not 2).
    static bool WinterOpeningDue();

    struct Links {
        HangarSpec offer;
        platform::Ref<ContainerLoot> containerLoot;
        platform::Ref<AcceptCaseBuying> acceptCaseBuying;
        platform::Ref<ChancesPanel> chancesBg;
        platform::Ref<platform::Component> host;  // the menu (HangarHost)
    };
    void SetLinks(Links links);

    void Start() override;
    void Update() override;

    const HangarSpec& Offer() const { return _links.offer; }
    int Id() const { return _links.offer.id; }
    // Sets the price label and returns the seconds that count against the recharge time: elapsed
    // since "lastOpening" (the recharge time when absent) or, for the winter hangar, the seconds
    // left until the New Year moment.
    float CheckTimer();
    void CheckRecievedReward();
    void CheckLimit();
    // Paid openings left today (re-reads the day count).
    int GetDayLimit();
    // The confirmation panel's request: a free opening, or a paid one within the day limit.
    void StartContainer(bool isRecieved, int price);
    // The timer or winter hangar's own button.
    void StartContainer();
    // The shop's daily reset of the day count.
    void ReloadContainer();
    void CreateAcceptContainerBuyingBg();
    void CreateChancesPanel();

protected:
    bool PaysCoupons() const { return _links.offer.kind == HangarKind::Coupons; }

private:
    bool IsTimerHangar() const { return _links.offer.rechargeTime > 0.0f; }
    bool IsWinter() const { return _links.offer.isWinterContainer && !PaysCoupons(); }
    bool IsLogged() const;
    // Whether the open button can open the hangar now; `timer` is CheckTimer's result (timer and
    // winter hangars).
    bool CanOpen(float timer) const;
    void DimOpenButton(bool dimmed);
    void Open(bool isRecieved, int price);
    void SetPriceText(std::string text);
    platform::Label* LabelAt(std::size_t index) const;

    Links _links;
    int _dayOpened = 0;
    int _recievedReward = 0;
};

}  // namespace propwash
