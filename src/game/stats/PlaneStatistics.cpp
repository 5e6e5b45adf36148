/*
 * Rebuilds the list of plane rows from the saved statistics, showing planes with at least one
 * recorded game. FillRow reads the totals, derives per-game figures and writes them to the row's
 * labels by position. The picture is handed over as a callback, which leads to PlaneImage and its
 * cache in planesImages.
 */
#include "game/stats/PlaneStatistics.h"

#include <array>
#include <string>

#include "engine/GameObject.h"
#include "game/hangars/ContainerLoot.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "game/stats/StatisticsMath.h"
#include "game/widgets/DeferredPicture.h"
#include "game/widgets/FittedLabel.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash {
namespace {

constexpr int kRowLabels = 11;

float Stat(const IndexedKey<ProtectedFloat>& key, int id) { return PlayerPrefsSafe::GetFloat(key[id]); }

std::string Num(float value) { return FormatNumsHelper::FormatNum(value); }
std::string Time(float seconds) { return FormatNumsHelper::FormatTime(seconds); }

}  // namespace

void PlaneStatistics::Awake() {
    // Must come before ShowStatistics, because FillRow takes the plane names from this component.
    _containerLoot = GetComponent<ContainerLoot>();
    ShowStatistics();
}

void PlaneStatistics::ShowStatistics() {
    if (!_links.frameParent) return;
    for (int i = 0; i < _links.frameParent->childCount(); ++i) Destroy(_links.frameParent->GetChild(i));
    for (int id = 0; id < _links.planesNumber; ++id) {
        if (Stat(keys::TotalGames, id) <= 0.0f) continue;
        FillRow(*Instantiate(_links.rowTemplate, _links.frameParent.get()), id);
    }
}

platform::SpritePtr PlaneStatistics::PlaneImage(int id) {
    if (id < 0 || id >= static_cast<int>(planesImages.size())) return nullptr;
    // A reference into planesImages, so a painted picture is stored there and later calls reuse
    // it. With no painter set, an empty slot is returned as it is.
    platform::SpritePtr& picture = planesImages[static_cast<std::size_t>(id)];
    if (!picture && _links.paintPicture) picture = _links.paintPicture(id);
    return picture;
}

void PlaneStatistics::FillRow(platform::GameObject& row, int id) {
    const float games = Stat(keys::TotalGames, id);
    const float score = Stat(keys::TotalScore, id);
    const float distance = Stat(keys::TotalDistance, id);
    const float time = Stat(keys::TotalTime, id);
    const float speed = Stat(keys::TotalSpeed, id);
    // Stays empty when there is no ContainerLoot or its name list is shorter than the id.
    std::string name;
    if (_containerLoot && id < static_cast<int>(_containerLoot->planesNames.size())) {
        name = _containerLoot->planesNames[static_cast<std::size_t>(id)];
    }
    // The order must match the row template's labels. ShowStatistics has already skipped planes
    // without games, so the games count passed to Ratio is above zero.
    const std::array<std::string, kRowLabels> texts{
        name,
        Num(games),
        Num(score),
        Num(distance) + " м",
        Time(time),
        Num(StatisticsMath::Ratio(score, games)),
        Num(StatisticsMath::Ratio(distance, games)) + " м",
        Num(StatisticsMath::Ratio(speed, games)) + " Км/ч",
        Time(StatisticsMath::Ratio(time, games)),
        Num(Stat(keys::TopScore, id)),
        Num(Stat(keys::TopDistance, id)) + " м",
    };
    const std::vector<platform::Label*> labels = row.GetComponentsInChildren<platform::Label>();
    for (std::size_t i = 0; i < texts.size() && i < labels.size(); ++i) labels[i]->text = texts[i];
    // Refitting comes after the texts are set, so that it works on the new text; it covers every
    // label in the row, not just the eleven written above.
    for (platform::Label* label : labels) {
        if (auto* fit = label->GetComponent<FittedLabel>()) fit->Refit();
    }
    const std::vector<platform::Image*> images = row.GetComponentsInChildren<platform::Image>();
    // The picture goes to the third image in the row, so the template's image order matters; a row
    // with fewer images gets none.
    if (images.size() > 2) {
        // The callback may run after this method has returned, so it holds a Ref and tests it
        // instead of capturing a bare this.
        DeferredPicture::Assign(*images[2], [self = platform::Ref<PlaneStatistics>(this), id] {
            return self ? self->PlaneImage(id) : nullptr;
        });
    }
}

}  // namespace propwash
