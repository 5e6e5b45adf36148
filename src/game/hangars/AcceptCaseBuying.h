#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace propwash {

namespace platform {
class GameObject;
class Label;
}  // namespace platform

class Container;

// The confirmation panel a paid hangar's button opens: it names the hangar, shows the price and the
// free openings left, and starts a paid or a free opening. Its second label is the free-openings line.
class AcceptCaseBuying : public platform::Component {
public:
    static constexpr std::string_view kQuestion = "Вы уверены, что хотите открыть ";
    static constexpr std::string_view kQuestionEnd = "?";
    static constexpr std::string_view kFreeSuffix = " бесплатно";
    static constexpr std::string_view kNoFreeOpenings = " У вас нет бесплатных открытий";
    static constexpr std::string_view kFreeOpenings = " Вы можете открыть бесплатно ";
    static constexpr std::string_view kTimes = " раз";

    struct Links {
        // By hangar id: the object at index N is the hangar with id N.
        std::vector<platform::Ref<platform::GameObject>> containerObjects;
        platform::Ref<platform::GameObject> panel;
        platform::Ref<platform::Label> bodyText;
        platform::Ref<platform::Label> priceText;
    };
    void SetLinks(Links links) { _links = std::move(links); }

    void CreateBuyingWindow(int price, int id);
    // The panel's open buttons: paid (false) or free (true).
    void GetContainer(bool isRecieved);
    void OnEscapeButtonClicked();

    int Price() const { return _price; }
    int Id() const { return _id; }

private:
    Container* ContainerAt(int id) const;
    void Close();

    Links _links;
    platform::Ref<platform::Label> _freeContainersText;
    std::vector<std::string> _containerNames;
    int _price = 0;
    int _id = 0;
};

}  // namespace propwash
