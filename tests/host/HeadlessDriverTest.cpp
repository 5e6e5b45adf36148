/*
 * Feeds short command scripts to the headless driver over small scenes and checks what comes back:
 * the run's result, the frames it took, JSON lines in out and messages in err. Each test calls
 * Build before Run, because Build opens the scene and makes the driver. A run gives 0 when the
 * script went through or the game quit, and 2 at the first line that fails, with the rest skipped.
 * Frames, clock and both output strings carry on from one Run to the next within a test, so later
 * numbers include earlier runs.
 */
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Time.h"
#include "game/save/PlayerPrefsSafe.h"
#include "game/save/SavedKeys.h"
#include "host/SceneDump.h"
#include "tests/host/DriverTestScene.h"
#include "ui/ScrollList.h"

namespace propwash::platform::testing {
namespace {

using nlohmann::json;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(DriverTest, ClickPressesTheButtonInTheFrameItRuns) {
    int plays = 0;
    InputRecorder* recorder = nullptr;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        MakeButton(scene, canvas, "Play", "OnPlay", {0, 0}, [&] { ++plays; });
        recorder = canvas->AddComponent<InputRecorder>();
    });
    // The click takes one frame of its own, and the press arrives within it: no frames command is
    // needed to see the handler called.
    EXPECT_EQ(Run("click OnPlay\n"), 0) << err.str();
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(driver->framesRun(), 1);
    EXPECT_EQ(recorder->frames, 1);
}

TEST_F(DriverTest, AClickOnAButtonUnderAPanelFailsTheRunAndPressesNothing) {
    int plays = 0;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        MakeButton(scene, canvas, "Play", "OnPlay", {0, 0}, [&] { ++plays; });
        MakePanel(scene, canvas, "Loading");
    });
    // Only the two frames before the click are run: a refused click takes no frame, and the five
    // after it are never reached.
    EXPECT_EQ(Run("frames 2\nclick OnPlay\nframes 5\n"), 2);
    EXPECT_EQ(plays, 0);
    EXPECT_EQ(driver->framesRun(), 2) << "the run stops at the failing line";
    EXPECT_NE(err.str().find("script line 2 (click OnPlay)"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("1 of them blocked"), std::string::npos) << err.str();
    EXPECT_TRUE(out.str().empty());
}

TEST_F(DriverTest, ClickNPicksAmongTheVisibleUnblockedButtonsInHierarchyOrder) {
    std::vector<std::string> pressed;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        GameObject* list = scene.CreateObject("List", canvas);
        MakeButton(scene, list, "Row", "Pick", {-600, 300}, [&] { pressed.push_back("row0"); });
        MakeButton(scene, list, "Row", "Pick", {-300, 300}, [&] { pressed.push_back("row1"); })->gameObject().SetActive(false);
        MakeButton(scene, list, "Row", "Pick", {0, 300}, [&] { pressed.push_back("row2"); });
        MakeButton(scene, list, "Row", "Pick", {300, 300}, [&] { pressed.push_back("row3"); });
        MakeButton(scene, list, "Other", "Elsewhere", {600, 300}, [&] { pressed.push_back("other"); });
    });
    // N counts from 0 over the buttons bound to that handler, leaving out the hidden row1: 0 is
    // row0, 1 is row2 and 2 is row3. Without N the first is taken. The Elsewhere button has a
    // count of its own.
    EXPECT_EQ(Run("click Pick 1\nclick Pick\nclick Pick 2\nclick Elsewhere 0\n"), 0) << err.str();
    EXPECT_EQ(pressed, (std::vector<std::string>{"row2", "row0", "row3", "other"}));
    EXPECT_EQ(Run("click Pick 3\n"), 2);
    EXPECT_NE(err.str().find("among the 3 visible, unblocked buttons"), std::string::npos) << err.str();
}

