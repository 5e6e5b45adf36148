#pragma once

#include <array>
#include <utility>

#include "engine/Ref.h"

namespace propwash {

namespace platform {
class Label;
}

// The settings window's own state: the frame rate cycle and the statistics recording switch, each
// stored at once and shown on its button. The menu's handlers call it and save around it.
class MenuSettings {
public:
    static constexpr int kDefaultFrameRate = 60;
    static constexpr std::array<int, 5> kFrameRates{30, 60, 90, 120, 999};

    struct Links {
        platform::Ref<platform::Label> frameRateText;
        platform::Ref<platform::Label> changeRecordingStatisticsText;  // its parent's picture shows the state
    };

    MenuSettings() = default;
    explicit MenuSettings(Links links) : _links(std::move(links)) {}

    // The stored frame rate (the default for none, or for one that is not a positive number).
    void ApplyFrameRate();
    // The next rate of the cycle, applied and stored.
    void ChangeFrameRate();
    // The next frame rate of the cycle; a rate outside the cycle stays as it is.
    static int NextFrameRate(int current);

    void ShowRecordingState();
    // Switches the recording on, or off once a flight has been recorded (before that it stays on).
    void ChangeRecordStatistics();

private:
    void ShowFrameRate();
    void ShowRecording(bool isRecording);

    Links _links;
};

}  // namespace propwash
