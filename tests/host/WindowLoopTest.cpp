#include "host/WindowLoop.h"
#include "tests/host/DriverTestScene.h"

namespace propwash::platform::testing {
namespace {

TEST_F(DriverTest, WindowEventsBecomeTouchesClicksKeysAndTheBackKey) {
    int plays = 0;
    InputRecorder* recorder = nullptr;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        MakeButton(scene, canvas, "Play", "OnPlay", {0, 0}, [&] { ++plays; });
        recorder = canvas->AddComponent<InputRecorder>();
    });
    // A window of 960×540 output pixels shows the 1920×1080 reference canvas at half scale.
    engine.SetScreenSize(960, 540);
    WindowEvents events;
    events.mouse.push_back({MouseAction::Down, 480.0f, 270.0f});
    events.keys.push_back({WindowKey::Space, true});
    events.keys.push_back({WindowKey::Escape, true});
    WindowLoop::FeedInput(events, engine, 960, 540);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(plays, 1) << "the click reached the button at the centre";
    EXPECT_EQ(recorder->touchFrames, 1) << "and it is a touch too";
    EXPECT_EQ(recorder->spaceFrames, 1);
    EXPECT_EQ(recorder->escapeFrames, 1);

    events.Clear();
    events.keys.push_back({WindowKey::Escape, false});
    WindowLoop::FeedInput(events, engine, 960, 540);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(recorder->touchFrames, 2) << "the button is still held down";
    EXPECT_EQ(recorder->spaceFrames, 2);
    EXPECT_EQ(recorder->escapeFrames, 1) << "one press, one frame";

    events.Clear();
    events.mouse.push_back({MouseAction::Up, 480.0f, 270.0f});
    events.keys.push_back({WindowKey::Space, false});
    WindowLoop::FeedInput(events, engine, 960, 540);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(recorder->touchFrames, 2);
    EXPECT_EQ(recorder->spaceFrames, 2);
    EXPECT_EQ(plays, 1);
}

TEST_F(DriverTest, ClicksOutsideAButtonOrTypedTextGoWhereThePlayerMeantThem) {
    int plays = 0;
    TextInput* name = nullptr;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        MakeButton(scene, canvas, "Play", "OnPlay", {0, 0}, [&] { ++plays; });
        GameObject* field = scene.CreateObject("Name", canvas);
        field->AddComponent<RectTransform>()->Centered({0, 300}, {400, 80});
        name = field->AddComponent<TextInput>();
    });
    engine.SetScreenSize(1920, 1080);
    WindowEvents events;
    events.mouse.push_back({MouseAction::Down, 100.0f, 100.0f});  // empty corner
    events.mouse.push_back({MouseAction::Down, 960.0f, 240.0f});  // the field, 300 above the centre
    events.typedText = "Ас";
    WindowLoop::FeedInput(events, engine, 1920, 1080);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(plays, 0);
    EXPECT_EQ(name->text(), "Ас");
}

TEST(WindowLoopPacing, PeriodFollowsTheTargetFrameRateAnd999IsUnpaced) {
    const std::vector<std::pair<int, double>> cases = {
        {30, 1.0 / 30}, {60, 1.0 / 60}, {90, 1.0 / 90}, {120, 1.0 / 120}, {999, 0.0}, {0, 0.0}, {-5, 0.0}};
    for (const auto& [rate, period] : cases) EXPECT_DOUBLE_EQ(WindowLoop::FramePeriod(rate), period) << rate;
}

}  // namespace
}  // namespace propwash::platform::testing