TEST_F(DriverTest, ClickPathPressesThatButtonAndRefusesACoveredOne) {
    int first = 0;
    int second = 0;
    GameObject* cover = nullptr;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        MakeButton(scene, canvas, "Row", "Pick", {-400, 0}, [&] { ++first; });
        MakeButton(scene, canvas, "Row", "Pick", {400, 0}, [&] { ++second; });
        cover = MakePanel(scene, canvas, "Panel");
        // The panel starts hidden so that the first script can click; turning it on later covers
        // both rows.
        cover->SetActive(false);
    });
    EXPECT_EQ(Run("click-path Canvas/Row[1]\n"), 0) << err.str();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    cover->SetActive(true);
    EXPECT_EQ(Run("click-path Canvas/Row[0]\n"), 2);
    EXPECT_EQ(first, 0);
    EXPECT_NE(err.str().find("covered"), std::string::npos) << err.str();
}

TEST_F(DriverTest, KeyEscapeIsTheBackKeyForExactlyOneFrame) {
    InputRecorder* recorder = nullptr;
    Build([&](Scene& scene) { recorder = scene.CreateObject("Probe")->AddComponent<InputRecorder>(); });
    // The key command runs a frame itself, so 1 and 3 make 4, and Escape is already up in the
    // three that follow.
    EXPECT_EQ(Run("key escape\nframes 3\n"), 0) << err.str();
    EXPECT_EQ(driver->framesRun(), 4);
    EXPECT_EQ(recorder->escapeFrames, 1);
}

TEST_F(DriverTest, HoldAndTouchLastUntilReleased) {
    InputRecorder* recorder = nullptr;
    Build([&](Scene& scene) { recorder = scene.CreateObject("Probe")->AddComponent<InputRecorder>(); });
    // Hold, release and touch change the input but run no frame: 3 + 2 + 4 + 1 makes 10. Space is
    // down for the 3 before its release and the touch for the 4 before touch up.
    EXPECT_EQ(Run("hold space\nframes 3\nrelease space\nframes 2\ntouch down\nframes 4\ntouch up\nframes 1\n"), 0)
        << err.str();
    EXPECT_EQ(recorder->frames, 10);
    EXPECT_EQ(recorder->spaceFrames, 3);
    EXPECT_EQ(recorder->touchFrames, 4);
}

TEST_F(DriverTest, WaitRunsUnscaledTimeSoAPausedGameStillEndsIt) {
    Build([](Scene& scene) { scene.CreateObject("Probe")->AddComponent<InputRecorder>(); });
    Time::SetTimeScale(0.0f);
    // At 60 frames a second 1 s is 60 frames and 0.5 s is 30; wait 0 adds none. A wait counted in
    // game time would never end, as the scale is 0.
    EXPECT_EQ(Run("wait 1\nwait 0.5\nwait 0\n"), 0) << err.str();
    EXPECT_EQ(driver->framesRun(), 90);
    EXPECT_DOUBLE_EQ(Time::time(), 0.0) << "no game time passed";
    EXPECT_NEAR(Time::unscaledTime(), 1.5, 1e-9);
}

TEST_F(DriverTest, TheDeviceClockFollowsFramesAndMovesByClockCommandsWithoutFrames) {
    Build([](Scene&) {});
    EXPECT_EQ(Run("wait 2\n"), 0);
    EXPECT_EQ(Clock::Now().ToText(), "01.03.2024 12:00:02");
    // From 12:00:02, an hour forward and 1.5 s back is 13:00:00.5. The text shows whole seconds,
    // so the half is checked by itself.
    EXPECT_EQ(Run("clock +3600\nclock -1.5\n"), 0) << err.str();
    EXPECT_EQ(driver->framesRun(), 120) << "clock runs no frame";
    EXPECT_EQ(Clock::Now().ToText(), "01.03.2024 13:00:00");
    EXPECT_EQ(Clock::Now().Millisecond(), 500);
    EXPECT_EQ(Run("clock \"31.12.2024 23:59:59\"\nwait 1\n"), 0) << err.str();
    EXPECT_EQ(Clock::Now().ToText(), "01.01.2025 00:00:00");
}

