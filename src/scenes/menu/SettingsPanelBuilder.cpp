/*
 * Lays out the settings window as rows measured down from its top edge, a caption at the left and
 * a control at the right, with two more buttons at the bottom. The buttons act through Refs to the
 * menu and the music component. The labels, sliders and track pictures made on the way go into the
 * Links structs in MenuSceneParts; Build fills these and leaves handing them to the components to
 * its caller.
 */
#include "scenes/menu/SettingsPanelBuilder.h"

#include <string>

#include "engine/GameObject.h"
#include "game/art/Palette.h"
#include "scenes/WidgetKit.h"
#include "scenes/menu/AccountDeletionBuilder.h"
#include "scenes/menu/MenuPanelKit.h"
#include "scenes/menu/MenuSceneParts.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace propwash {

using art::ButtonColor;
using art::Palette;
using platform::GameObject;
using platform::Ref;
using W = WidgetKit;
using K = MenuPanelKit;

void SettingsPanelBuilder::Build(GameObject& canvas, MenuSceneParts& parts) {
    Menu::Links& menu = parts.menuLinks;
    Ref<Menu> menuRef = parts.menu;
    GameObject& window = W::Modal("SettingsPanel", canvas, {1300.0f, 1040.0f}, "Настройки");
    auto caption = [&window](const char* name, const char* text, float y) {
        W::AddLabel(W::Widget(name, window, {0.0f, 1.0f}, {80.0f, y}, {480.0f, 80.0f}), text, 36.0f, Palette::kText,
                    platform::TextAlign::Left);
    };
    caption("FrameRateCaption", "Частота кадров", -180.0f);
    platform::Button& frameRate =
        W::AddButton("FrameRateButton", window, {1.0f, 1.0f}, {-80.0f, -180.0f}, {560.0f, 84.0f}, ButtonColor::Blue,
                     "60 кадров/с", 36.0f, "ChangeFrameRate", K::Call(menuRef, &Menu::ChangeFrameRate));
    menu.settings.frameRateText = &W::CaptionOf(frameRate);

    caption("RecordingCaption", "Статистика", -282.0f);
    platform::Button& recording = W::AddButton(
        "RecordingButton", window, {1.0f, 1.0f}, {-80.0f, -282.0f}, {560.0f, 84.0f}, ButtonColor::Grey,
        "Запись статистики: выкл.", 32.0f, "ChangeRecordStatistics", K::Call(menuRef, &Menu::ChangeRecordStatistics));
    // The recording state colours the button's picture: the image of the caption's parent.
    menu.settings.changeRecordingStatisticsText = &W::CaptionOf(recording);

    struct Volume {
        const char* name;
        ChangeVolume::Links* control;
        float y;
    };
    // Each entry points at a Links struct in parts, so the loop writes the label and the slider
    // straight there. A further volume needs its own entry and a free row height.
    for (const Volume& volume : {Volume{"MusicVolume", &parts.musicVolumeLinks, -390.0f},
                                 Volume{"SoundVolume", &parts.soundVolumeLinks, -490.0f}}) {
        GameObject& text =
            W::Widget(std::string(volume.name) + "Text", window, {0.0f, 1.0f}, {80.0f, volume.y}, {480.0f, 80.0f});
        volume.control->volumeText = &W::AddLabel(text, "", 36.0f, Palette::kText, platform::TextAlign::Left);
        // The slider is 44 tall and hangs 18 lower than its 80-tall caption, which puts their
        // middles level: 18 + 22 = 40.
        GameObject& slider = W::Widget(volume.name, window, {1.0f, 1.0f}, {-80.0f, volume.y - 18.0f}, {560.0f, 44.0f});
        volume.control->slider = &W::AddSlider(slider);
    }

    caption("MusicCaption", "Музыка в меню", -590.0f);
    Ref<ChangeMusicInMenu> music = parts.music;
    const char* tracks[] = {"Марш", "Вальс"};
    for (int track = 0; track < ChangeMusicInMenu::kTrackCount; ++track) {
        // Track 0 gets the offset -80 - 290 = -370 and track 1 gets -80: two buttons 270 wide with
        // 20 between them, together as wide as the 560 controls above. The term 1 - track fits
        // exactly two tracks, and tracks needs a caption for each index below kTrackCount.
        platform::Button& button = W::AddButton(
            "TrackButton", window, {1.0f, 1.0f}, {-80.0f - 290.0f * static_cast<float>(1 - track), -590.0f},
            {270.0f, 84.0f}, ButtonColor::Green, tracks[track], 36.0f, "ChangeMusic", [music, track] {
                if (music) music->ChangeMusic(track);
            });
        // Appended in track order, so a picture's position in trackButtons equals the number its
        // button passes to ChangeMusic.
        parts.musicLinks.trackButtons.emplace_back(button.GetComponent<platform::Image>());
    }

    W::AddButton("ChangelogButton", window, {0.5f, 0.0f}, {-300.0f, 180.0f}, {560.0f, 90.0f}, ButtonColor::Blue,
                 "Changelog", 38.0f, "OnChangelogButtonCLick", K::Call(menuRef, &Menu::OnChangelogButtonCLick));
    W::AddButton("NewsButton", window, {0.5f, 0.0f}, {300.0f, 180.0f}, {560.0f, 90.0f}, ButtonColor::Blue,
                 "Новости игры", 38.0f, "TransitionInTelegramChannel",
                 K::Call(menuRef, &Menu::TransitionInTelegramChannel));
    K::CloseButton(window, "OnSettingsEscapeButtonClick", K::Call(menuRef, &Menu::OnSettingsEscapeButtonClick));
    // The menu is given the window's parent, which holds the whole modal, and not the window
    // itself.
    menu.panels.settingsBg = window.parent();
    AccountDeletionBuilder::Build(canvas, window);
}

}  // namespace propwash
