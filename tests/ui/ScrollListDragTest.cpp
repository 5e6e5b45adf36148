/*
 * Works a scroll list with a pointer and a wheel, frame by frame, and checks how far it scrolled,
 * how fast it still moves and which rows were pressed. Events are queued on the engine's input and
 * handled when the next frame runs, so how they are spread over frames decides whether a gesture
 * is a tap, a slow drag or a fling. Points are in reference pixels with y down: moving the pointer
 * up lowers its y and raises the scroll offset, and a positive velocity means the offset is
 * growing.
 */
#include <cmath>
#include <vector>

#include "engine/InputState.h"
#include "tests/engine/EngineTestSupport.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/ScrollList.h"

namespace propwash::platform::testing {
namespace {

// A list 600×500 at the canvas centre (reference rect x 660..1260, y 290..790) of ten rows 150 tall
// with 10 between them: 1590 of content, so it scrolls from 0 to 1090.
class ScrollListDragTest : public EngineTest {
protected:
    // Ten rows of 150 and nine gaps of 10 make the 1590; the view shows 500 of it.
    static constexpr float kMostOffset = 1590.0f - 500.0f;
    static constexpr Vector2 kListCentre{960.0f, 540.0f};

    ScrollListDragTest() {
        GameObject* canvas = scene().CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* view = scene().CreateObject("List", canvas);
        view->AddComponent<RectTransform>()->Centered({0, 0}, {600, 500});
        view->AddComponent<Image>();
        list = view->AddComponent<ScrollList>();
        list->spacing = 10;
        list->padding = 0;
        for (int i = 0; i < 10; ++i) {
            GameObject* row = scene().CreateObject("Row", view);
            auto* rect = row->AddComponent<RectTransform>();
            rect->anchorMin = {0, 0.5f};
            rect->anchorMax = {1, 0.5f};
            rect->sizeDelta = {0, 150};
            row->AddComponent<Image>();
            // Row indices are added in the order of the presses, so a test can tell which row was
            // tapped as well as whether one was.
            row->AddComponent<Button>()->SetHandler("OnRow", [this, i] { pressed.push_back(i); });
        }
        engine.Frame(kFrame60);
    }

    InputState& input() { return engine.input(); }
    void Frame() { engine.Frame(kFrame60); }
    // Down at `from`, one move a frame by `step` for `frames` frames, let go where it ended.
    void Drag(Vector2 from, Vector2 step, int frames) {
        // The press has a frame to itself, before any movement.
        input().QueueClick(from);
        Frame();
        Vector2 at = from;
        for (int i = 0; i < frames; ++i) {
            at += step;
            input().QueueDrag(at);
            // The release shares a frame with the last move, so the pointer is let go at speed and
            // the list can coast. With `frames` at 0 no release would be queued and the pointer
            // would stay down.
            if (i + 1 == frames) input().QueueRelease(at);
            Frame();
        }
    }

    ScrollList* list;
    std::vector<int> pressed;
};

TEST_F(ScrollListDragTest, ADragThatStartsOnARowScrollsWithThePointerAndPressesNothing) {
    input().QueueClick(kListCentre);
    Frame();
    EXPECT_TRUE(pressed.empty()) << "the row waits to see whether this is a tap";
    input().QueueDrag(kListCentre + Vector2{0, -100});
    Frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), 100.0f) << "the content follows the pointer up";
    // Both points are measured from where the pointer went down, so the offset falls back from 100
    // to 40. The 30 sideways has no effect on it.
    input().QueueDrag(kListCentre + Vector2{30, -40});
    input().QueueRelease(kListCentre + Vector2{30, -40});
    Frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), 40.0f);
    RunFrames(120);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(input().draggedControl(), nullptr) << "let go";
}

// A pointer that moves less than the slop before it is let go taps the row it went down on.
TEST_F(ScrollListDragTest, APointerLetGoWithinTheSlopIsATapOnTheRowItWentDownOn) {
    struct Case {
        float moved;
        bool tap;
    };
    // The two cases sit on either side of the limit: half a pixel under it is a tap, and exactly
    // the slop already counts as a drag.
    for (const Case& c : {Case{ScrollList::kTapSlop - 0.5f, true}, Case{ScrollList::kTapSlop, false}}) {
        SCOPED_TRACE(c.moved);
        list->SetScrollOffset(200.0f);
        pressed.clear();
        // At offset 200 the list's centre (540) is content y 450: row 2 (320..470).
        Drag(kListCentre, {0, c.moved}, 1);
        EXPECT_EQ(pressed, c.tap ? std::vector<int>{2} : std::vector<int>{});
        // A tap leaves the offset untouched, while a drag moves it by the full distance, slop
        // included. The pointer moves down here, so the offset gets smaller.
        EXPECT_FLOAT_EQ(list->scrollOffset(), c.tap ? 200.0f : 200.0f - c.moved);
        RunFrames(60);
    }
}