TEST_F(DriverTest, TenthOfASecondFramesAddUpToExactlyOneSecondOnTheClock) {
    Build([](Scene&) {});
    // This replaces the 60 frames a second driver that Build made. Ten additions of 0.1 in double
    // give 0.9999999999999999, so a wait that compared the bare sum with 1 would run an eleventh
    // frame, and a clock that cut it to milliseconds would show 999.
    driver = std::make_unique<HeadlessDriver>(engine, 0.1, out, err);
    EXPECT_EQ(Run("wait 1\n"), 0);
    EXPECT_EQ(driver->framesRun(), 10);
    EXPECT_EQ(Clock::Now().ToText(), "01.03.2024 12:00:01") << "ten deltas of 0.1 s sum to just under 1 s";
    EXPECT_EQ(Clock::Now().Millisecond(), 0);
}

TEST_F(DriverTest, ADriverFixesAClockThatFollowedTheSystem) {
    // Undoes the fixed time set by the fixture, so the clock has to be fixed again while Build
    // makes the driver. From then on frames alone move it here, however long the test really
    // takes.
    Clock::UseSystemTime();
    Build([](Scene&) {});
    EXPECT_TRUE(Clock::IsSet());
    DateTime before = Clock::Now();
    EXPECT_EQ(Run("wait 10\n"), 0);
    EXPECT_NEAR(Clock::Now().SecondsSince(before), 10.0, 1e-3);
}

// Hit boxes are the part of a button a click can reach: a row half scrolled out of its list's view
// gives only its shown half; sizes scale by the unit the caller asks for (the page: CSS pixels).
TEST_F(DriverTest, DumpGivesEachButtonsHitBoxAndEachLabelsFontSizeInTheAskedUnit) {
    Build([](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        MakeButton(scene, canvas, "Play", "OnPlay", {0, -300}, [] {});  // x 860..1060, y 790..890
        Label* caption = scene.CreateObject("Caption", canvas)->AddComponent<Label>();
        caption->fontSize = 36.0f;
        GameObject* view = scene.CreateObject("List", canvas);
        view->AddComponent<RectTransform>()->Centered({0, 0}, {600, 200});  // y 440..640
        auto* list = view->AddComponent<ScrollList>();
        list->padding = 0.0f;
        for (int i = 0; i < 3; ++i) {
            GameObject* row = scene.CreateObject("Row", view);
            auto* rect = row->AddComponent<RectTransform>();
            rect->anchorMin = {0, 0.5f};
            rect->anchorMax = {1, 0.5f};
            rect->sizeDelta = {0, 150};
            row->AddComponent<Image>();
            row->AddComponent<Button>()->SetHandler("OnRow", [] {});
        }
    });
    const Scene& scene = engine.scene();
    // Row 0 fills y 440 to 590. Row 1 starts at 600 and would end at 750, but the view ends at
    // 640, leaving 40. Row 2 lies wholly below. Both units are exact in binary, so the products
    // can be compared for equality.
    for (float unit : {1.0f, 0.5f}) {
        SCOPED_TRACE(unit);
        const json dump = json::parse(SceneDump::Json(scene, 0.0, unit));
        EXPECT_EQ(dump["labels"][0]["fontSize"], 36.0f * unit);
        const auto& buttons = dump["buttons"];
        ASSERT_EQ(buttons.size(), 4u);
        EXPECT_EQ(buttons[0]["box"], (json{860 * unit, 790 * unit, 200 * unit, 100 * unit}));
        EXPECT_EQ(buttons[1]["box"], (json{660 * unit, 440 * unit, 600 * unit, 150 * unit}));
        EXPECT_EQ(buttons[2]["box"], (json{660 * unit, 600 * unit, 600 * unit, 40 * unit})) << "cut at the view";
        EXPECT_EQ(buttons[3]["box"][2], 0.0f) << "scrolled out: nothing to click";
    }
}

