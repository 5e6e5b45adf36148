#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "game/progress/ProgressRow.h"
#include "game/progress/TasksInMenu.h"
#include "game/progress/TrialsInMenu.h"
#include "tests/game/menu/MenuTestSupport.h"
#include "tests/support/TimeZoneForTest.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace propwash::test {

// One row of a tasks or trials list as the player reads it.
struct RowView {
    std::string description;
    std::string progress;
    std::string reward;
    platform::Color colour;  // the description's
    float bar = -1.0f;       // the progress bar's value
};

// The menu scene with a logged-in (or not) backend, in a time zone without summer time, the clock
// set where a test needs it.
class ProgressScene {
public:
    explicit ProgressScene(bool logged = true, const char* now = "15.03.2024 12:00:00") {
        MenuScene::SkipChangelog();
        SetClock(now);
        backend = &menu.AddBackend(logged);
    }

    static void SetClock(const char* now) { platform::Clock::Set(DateTime::ParseText(now)); }
    static std::string Now() { return platform::Clock::Now().ToText(); }

    // Runs the menu for that long with the backend answering, as the periodic cloud save does
    // every 13 s (without answers the menu logs out after a minute).
    void RunOnline(double seconds) {
        for (double left = seconds; left > 0.0; left -= 1.0) {
            menu.menu().ServerAnswer();
            menu.Run(std::min(left, 1.0));
        }
    }

    TasksInMenu& tasks() { return menu.OnManager<TasksInMenu>(); }
    TrialsInMenu& trials() { return menu.OnManager<TrialsInMenu>(); }

    std::vector<RowView> Rows(std::string_view listPath) {
        std::vector<RowView> rows;
        platform::GameObject* list = menu.At(listPath);
        if (list == nullptr) return rows;
        for (platform::GameObject* row : ProgressRow::Rows(*list)) {
            const std::vector<platform::Label*> labels = row->GetComponentsInChildren<platform::Label>();
            if (labels.size() < 3) continue;
            RowView view{labels[0]->text, labels[1]->text, labels[2]->text, labels[0]->color};
            if (auto* bar = row->GetComponentInChildren<platform::Slider>()) view.bar = bar->value();
            rows.push_back(view);
        }
        return rows;
    }

    static float Openings(int hangar) { return static_cast<float>(PlayerPrefsSafe::GetInt(keys::RecievedReward[hangar])); }
    static std::string Plain(const PlainDate& key) { return PlayerPrefsSafe::GetDate(key); }

    propwash::testing::TimeZoneForTest zone{"MSK-3"};
    MenuScene menu;
    FakeMenuBackend* backend = nullptr;
};

}  // namespace propwash::test