TEST_F(ScrollListDragTest, AFlungListCoastsSlowingEachFrameUntilItStops) {
    Drag(kListCentre, {0, -20}, 5);  // 1200 reference pixels a second, let go
    const float released = list->scrollOffset();
    ASSERT_FLOAT_EQ(released, 100.0f);
    // The speed is read back from the list, since only its rough size is known beforehand; the
    // loop below then predicts each frame from the one before.
    float speed = list->velocity();
    EXPECT_GT(speed, 1000.0f);
    // Speed decays exponentially with time, so over frames of equal length it is multiplied by the
    // same factor each time.
    const float slowing = std::exp(-static_cast<float>(kFrame60) / ScrollList::kCoastSeconds);
    float offset = released;
    int frames = 0;
    // The comparison with exactly zero works because the list sets its velocity to 0 when it
    // stops. The cap of 1000 frames keeps a list that never stops from hanging the test.
    while (list->velocity() != 0.0f && frames < 1000) {
        Frame();
        ++frames;
        // The frame moves the list by the speed it began with and slows it afterwards, so the old
        // speed is the one used here.
        EXPECT_NEAR(list->scrollOffset(), offset + speed * static_cast<float>(kFrame60), 1e-3f);
        offset = list->scrollOffset();
        const float next = speed * slowing;
        // It stops in the frame its speed falls below the stopping speed, not before.
        EXPECT_FLOAT_EQ(list->velocity(), next < ScrollList::kStopSpeed ? 0.0f : next);
        speed = list->velocity();
    }
    EXPECT_LT(frames, 1000);
    EXPECT_GT(offset, released + 200.0f) << "it coasted on";
    EXPECT_LT(offset, kMostOffset) << "and came to rest before the end";
    Frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), offset) << "at rest it stays";
}

TEST_F(ScrollListDragTest, ACoastStopsAtEitherEnd) {
    // The drag covers 120 of the 150 left, so the last 30 must come from coasting; the offset is
    // then held at the end.
    list->SetScrollOffset(kMostOffset - 150.0f);
    Drag(kListCentre, {0, -60}, 2);  // fast towards the end
    for (int i = 0; i < 30 && list->velocity() != 0.0f; ++i) Frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), kMostOffset);
    EXPECT_FLOAT_EQ(list->velocity(), 0.0f) << "stopped at the end, not pressing on";

    // The same towards the top: the drag takes the offset from 150 to 30, and the coast runs it
    // into 0.
    list->SetScrollOffset(150.0f);
    Drag(kListCentre, {0, 60}, 2);
    for (int i = 0; i < 30 && list->velocity() != 0.0f; ++i) Frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), 0.0f);
    EXPECT_FLOAT_EQ(list->velocity(), 0.0f);
}

TEST_F(ScrollListDragTest, APointerStillBeforeItIsLetGoLeavesTheListAtRest) {
    Drag(kListCentre, {0, -30}, 3);
    ASSERT_GT(std::abs(list->velocity()), 0.0f);
    input().QueueClick(kListCentre);
    Frame();
    EXPECT_FLOAT_EQ(list->velocity(), 0.0f) << "a touch catches the coasting content";
    input().QueueRelease(kListCentre);
    Frame();
    EXPECT_TRUE(pressed.empty()) << "and the touch that caught it is no tap";
    for (int i = 0; i < 10; ++i) {
        input().QueueDrag(kListCentre);
        Frame();
    }

    // Read back because the list has coasted by an amount this test does not work out; only the 80
    // that follows matters.
    const float before = list->scrollOffset();
    input().QueueClick(kListCentre);
    Frame();
    input().QueueDrag(kListCentre + Vector2{0, -80});
    Frame();
    // These frames bring no movement, so the speed of the 80 pixel move has died away by the time
    // of the release. Without them the release would fling the list.
    RunFrames(20);  // held still
    input().QueueRelease(kListCentre + Vector2{0, -80});
    Frame();
    RunFrames(5);
    EXPECT_FLOAT_EQ(list->scrollOffset(), before + 80.0f);
    EXPECT_FLOAT_EQ(list->velocity(), 0.0f);
}

TEST_F(ScrollListDragTest, TheWheelScrollsTheListUnderThePointerAndStopsACoast) {
    // Two notches scroll 240, so one is worth 120 reference pixels.
    input().QueueScroll(kListCentre, 2 * ScrollList::kWheelNotch);
    Frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), 240.0f);
    input().QueueScroll({100, 100}, ScrollList::kWheelNotch);  // beside the list: nothing
    Frame();
    EXPECT_FLOAT_EQ(list->scrollOffset(), 240.0f);
    Drag(kListCentre, {0, -40}, 2);
    ASSERT_GT(list->velocity(), 0.0f);
    // Turned against the coast, which must end at once and not merely slow down.
    input().QueueScroll(kListCentre, -ScrollList::kWheelNotch);
    Frame();
    EXPECT_FLOAT_EQ(list->velocity(), 0.0f);

    // A fling let go in the same frame as a wheel turn: the wheel has the last word.
    input().QueueClick(kListCentre);
    Frame();
    input().QueueDrag(kListCentre + Vector2{0, -60});
    Frame();
    input().QueueDrag(kListCentre + Vector2{0, -120});
    input().QueueRelease(kListCentre + Vector2{0, -120});
    // Twenty notches back are 2400, more than the whole range of 1090, so the offset must end at 0
    // however far the drag had taken it. The fling was heading the other way, so any speed left
    // over would lift the offset off 0 in the 30 frames that follow.
    input().QueueScroll(kListCentre, -20 * ScrollList::kWheelNotch);
    Frame();
    RunFrames(30);
    EXPECT_FLOAT_EQ(list->scrollOffset(), 0.0f);
    EXPECT_FLOAT_EQ(list->velocity(), 0.0f);
    EXPECT_TRUE(pressed.empty());
}

TEST_F(ScrollListDragTest, AListHiddenWhileDraggedLetsGoOfThePointer) {
    input().QueueClick(kListCentre);
    Frame();
    // Hidden between the press and the move, while the pointer is still down on it. The input must
    // give up its hold on the list, and neither the move nor the release may reach a row. The
    // object is only switched off, so `list` can still be asked afterwards.
    list->gameObject().SetActive(false);
    input().QueueDrag(kListCentre + Vector2{0, -100});
    input().QueueRelease(kListCentre + Vector2{0, -100});
    Frame();
    EXPECT_EQ(input().draggedControl(), nullptr);
    EXPECT_FALSE(list->dragging());
    EXPECT_TRUE(pressed.empty());
}

}  // namespace
}  // namespace propwash::platform::testing
