/*
 * Feeds hand-made window events through WindowLoop into an engine and checks what a small scene
 * makes of them. In the input tests a batch goes to FeedInput together with the output size, then
 * one engine.Frame lets the scene act on it, and the counters, list offset, text or slider value
 * are read. FeedInput has to come before the Frame that is to show its effect, and a batch that is
 * reused must be cleared first. The last two tests need no engine: they call the fullscreen key
 * check and the frame period directly.
 */
#include "host/WindowLoop.h"
#include "tests/host/DriverTestScene.h"
#include "ui/ScrollList.h"
#include "ui/Slider.h"

namespace propwash::platform::testing {
namespace {

TEST_F(DriverTest, WindowEventsBecomeTouchesClicksKeysAndTheBackKey) {
    int plays = 0;
    // Filled in by the builder and borrowed from the canvas, so it can be read once Build has
    // returned.
    InputRecorder* recorder = nullptr;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        MakeButton(scene, canvas, "Play", "OnPlay", {0, 0}, [&] { ++plays; });
        recorder = canvas->AddComponent<InputRecorder>();
    });
    // A window of 960×540 output pixels shows the 1920×1080 reference canvas at half scale.
    engine.SetScreenSize(960, 540);
    WindowEvents events;
    // 480,270 is the middle of the 960×540 output, which is reference point 960,540, where the
    // button at canvas offset {0, 0} sits.
    events.mouse.push_back({MouseAction::Down, 480.0f, 270.0f});
    events.keys.push_back({WindowKey::Space, true});
    events.keys.push_back({WindowKey::Escape, true});
    WindowLoop::FeedInput(events, engine, 960, 540);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(plays, 1) << "the click reached the button at the centre";
    EXPECT_EQ(recorder->touchFrames, 1) << "and it is a touch too";
    EXPECT_EQ(recorder->spaceFrames, 1);
    EXPECT_EQ(recorder->escapeFrames, 1);

    // Without this the first batch's press and key downs would be fed a second time.
    events.Clear();
    events.keys.push_back({WindowKey::Escape, false});
    WindowLoop::FeedInput(events, engine, 960, 540);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(recorder->touchFrames, 2) << "the button is still held down";
    // This batch says nothing of Space, yet it counts again: a key stays held until its release
    // arrives.
    EXPECT_EQ(recorder->spaceFrames, 2);
    EXPECT_EQ(recorder->escapeFrames, 1) << "one press, one frame";

    events.Clear();
    events.mouse.push_back({MouseAction::Up, 480.0f, 270.0f});
    events.keys.push_back({WindowKey::Space, false});
    WindowLoop::FeedInput(events, engine, 960, 540);
    engine.Frame(1.0 / 60.0);
    // The frame that takes the releases counts neither a touch nor a held Space, so both stay at
    // 2.
    EXPECT_EQ(recorder->touchFrames, 2);
    EXPECT_EQ(recorder->spaceFrames, 2);
    EXPECT_EQ(plays, 1);
}

TEST_F(DriverTest, AWindowHiddenMinimisedOrLeftSendsTheGameToTheBackgroundForOneFrame) {
    Build([](Scene& scene) { MakeCanvas(scene); });
    struct Case {
        bool hidden;
        bool focusLost;
        bool background;
    };
    // The three cases share one engine, so a flag left over from the second would make the third
    // fail.
    for (const Case& c : {Case{true, false, true}, Case{false, true, true}, Case{false, false, false}}) {
        WindowEvents events;
        events.hidden = c.hidden;
        events.focusLost = c.focusLost;
        WindowLoop::NoticeBackground(events, engine);
        EXPECT_EQ(engine.wentToBackground(), c.background);
        engine.Frame(1.0 / 60.0);
        EXPECT_FALSE(engine.wentToBackground()) << "one frame only";
    }
}

TEST_F(DriverTest, TheWheelScrollsTheListUnderTheMouseAndAMouseDragScrollsIt) {
    ScrollList* list = nullptr;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        GameObject* view = scene.CreateObject("List", canvas);
        view->AddComponent<RectTransform>()->Centered({0, 0}, {600, 500});
        view->AddComponent<Image>();
        list = view->AddComponent<ScrollList>();
        // Ten rows of 150 come to 1500 against a view 500 high, which leaves room to scroll
        // without meeting an end.
        for (int i = 0; i < 10; ++i) {
            GameObject* row = scene.CreateObject("Row", view);
            row->AddComponent<RectTransform>()->sizeDelta = {600, 150};
        }
    });
    // Half scale: one output pixel is two reference pixels.
    engine.SetScreenSize(960, 540);
    WindowEvents events;
    // Reference 960,540, inside the list's 660..1260 by 290..790; the next one lands on 20,20,
    // outside it, so its 5 notches must not show in the offset.
    events.wheel.push_back({480.0f, 270.0f, 1.5f});
    events.wheel.push_back({10.0f, 10.0f, 5.0f});  // beside the list
    WindowLoop::FeedInput(events, engine, 960, 540);
    engine.Frame(1.0 / 60.0);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 1.5f * ScrollList::kWheelNotch);

    // Down, Move and Up get a frame apiece, as a drag spread over time would. The release stays at
    // the move's height, so it adds no distance of its own.
    for (MouseAction action : {MouseAction::Down, MouseAction::Move, MouseAction::Up}) {
        events.Clear();
        const float y = action == MouseAction::Down ? 270.0f : 220.0f;
        events.mouse.push_back({action, 480.0f, y});
        WindowLoop::FeedInput(events, engine, 960, 540);
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_FLOAT_EQ(list->scrollOffset(), 1.5f * ScrollList::kWheelNotch + 100.0f) << "50 output pixels up";
}

