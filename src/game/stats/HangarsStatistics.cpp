/*
 * Rebuilds the list of hangar rows from the saved totals, once on Awake and again whenever
 * UpdateHangarsStatistics is called. Each shown kind gets a copy of its template, which FillRow
 * fills with figures read from the store.
 */
#include "game/stats/HangarsStatistics.h"

#include <array>

#include "engine/GameObject.h"
#include "game/rules/FormatNumsHelper.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Label.h"

namespace propwash {
namespace {

float Stat(const IndexedKey<ProtectedFloat>& key, int kind) { return PlayerPrefsSafe::GetFloat(key[kind]); }
std::string Num(float value) { return FormatNumsHelper::FormatNum(value); }

}  // namespace

void HangarsStatistics::Awake() { UpdateHangarsStatistics(); }

void HangarsStatistics::UpdateHangarsStatistics() {
    if (!_links.parent) return;
    for (int i = 0; i < _links.parent->childCount(); ++i) Destroy(_links.parent->GetChild(i));
    // A kind needs both a name in hangarsNames and a template; the shorter list sets the limit.
    for (int kind = 0; kind < HangarKinds() && kind < static_cast<int>(_links.rowTemplates.size()); ++kind) {
        // Skipped kinds leave no gap, so a row's position is not its kind.
        if (Stat(keys::TotalOpens, kind) <= 0.0f) continue;
        FillRow(*Instantiate(_links.rowTemplates[static_cast<std::size_t>(kind)], _links.parent.get()), kind);
    }
}

void HangarsStatistics::FillRow(platform::GameObject& row, int kind) const {
    const std::array<std::string, 6> texts{
        "Открыто: " + Num(Stat(keys::TotalOpens, kind)),
        "Куплено: " + Num(Stat(keys::PurcharedHangars, kind)),
        "Бесплатно: " + Num(Stat(keys::ReciewedHangars, kind)),
        "Получено: " + Num(Stat(keys::MoneyFromHangar, kind)) + " монет",
        "Получено самолётов: " + Num(Stat(keys::PlanesFromHangar, kind)),
        "Получено с компенсаций: " + Num(Stat(keys::CompensationsFromHangar, kind)) + " монет",
    };
    // Texts and labels are paired by position, so their order must match the template. Labels
    // after the sixth keep the template's text.
    const std::vector<platform::Label*> labels = row.GetComponentsInChildren<platform::Label>();
    for (std::size_t i = 0; i < texts.size() && i < labels.size(); ++i) labels[i]->text = texts[i];
}

}  // namespace propwash
