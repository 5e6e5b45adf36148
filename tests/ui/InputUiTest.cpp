/*
 * Drives widgets as a player would and checks what comes of it. Clicks, typed text, keys and wheel
 * turns are queued first and take effect when a frame runs, so the tests queue, run a frame and
 * then look at press counters or component state. Layout and blocking are instead read straight
 * from the scene as it stands, with no frame in between. Offsets given to the helpers are measured
 * from the canvas centre with y up, while the rects compared have their origin at the top left
 * with y down.
 */
#include "engine/Input.h"
#include "engine/KeyCode.h"
#include "tests/engine/EngineTestSupport.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/RectTransform.h"
#include "ui/ScrollList.h"
#include "ui/Slider.h"
#include "ui/TextInput.h"
#include "ui/UiLayout.h"
#include "ui/UiRaycaster.h"

namespace propwash::platform::testing {
namespace {

// Sets up a scene holding one canvas, in which a test builds its widgets. The numbers in the tests
// rest on a 1920×1080 reference canvas, whose centre is (960, 540).
class UiTest : public EngineTest {
protected:
    UiTest() {
        canvas = scene().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
    }

    // Without a parent the widget goes straight under the canvas. Order of creation matters to the
    // tests: of two widgets at the same place, the one made later lies on top and gets the click
    // first.
    GameObject* Widget(const char* name, Vector2 position, Vector2 size, GameObject* parent = nullptr) {
        GameObject* object = scene().CreateObject(name, parent ? parent : canvas);
        object->AddComponent<RectTransform>()->Centered(position, size);
        return object;
    }
    // The handler keeps a reference to `presses`, so the counter must outlive any frame or press
    // that can run it. The box is 300×100, so clicks up to 150 across and 50 up or down from
    // `position` land on it.
    Button* MakeButton(const char* name, Vector2 position, int& presses, GameObject* parent = nullptr) {
        GameObject* object = Widget(name, position, {300, 100}, parent);
        object->AddComponent<Image>();
        auto* button = object->AddComponent<Button>();
        button->SetHandler(std::string("On") + name, [&presses] { ++presses; });
        return button;
    }
    // The reference point at the centre of the canvas plus an offset (y up, like anchoredPosition).
    static Vector2 At(Vector2 offset) { return {960.0f + offset.x, 540.0f - offset.y}; }
    // A tap: the pointer goes down and is let go at the point within one frame.
    void ClickAt(Vector2 offset) {
        // Both events are queued before the frame, so it sees the press and the release together.
        // An offset of (100, 20) becomes the point (1060, 520), as y turns over.
        Input::QueueClick(At(offset));
        engine.input().QueueRelease(At(offset));
        engine.Frame(kFrame60);
    }