TEST_F(DriverTest, DumpListsWhatIsActiveWithPathsColoursAndHiddenPasswords) {
    Build([](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        GameObject* list = scene.CreateObject("List", canvas);
        for (int i = 0; i < 3; ++i) {
            GameObject* row = scene.CreateObject("Row", list);
            Label* label = scene.CreateObject("Label", row)->AddComponent<Label>();
            label->text = "<color=#FF0000>Ряд</color> " + std::to_string(i);
            label->color = Color{0.8f, 0.2f, 0.8f, 1.0f};
        }
        GameObject* hidden = scene.CreateObject("Hidden", canvas);
        hidden->AddComponent<Label>()->text = "not shown";
        hidden->SetActive(false);
        scene.CreateObject("Off", canvas)->AddComponent<Label>()->SetEnabled(false);
        GameObject* email = scene.CreateObject("Email", canvas);
        email->AddComponent<TextInput>()->SetText("pilot@example.com");
        GameObject* password = scene.CreateObject("Password", canvas);
        TextInput* secret = password->AddComponent<TextInput>();
        secret->password = true;
        secret->SetText("hunter2й");
        GameObject* volume = scene.CreateObject("Volume", canvas);
        volume->AddComponent<Slider>()->SetValue(0.1f);
        Button* play = MakeButton(scene, canvas, "Play", "OnPlay", {0, -300}, [] {});
        play->GetComponent<Image>()->color = Color{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
        MakeButton(scene, canvas, "Shop", "OnShop", {0, 300}, [] {})->interactable = false;
        // The two panels are opposites: Dim is visible but lets clicks through, Blocker is fully
        // clear but takes them. Play is therefore blocked by Blocker alone.
        MakePanel(scene, canvas, "Dim")->GetComponent<Image>()->raycastTarget = false;
        MakePanel(scene, canvas, "Blocker")->GetComponent<Image>()->color = Color::Clear();
    });
    EXPECT_EQ(Run("frames 3\ndump\n"), 0) << err.str();
    const std::string text = out.str();
    ASSERT_EQ(Lines(text).size(), 1u);
    // Three frames of 1/60 s make 0.05. The raw text is searched because parsing would lose the
    // order of the keys and the way the numbers are written.
    EXPECT_EQ(text.rfind("{\"scene\":0,\"time\":0.05,\"labels\":[", 0), 0u) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << "a password never leaves the field";
    EXPECT_NE(text.find("\"color\":[0.8,0.2,0.8,1.0]"), std::string::npos) << "shortest floats: " << text;
    // These are 235/255 and 4/255 in the fewest digits that give the same float back.
    EXPECT_NE(text.find("[1.0,0.92156863,0.015686275,1.0]"), std::string::npos) << text;

    json dump = json::parse(text);
    std::vector<std::string> keys;
    for (const auto& item : dump.items()) keys.push_back(item.key());
    // Seven keys in all and each of the seven names present means there is nothing else in the
    // dump.
    EXPECT_EQ(keys.size(), 7u);
    for (const char* key : {"scene", "time", "labels", "images", "buttons", "sliders", "inputs"}) {
        EXPECT_TRUE(dump.contains(key)) << key;
    }
    // Five labels were made: three in the rows, one on an inactive object and one disabled.
    ASSERT_EQ(dump["labels"].size(), 3u) << "hidden and disabled labels are left out";
    EXPECT_EQ(dump["labels"][1]["path"], "Canvas/List/Row[1]/Label");
    EXPECT_EQ(dump["labels"][2]["text"], "<color=#FF0000>Ряд</color> 2") << "rich-text tags are kept";
    ASSERT_EQ(dump["inputs"].size(), 2u);
    EXPECT_EQ(dump["inputs"][0], (json{{"path", "Canvas/Email"}, {"text", "pilot@example.com"}}));
    // The text is 8 characters but 9 bytes, as its last letter takes two, so counting bytes would
    // give a ninth dot.
    EXPECT_EQ(dump["inputs"][1]["text"], "••••••••") << "one dot per character, Cyrillic included";
    ASSERT_EQ(dump["sliders"].size(), 1u);
    EXPECT_EQ(dump["sliders"][0]["path"], "Canvas/Volume");
    EXPECT_NE(text.find("\"value\":0.1}"), std::string::npos) << text;
    ASSERT_EQ(dump["buttons"].size(), 2u);
    EXPECT_EQ(dump["buttons"][0]["path"], "Canvas/Play");
    EXPECT_EQ(dump["buttons"][0]["handler"], "OnPlay");
    EXPECT_EQ(dump["buttons"][0]["blocked"], true) << "the clear blocker still takes clicks";
    EXPECT_EQ(dump["buttons"][1]["interactable"], false);
    ASSERT_EQ(dump["images"].size(), 4u);
    EXPECT_EQ(dump["images"][0]["path"], "Canvas/Play");
    EXPECT_TRUE(dump["images"][0]["sprite"].is_null()) << "a plain filled rectangle has no sprite";
    EXPECT_EQ(dump["images"][3]["path"], "Canvas/Blocker");
}

TEST_F(DriverTest, DumpNamesSpritesAndUnblockedButtons) {
    Build([](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        Button* play = MakeButton(scene, canvas, "Play", "OnPlay", {0, 0}, [] {});
        auto sprite = std::make_shared<Sprite>();
        sprite->name = "button-green";
        play->GetComponent<Image>()->sprite = sprite;
    });
    EXPECT_EQ(Run("dump\n"), 0);
    json dump = json::parse(out.str());
    // Dump runs no frame of its own, so the time is still 0.
    EXPECT_EQ(dump["time"], 0);
    EXPECT_EQ(dump["images"][0]["sprite"], "button-green");
    EXPECT_EQ(dump["buttons"][0]["blocked"], false);
}

TEST_F(DriverTest, TypeAndSliderSetTheirWidgetsAndRunAFrame) {
    TextInput* name = nullptr;
    Slider* volume = nullptr;
    // This is outside the slider's 0 to 1, so a handler that was never called can't pass for a
    // value.
    float heard = -1.0f;
    Build([&](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        name = scene.CreateObject("Name", canvas)->AddComponent<TextInput>();
        volume = scene.CreateObject("Volume", canvas)->AddComponent<Slider>();
        volume->onValueChanged = [&](float value) { heard = value; };
    });
    EXPECT_EQ(Run("type Canvas/Name Иван  Петров\n"), 0) << err.str();
    EXPECT_EQ(name->text(), "Иван  Петров") << "the rest of the line, inner blanks kept";
    // Quotes keep the blanks at both ends, and a backslash before a quote puts the quote itself
    // into the text.
    EXPECT_EQ(Run("type Canvas/Name \"  spaced \\\"pilot\\\" \"\n"), 0) << err.str();
    EXPECT_EQ(name->text(), "  spaced \"pilot\" ");
    // Empty text has to be written as a pair of quotes, since type without a text is an error.
    EXPECT_EQ(Run("type Canvas/Name \"\"\nslider Canvas/Volume 0.25\n"), 0) << err.str();
    EXPECT_EQ(name->text(), "");
    EXPECT_FLOAT_EQ(volume->value(), 0.25f);
    EXPECT_FLOAT_EQ(heard, 0.25f);
    EXPECT_EQ(driver->framesRun(), 4);
}

TEST_F(DriverTest, PrefsPrintsTheStoredValueAsOneJsonLine) {
    Build([](Scene&) {});
    PlayerPrefs::SetString("nickname", "Ас");
    // The nickname goes in plainly and the coupons through the protected store; the command prints
    // the real value of both.
    PlayerPrefsSafe::SetInt(keys::TrialCoupons, 1250);
    EXPECT_EQ(Run("prefs nickname string\nprefs trialCoupons int\nprefs absent float\n"), 0) << err.str();
    std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 3u);
    json nickname = json::parse(lines[0]);
    EXPECT_EQ(nickname["key"], "nickname");
    EXPECT_EQ(nickname["present"], true);
    EXPECT_EQ(nickname["value"], "Ас");
    EXPECT_EQ(json::parse(lines[1])["value"], 1250);
    EXPECT_EQ(json::parse(lines[2])["present"], false);
}

