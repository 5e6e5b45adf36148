/*
 * Keeps the frame rate and the recording switch in step between the store, the running application
 * and the button labels. The frame rate label reads the application, not the store, so it shows
 * the rate in force. The cycle also continues from that running rate, so ApplyFrameRate has to run
 * first for a saved choice to be its starting point.
 */
#include "game/menu/MenuSettings.h"

#include <string>
#include <string_view>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash {

namespace {

constexpr std::string_view kRecordingOnText = "Запись статистики: вкл.";
constexpr std::string_view kRecordingOffText = "Запись статистики: выкл.";
constexpr std::string_view kFrameRateSuffix = " кадров/с";

}  // namespace

void MenuSettings::ApplyFrameRate() {
    int rate = kDefaultFrameRate;
    // A stored rate that is not a positive number would stall the window's pacing.
    if (PlayerPrefsSafe::HasKey(keys::TargetFrameRate)) rate = PlayerPrefsSafe::GetInt(keys::TargetFrameRate);
    // The fallback is not written back: a stored 0 runs at 60 and stays 0 in the store until the
    // rate is next changed.
    if (rate <= 0) rate = kDefaultFrameRate;
    platform::Application::SetTargetFrameRate(rate);
    ShowFrameRate();
}

int MenuSettings::NextFrameRate(int current) {
    for (std::size_t i = 0; i < kFrameRates.size(); ++i) {
        // The remainder wraps the cycle: 999 at index 4 gives (4 + 1) % 5 = 0, so 30 follows it.
        if (kFrameRates[i] == current) return kFrameRates[(i + 1) % kFrameRates.size()];
    }
    return current;
}

void MenuSettings::ChangeFrameRate() {
    platform::Application::SetTargetFrameRate(NextFrameRate(platform::Application::targetFrameRate()));
    ShowFrameRate();
    // Stores the rate read back from the application, the same value the label has just shown.
    PlayerPrefsSafe::SetInt(keys::TargetFrameRate, platform::Application::targetFrameRate());
}

void MenuSettings::ShowFrameRate() {
    if (!_links.frameRateText) return;
    _links.frameRateText->text =
        std::to_string(platform::Application::targetFrameRate()) + std::string(kFrameRateSuffix);
}

void MenuSettings::ShowRecording(bool isRecording) {
    if (!_links.changeRecordingStatisticsText) return;
    _links.changeRecordingStatisticsText->text = isRecording ? kRecordingOnText : kRecordingOffText;
    // The colour belongs to the picture on the label's parent; without a parent or an image there,
    // only the text changes.
    if (platform::GameObject* holder = _links.changeRecordingStatisticsText->gameObject().parent()) {
        if (auto* image = holder->GetComponent<platform::Image>()) {
            image->color = isRecording ? art::Palette::kRecordingOn : art::Palette::kRecordingOff;
        }
    }
}

void MenuSettings::ShowRecordingState() { ShowRecording(PlayerPrefsSafe::GetBool(keys::IsRecordingStatistics)); }

void MenuSettings::ChangeRecordStatistics() {
    if (!PlayerPrefsSafe::GetBool(keys::IsRecordingStatistics)) {
        PlayerPrefsSafe::SetBool(keys::IsRecordingStatistics, true);
        ShowRecording(true);
    } else if (PlayerPrefsSafe::GetFloat(keys::TotalGamesPlayer) > 0.0f) {
        PlayerPrefsSafe::SetBool(keys::IsRecordingStatistics, false);
        ShowRecording(false);
    }
}

}  // namespace propwash