    GameObject* canvas;
};

// The caption is a child with the same box as the button, so it lies over the whole of it. The
// click at (100, 20) is inside the 150×50 half size, and the one at 400 is well outside.
TEST_F(UiTest, AClickGoesToTheButtonUnderItAndALabelOnTheButtonDoesNotBlockIt) {
    int presses = 0;
    Button* play = MakeButton("Play", {0, 0}, presses);
    Widget("Caption", {0, 0}, {300, 100}, &play->gameObject())->AddComponent<Label>()->text = "Играть";
    ClickAt({100, 20});
    EXPECT_EQ(presses, 1);
    ClickAt({400, 0});  // beside it: nothing
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(play->IsBlocked());
}

// The panel covers the whole canvas and is made after Shop, so it is in front of it; Close is the
// panel's child and lies in front of the panel. Press() obeys the same blocking as a click: it
// returns false and does not run the handler.
TEST_F(UiTest, APanelAboveTheButtonsSwallowsClicksAndBlocksPresses) {
    int presses = 0;
    Button* shop = MakeButton("Shop", {0, 0}, presses);
    GameObject* loading = Widget("Loading", {0, 0}, {1920, 1080});
    loading->AddComponent<Image>()->color = Color{0, 0, 0, 0.5f};
    int panelPresses = 0;
    Button* close = MakeButton("Close", {0, -300}, panelPresses, loading);

    ClickAt({0, 0});
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(shop->IsBlocked());
    EXPECT_FALSE(shop->Press());
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(close->IsBlocked());
    EXPECT_TRUE(close->Press());
    EXPECT_EQ(panelPresses, 1);

    // No frame runs between hiding the panel and asking, so IsBlocked() must answer from the
    // present state of the scene, not from one kept since the last frame.
    loading->SetActive(false);
    EXPECT_FALSE(shop->IsBlocked());
    ClickAt({0, 0});
    EXPECT_EQ(presses, 1);

    // A panel that is no raycast target lets clicks through.
    loading->SetActive(true);
    // Close still hangs under the panel, but it spans 250 to 350 below the centre and so is not in
    // the way of this click.
    loading->GetComponent<Image>()->raycastTarget = false;
    ClickAt({0, 0});
    EXPECT_EQ(presses, 2);
}

// Front is made second at the same place, so it is hit first. Both counters stay at 0: being
// disabled stops its own handler without letting the click fall through to Back.
TEST_F(UiTest, ANonInteractableButtonSwallowsTheClickAndIsNotPressable) {
    int back = 0;
    int front = 0;
    MakeButton("Back", {0, 0}, back);
    Button* disabled = MakeButton("Front", {0, 0}, front);
    disabled->interactable = false;
    ClickAt({0, 0});
    EXPECT_EQ(front, 0);
    EXPECT_EQ(back, 0);
    EXPECT_FALSE(disabled->Press());
}

TEST_F(UiTest, QueuedPressesRunInTheButtonPhaseAndRespectBlocking) {
    int presses = 0;
    Button* play = MakeButton("Play", {0, 0}, presses);
    Input::QueuePress(*play);
    EXPECT_EQ(presses, 0);
    engine.Frame(kFrame60);
    EXPECT_EQ(presses, 1);
    // At 400×400 around the same centre this covers the 300×100 button completely, so the queued
    // press is dropped and the count stays at 1.
    Widget("Modal", {0, 0}, {400, 400})->AddComponent<Image>();
    Input::QueuePress(*play);
    engine.Frame(kFrame60);
    EXPECT_EQ(presses, 1);
}

TEST_F(UiTest, EscapeReadsHeldForExactlyOneFrameAndSpaceWhileDown) {
    // Records one string per frame, so the frames can be compared in order. Key names carry a
    // trailing space and "touch" does not, which the expected strings must match.
    struct KeyWatcher : Component {
        std::vector<std::string> seen;
        void Update() override {
            std::string frame;
            if (Input::GetKey(KeyCode::Escape)) frame += "esc ";
            if (Input::GetKeyDown(KeyCode::Escape)) frame += "escDown ";
            if (Input::GetKey(KeyCode::Space)) frame += "space ";
            if (Input::GetKeyDown(KeyCode::Space)) frame += "spaceDown ";
            if (Input::touchCount() > 0) frame += "touch";
            seen.push_back(frame);
        }
    };
    auto* watcher = scene().CreateObject("Watcher")->AddComponent<KeyWatcher>();
    engine.Frame(kFrame60);
    // Nothing lets go of Escape here: it has to read as up again by itself in the following frame.
    // Space stays down until SetKeyHeld is called with false.
    Input::PressBack();
    engine.Frame(kFrame60);
    engine.Frame(kFrame60);
    Input::SetKeyHeld(KeyCode::Space, true);
    Input::SetTouching(true);
    engine.Frame(kFrame60);
    engine.Frame(kFrame60);
    Input::SetKeyHeld(KeyCode::Space, false);
    Input::SetTouching(false);
    engine.Frame(kFrame60);
    // Six frames ran: idle, back pressed, idle again, Space and touch begun, both still held, both
    // let go. GetKeyDown shows up only in the first frame of a hold.
    const std::vector<std::string> expected = {"", "esc escDown ", "", "space spaceDown touch", "space touch", ""};
    EXPECT_EQ(watcher->seen, expected);
}

TEST_F(UiTest, RectTransformsLayOutLikeTheCommonEngines) {
    struct LayoutCase {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect expected;  // top-left origin, y down, in a 1920×1080 canvas
    };
    // The anchors pick a point or span of the parent, the position moves the pivot from there with
    // y up, and sizeDelta is added to the span. For "moved up and right" the pivot lands at (1060,
    // 490), and taking off half of 200×100 gives (960, 440). For the stretched case the span
    // 1920×1080 less 40 each way leaves 1880×1040.
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {860, 490, 200, 100}},
        {"moved up and right", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {200, 100}, {960, 440, 200, 100}},
        {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {20, -20}, {200, 100}, {20, 20, 200, 100}},
        {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 100}, {1700, 960, 200, 100}},
        {"stretched with an inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20, 1880, 1040}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120}, {0, 0, 1920, 120}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This transform belongs to no object, so the parent rect is handed to ComputeRect
        // directly.
        RectTransform rect;
        rect.anchorMin = c.anchorMin;
        rect.anchorMax = c.anchorMax;
        rect.pivot = c.pivot;
        rect.anchoredPosition = c.position;
        rect.sizeDelta = c.sizeDelta;
        Rect actual = rect.ComputeRect({0, 0, 1920, 1080});
        EXPECT_NEAR(actual.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(actual.width, c.expected.width, 1e-3f);
        EXPECT_NEAR(actual.height, c.expected.height, 1e-3f);
    }
}

// The reference height stays 1080 and the width follows the aspect: 1080 × 4 / 3 = 1440. The
// corner widget, 100 wide and held to the right edge, therefore starts at 1340.
TEST_F(UiTest, TheCanvasKeepsItsHeightOnAnyAspect) {
    engine.SetScreenSize(1440, 1080);  // 4:3: narrower canvas, same scale
    EXPECT_EQ(Canvas::ReferenceSize(), (Vector2{1440, 1080}));
    GameObject* corner = Widget("Corner", {0, 0}, {100, 100});
    corner->GetComponent<RectTransform>()->Place({1, 1}, {0, 0}, {100, 100});
    EXPECT_EQ(UiLayout::RectOf(*corner), (Rect{1340, 0, 100, 100}));
    engine.SetScreenSize(3840, 2160);  // same aspect, twice the pixels: same reference layout
    EXPECT_EQ(Canvas::ReferenceSize(), (Vector2{1920, 1080}));
    EXPECT_FLOAT_EQ(Canvas::ScaleFor(3840, 2160), 2.0f);
    EXPECT_EQ(Canvas::ScreenToReference({3840, 2160}, 3840, 2160), (Vector2{1920, 1080}));
}

TEST_F(UiTest, ASliderTakesItsValueFromTheClickAndReportsChanges) {
    GameObject* object = Widget("Volume", {0, 0}, {400, 40});
    auto* slider = object->AddComponent<Slider>();
    std::vector<float> reported;
    slider->onValueChanged = [&reported](float v) { reported.push_back(v); };
    // The thumb, 40 across, travels 360 of the 400: its centre is three quarters along at 90 right
    // of the middle, and the ends are reached a thumb's radius inside the box.
    ClickAt({90, 0});
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    ClickAt({-195, 0});
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    ClickAt({90, 0});
    // 4 is cut to the top of the range, 1, and reported as 1; that is why the next call changes
    // nothing.
    slider->SetValue(4.0f);
    slider->SetValue(1.0f);  // unchanged: no report
    slider->SetValueWithoutNotify(0.1f);
    EXPECT_EQ(reported, (std::vector<float>{0.75f, 0.0f, 0.75f, 1.0f}));
    EXPECT_FLOAT_EQ(slider->value(), 0.1f);
}

TEST_F(UiTest, ATextInputTakesTypedTextWhenFocusedAndHidesAPassword) {
    GameObject* object = Widget("Password", {0, 0}, {600, 80});
    auto* input = object->AddComponent<TextInput>();
    input->password = true;
    input->characterLimit = 8;
    // This text is dropped, not saved up for later: it does not appear once the field gains focus.
    Input::QueueText("ignored");  // not focused yet
    engine.Frame(kFrame60);
    EXPECT_EQ(input->text(), "");
    ClickAt({0, 0});
    EXPECT_TRUE(input->focused());
    // Nine characters against a limit of eight, so the last one is cut. The Cyrillic letters take
    // two bytes each in UTF-8, so a limit counted in bytes would stop after four of them.
    Input::QueueText("пароль123");
    engine.Frame(kFrame60);
    EXPECT_EQ(input->text(), "пароль12");  // 8 characters, not 8 bytes
    Input::SetKeyHeld(KeyCode::Backspace, true);
    engine.Frame(kFrame60);
    Input::SetKeyHeld(KeyCode::Backspace, false);
    EXPECT_EQ(input->text(), "пароль1");
    EXPECT_EQ(input->DisplayText(), "•••••••");
    ClickAt({900, 500});  // elsewhere: unfocused
    EXPECT_FALSE(input->focused());
}

TEST_F(UiTest, AScrollListStacksActiveRowsAndRowsOutOfViewAreNotClickable) {
    GameObject* list = Widget("List", {0, 0}, {600, 500});
    auto* scroll = list->AddComponent<ScrollList>();
    scroll->spacing = 10;
    scroll->padding = 0;
    std::vector<int> presses(6, 0);
    std::vector<Button*> rows;
    // The rows stretch to the list's width and set no vertical position of their own; the list
    // stacks them.
    for (int i = 0; i < 6; ++i) {
        GameObject* row = scene().CreateObject("Row", list);
        auto* rect = row->AddComponent<RectTransform>();
        rect->anchorMin = {0, 0.5f};
        rect->anchorMax = {1, 0.5f};
        rect->sizeDelta = {0, 150};
        row->AddComponent<Image>();
        rows.push_back(row->AddComponent<Button>());
        rows.back()->SetHandler("OnRow", [&presses, i] { ++presses[i]; });
    }
    rows[1]->gameObject().SetActive(false);  // hidden rows take no room
    EXPECT_FLOAT_EQ(scroll->ContentHeight(), 5 * 150 + 4 * 10);
    // With row 1 hidden, row 2 comes second: one row and one gap, 160, below the list's top at
    // 290.
    EXPECT_EQ(UiLayout::RectOf(rows[2]->gameObject()), (Rect{660, 290 + 160, 600, 150}));
    EXPECT_FALSE(rows[0]->IsBlocked());
    EXPECT_TRUE(rows[5]->IsBlocked());  // below the list's view
    // Row 4 shows its top 20 px: a click there reaches it, one just below the list does not.
    EXPECT_TRUE(rows[4]->IsBlocked());
    // The list's view ends 250 below the centre. Row 4 starts at content y 480, so this click, at
    // 490, hits the visible strip; the next, at 520, is still on the row but outside the view.
    ClickAt({0, -240});
    ClickAt({0, -270});
    EXPECT_EQ(presses[4], 1);

    // The content is 790 tall and the view 500, so the offset ends at 290. Row 5, at 640 to 790,
    // then fills the bottom of the view, and row 0 has gone off the top.
    scroll->ScrollBy(10000);  // kept within the content
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 790 - 500);
    EXPECT_FALSE(rows[5]->IsBlocked());
    EXPECT_TRUE(rows[0]->IsBlocked());
    EXPECT_TRUE(rows[5]->Press());
    EXPECT_EQ(presses[5], 1);

    Input::QueueScroll(At({0, 0}), -10000);
    engine.Frame(kFrame60);
    EXPECT_FLOAT_EQ(scroll->scrollOffset(), 0);
}

}  // namespace
}  // namespace propwash::platform::testing