TEST_F(DriverTest, ScreenshotSavesAPngOfTheCurrentFrame) {
    Build([](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        MakeButton(scene, canvas, "Play", "OnPlay", {0, 0}, [] {})->GetComponent<Image>()->color = Color{1, 0, 0, 1};
    });
    TemporaryDirectory directory;
    const std::filesystem::path file = directory.Path() / "menu.png";
    EXPECT_EQ(Run("frames 1\nscreenshot " + file.string() + "\n"), 0) << err.str();
    std::ifstream png(file, std::ios::binary);
    char magic[8] = {};
    png.read(magic, 8);
    // A PNG file begins with a byte above ASCII and then the letters PNG, hence the offset of 1.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_EQ(Run("screenshot " + (directory.Path() / "missing" / "x.png").string() + "\n"), 2);
    EXPECT_NE(err.str().find("could not save"), std::string::npos) << err.str();
}

TEST_F(DriverTest, TheAutopilotHoldsTheClimbInputByThePilotsDecision) {
    InputRecorder* recorder = nullptr;
    Build([&](Scene& scene) { recorder = scene.CreateObject("Probe")->AddComponent<InputRecorder>(); });
    // The fixture clears the pilot, so there is nothing to switch on and the autopilot has to stay
    // off.
    EXPECT_EQ(Run("autopilot on\n"), 2) << "no pilot registered";
    EXPECT_NE(err.str().find("no autopilot"), std::string::npos) << err.str();
    EXPECT_FALSE(Autopilot::Enabled());

    int decisions = 0;
    Autopilot::SetPilot([&](Scene& scene) {
        EXPECT_EQ(&scene, &engine.scene());
        return ++decisions % 2 == 1;  // climb every other frame
    });
    // The pilot is asked once a frame and its answer replaces the held space: decisions 1, 3 and 5
    // climb, 3 frames of 6. If the hold still counted, all 8 frames would show space.
    EXPECT_EQ(Run("hold space\nautopilot on\nframes 6\nautopilot off\nframes 2\n"), 0) << err.str();
    EXPECT_EQ(decisions, 6);
    EXPECT_EQ(recorder->spaceFrames, 3 + 2) << "after off the script's own hold is back";
}

