/*
 * Writes task and trial rows and manages the row objects in a list. Fill decides through
 * IsComplete whether a row is done, and that choice drives its texts, colours and bar together.
 * Rows skips objects awaiting destruction, so a list can be cleared and refilled within one frame.
 */
#include "game/progress/ProgressRow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/progress/TasksTranslater.h"
#include "game/widgets/FittedLabel.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace propwash {

void ProgressRow::Fill(platform::GameObject& row, float target, float progress, std::string description,
                       std::string reward) {
    const std::vector<platform::Label*> labels = row.GetComponentsInChildren<platform::Label>();
    // With fewer than three labels the whole row is left untouched, including its bar.
    if (labels.size() < 3) return;
    const bool done = IsComplete(target, progress);
    // Progress past the target is capped: 75000 of 70000 reads 70000/70000.
    const float shown = done ? target : progress;
    labels[0]->text = done ? std::string(kDoneText) : std::move(description);
    labels[1]->text = ProgressText(target, shown);
    labels[2]->text = done ? std::string(kPaidText) : std::move(reward);
    if (done) {
        for (std::size_t i = 0; i < 3; ++i) labels[i]->color = art::Palette::kDone;
    }
    // A row already on screen shows no frame of unfitted text.
    for (std::size_t i = 0; i < 3; ++i) {
        if (auto* fit = labels[i]->gameObject().GetComponent<FittedLabel>()) fit->Refit();
    }
    if (auto* bar = row.GetComponentInChildren<platform::Slider>()) {
        // A missing target would divide by zero, and a non-finite progress cannot be clamped
        // usefully; both give an empty bar. 35000 of 70000 gives 0.5.
        const float fraction = target > 0.0f && std::isfinite(shown) ? std::clamp(shown / target, 0.0f, 1.0f) : 0.0f;
        // Set without notifying, so filling a row does not fire the slider's change listeners.
        bar->SetValueWithoutNotify(fraction);
        if (done) bar->fillColor = art::Palette::kDone;
    }
}

std::string ProgressRow::ProgressText(float target, float progress) {
    // (+ 0 turns a negative zero into 0.)
    const float whole = std::isfinite(progress) ? std::floor(progress) + 0.0f : 0.0f;
    return TasksTranslater::DefaultText(whole) + std::string(kOf) + TasksTranslater::DefaultText(target);
}

void ProgressRow::ClearRows(platform::GameObject* parent) {
    if (parent == nullptr) return;
    // Rows returns a separate list, so removing objects does not disturb this loop.
    for (platform::GameObject* row : Rows(*parent)) {
        row->SetActive(false);
        platform::Object::Destroy(row);
    }
}

std::vector<platform::GameObject*> ProgressRow::Rows(const platform::GameObject& parent) {
    std::vector<platform::GameObject*> rows;
    for (int i = 0; i < parent.childCount(); ++i) {
        platform::GameObject* row = parent.GetChild(i);
        // A destroyed row remains a child until the frame ends and must not be counted with its
        // replacements.
        if (!row->IsPendingDestroy()) rows.push_back(row);
    }
    return rows;
}

std::string ProgressRow::WholeText(float value) {
    if (!std::isfinite(value)) return TasksTranslater::DefaultText(value);
    // The largest float has 39 digits, so sign and terminator fit too.
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(value));
    return text;
}

}  // namespace propwash