TEST_F(DriverTest, ClicksOutsideAButtonOrTypedTextGoWhereThePlayerMeantThem) {
    int plays = 0;
    TextInput* name = nullptr;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        MakeButton(scene, canvas, "Play", "OnPlay", {0, 0}, [&] { ++plays; });
        GameObject* field = scene.CreateObject("Name", canvas);
        // Covers reference x 760..1160 and 200..280 from the top: the offset's y counts up from
        // the canvas centre, the mouse's y down from the top edge.
        field->AddComponent<RectTransform>()->Centered({0, 300}, {400, 80});
        name = field->AddComponent<TextInput>();
    });
    engine.SetScreenSize(1920, 1080);
    WindowEvents events;
    events.mouse.push_back({MouseAction::Down, 100.0f, 100.0f});  // empty corner
    events.mouse.push_back({MouseAction::Down, 960.0f, 240.0f});  // the field, 300 above the centre
    // Comes in the same batch as the click, so the field must take the focus before the text is
    // handed out. The letters are Cyrillic, two bytes each in UTF-8.
    events.typedText = "Ас";
    WindowLoop::FeedInput(events, engine, 1920, 1080);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(plays, 0);
    EXPECT_EQ(name->text(), "Ас");
}

TEST_F(DriverTest, ASliderPressedInTheWindowFollowsTheMouseUntilItIsLetGo) {
    Slider* volume = nullptr;
    Slider* level = nullptr;
    std::vector<float> reported;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        // 840 reference pixels wide, 40 tall: the thumb's centre travels from 20 to 820 of it.
        GameObject* track = scene.CreateObject("Volume", canvas);
        track->AddComponent<RectTransform>()->Centered({0, 0}, {840, 40});
        volume = track->AddComponent<Slider>();
        volume->onValueChanged = [&reported](float v) { reported.push_back(v); };
        GameObject* bar = scene.CreateObject("Level", canvas);
        bar->AddComponent<RectTransform>()->Centered({0, 200}, {840, 40});
        level = bar->AddComponent<Slider>();
        level->interactable = false;
    });
    // Half scale: reference x = 2 × output x; the slider spans reference x 540..1380.
    engine.SetScreenSize(960, 540);
    // A fresh batch and one frame per step, so nothing has to be cleared and the value can be read
    // after each call.
    auto feed = [this](MouseAction action, float x, float y) {
        WindowEvents events;
        events.mouse.push_back({action, x, y});
        WindowLoop::FeedInput(events, engine, 960, 540);
        engine.Frame(1.0 / 60.0);
    };
    // Reference x 960 is 420 into the track; less the 20 where the travel starts, that is 400 of
    // 800, or 0.5.
    feed(MouseAction::Down, 480.0f, 270.0f);  // the middle
    EXPECT_FLOAT_EQ(volume->value(), 0.5f);
    feed(MouseAction::Move, 380.0f, 280.0f);  // reference 760: a quarter along the travel
    EXPECT_FLOAT_EQ(volume->value(), 0.25f);
    // Reference x 1800 lies beyond the travel's end at 1360, so the value is held at 1.
    feed(MouseAction::Move, 900.0f, 100.0f);  // far past the right end and off the track
    EXPECT_FLOAT_EQ(volume->value(), 1.0f);
    feed(MouseAction::Up, 480.0f, 400.0f);  // let go over the middle (below the slider)
    EXPECT_FLOAT_EQ(volume->value(), 0.5f);
    // Were the drag still on, reference x 600 would give 40 of 800, or 0.05.
    feed(MouseAction::Move, 300.0f, 270.0f);  // moves after the release drag nothing
    EXPECT_FLOAT_EQ(volume->value(), 0.5f);
    EXPECT_EQ(reported, (std::vector<float>{0.5f, 0.25f, 1.0f, 0.5f}));

    // A slider that is not interactable (a progress bar) neither takes the press nor the drag.
    level->SetValueWithoutNotify(0.3f);
    // The bar's centre is 200 above the canvas centre: reference y 340, output y 170. If it took
    // the press and drag, its value would become 0.5 and then 0.8.
    feed(MouseAction::Down, 480.0f, 170.0f);
    feed(MouseAction::Move, 600.0f, 170.0f);
    feed(MouseAction::Up, 600.0f, 170.0f);
    EXPECT_FLOAT_EQ(level->value(), 0.3f);
    EXPECT_FLOAT_EQ(volume->value(), 0.5f);
}

TEST(WindowLoopKeys, F11PressedTogglesFullscreenAndIsNoGameKey) {
    WindowEvents events;
    events.keys.push_back({WindowKey::Space, true});
    EXPECT_FALSE(WindowLoop::TogglesFullscreen(events));
    events.keys.push_back({WindowKey::Fullscreen, false});
    EXPECT_FALSE(WindowLoop::TogglesFullscreen(events)) << "a release toggles nothing";
    // The batch still holds the Space press and the F11 release; neither hides the press added
    // here.
    events.keys.push_back({WindowKey::Fullscreen, true});
    EXPECT_TRUE(WindowLoop::TogglesFullscreen(events));
}

TEST(WindowLoopPacing, PeriodFollowsTheTargetFrameRateAnd999IsUnpaced) {
    const std::vector<std::pair<int, double>> cases = {
        {30, 1.0 / 30}, {60, 1.0 / 60}, {90, 1.0 / 90}, {120, 1.0 / 120}, {999, 0.0}, {0, 0.0}, {-5, 0.0}};
    // Rates of zero and below give period 0 like 999 does, so no division by zero or negative wait
    // comes of them.
    for (const auto& [rate, period] : cases) EXPECT_DOUBLE_EQ(WindowLoop::FramePeriod(rate), period) << rate;
}

}  // namespace
}  // namespace propwash::platform::testing