TEST_F(DriverTest, ABadLineStopsTheRunNamingTheLine) {
    Build([](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        scene.CreateObject("Volume", canvas)->AddComponent<Slider>();
        scene.CreateObject("Name", canvas)->AddComponent<TextInput>()->interactable = false;
        MakeButton(scene, canvas, "Play", "OnPlay", {0, 0}, [] {});
    });
    // Each line is paired with a part of its message. Command names are case-sensitive, and nan is
    // refused although number parsers commonly accept it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"jump 3", "unknown command \"jump\""},
        {"Wait 1", "unknown command"},
        {"wait", "wait SECONDS"},
        {"wait -1", "wait needs seconds"},
        {"wait soon", "wait needs seconds"},
        {"wait nan", "wait needs seconds"},
        {"wait 1 2", "wait SECONDS"},
        {"frames 1.5", "frames needs"},
        {"frames -2", "frames needs"},
        {"clock 5", "clock needs"},
        {"clock +", "clock needs"},
        {"clock \"32.01.2024 00:00:00\"", "clock needs"},
        {"hold shift", "hold space"},
        {"touch sideways", "touch down"},
        {"key enter", "key escape"},
        {"click", "click HANDLER"},
        {"click OnPlay -1", "click needs N"},
        {"click OnMissing", "no visible, unblocked button is bound to \"OnMissing\" (0 visible"},
        {"click-path Canvas/Nothing", "no object at \"Canvas/Nothing\""},
        {"click-path Canvas/Volume", "has no button"},
        {"type Canvas/Name", "type PATH TEXT"},
        {"type Canvas/Name x", "not interactable"},
        {"type Canvas/Name \"a\" b", "one quoted text"},
        {"slider Canvas/Volume 1.5", "from 0 to 1"},
        {"slider Canvas/Play 0.5", "has no slider"},
        {"dump now", "expected \"dump\""},
        {"prefs money", "prefs KEY TYPE"},
        {"prefs money double", "int, float, string, bool or plainfloat"},
        {"screenshot shot.jpg", "ending in .png"},
        {"autopilot maybe", "autopilot on|off"},
        {"type Canvas/Name \"open", "no closing"},
    };
    for (const auto& [line, message] : cases) {
        // err is emptied so that a message from an earlier case can't satisfy this one, while out
        // keeps collecting for the count at the end.
        err.str("");
        // Comments and blank lines are skipped but still counted, which makes the tested line the
        // fourth. The dump before it is indented to show that leading blanks don't matter, and
        // each case leaves exactly one dump in out.
        EXPECT_EQ(Run("# a comment\n\n  dump\n" + line + "\ndump\n"), 2) << line;
        EXPECT_NE(err.str().find("script line 4 (" + line + "): "), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(message), std::string::npos) << line << " -> " << err.str();
    }
    for (const std::string& line : Lines(out.str())) EXPECT_TRUE(json::accept(line)) << line;
    EXPECT_EQ(Lines(out.str()).size(), cases.size()) << "the dump after a failing line never runs";
}

TEST_F(DriverTest, AByteOrderMarkBeforeTheFirstLineIsNotACommand) {
    Build([](Scene& scene) { MakeCanvas(scene); });
    // The literal is split because a hex escape takes in every hex digit that follows: the f of
    // frames would become part of the last byte. Before the # further down no split is needed.
    EXPECT_EQ(Run("\xEF\xBB\xBF" "frames 2\ndump\n"), 0) << err.str();
    EXPECT_EQ(Lines(out.str()).size(), 1u);
    err.str("");
    EXPECT_EQ(Run("\xEF\xBB\xBF# a comment first\ndump\n"), 0) << err.str();
    EXPECT_EQ(Run("frames 1\n\xEF\xBB\xBF" "frames 1\n"), 2) << "only the file's start may carry the mark";
}

TEST_F(DriverTest, AnErrorQuotesAtMostTwoHundredCharactersOfALongLine) {
    Build([](Scene& scene) { MakeCanvas(scene); });
    std::string word;
    for (int i = 0; i < 10000; ++i) word += "ж";  // two bytes each: the cut must not split one
    // The three letters of fly put every two-byte letter at an odd offset, so a cut at an even
    // byte count would land inside one.
    EXPECT_EQ(Run("fly" + word + "\n"), 2);
    const std::string message = err.str();
    EXPECT_LT(message.size(), 600u) << "the line and the error each quote a short part";
    EXPECT_NE(message.find("script line 1 (fly"), std::string::npos) << message;
    EXPECT_NE(message.find("…"), std::string::npos);
    // dump throws on text that is not valid UTF-8, so a letter cut in half would show here.
    EXPECT_NO_THROW(json(message).dump()) << "valid UTF-8 throughout";
}

TEST_F(DriverTest, TheRunEndsWhenTheGameQuits) {
    Build([](Scene& scene) {
        GameObject* canvas = MakeCanvas(scene);
        MakeButton(scene, canvas, "Quit", "OnQuit", {0, 0}, [] { Application::Quit(); });
    });
    // Two frames and the click make 3. The lines after the quit are not run, so even the unknown
    // jump causes no error.
    EXPECT_EQ(Run("frames 2\nclick OnQuit\nframes 100\njump\n"), 0) << err.str();
    EXPECT_EQ(driver->framesRun(), 3);
}

}  // namespace
}  // namespace propwash::platform::testing
