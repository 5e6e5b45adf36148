/*
 * Checks the frame loop: how real time turns into physics steps, game time and routine ticks, and
 * in which order the phases of a frame run. Physics advances in fixed 0.02 s steps, with what is
 * left of a frame carried into the next, so the tests pick frame lengths that give a known number
 * of steps. Ticker counts steps and ticks for the timing tests, while the order tests compare the
 * journal with a full expected list.
 */
#include <cmath>

#include "base/MainThreadQueue.h"
#include "engine/BoxCollider2D.h"
#include "engine/Input.h"
#include "engine/Rigidbody2D.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "tests/engine/EngineTestSupport.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"

namespace propwash::platform::testing {
namespace {

// Counts physics steps, and runs a 0.1 s routine on the chosen clock that re-arms itself.
class Ticker : public Component {
public:
    explicit Ticker(TimeKind kind) : _kind(kind) {}
    void Start() override {
        // The first tick comes 0.1 s after Start. A routine runs once unless it calls Again, so
        // each tick has to re-arm it.
        StartRoutine(0.1f, [this](Routine& routine) {
            ++ticks;
            routine.Again(0.1f);
        }, _kind);
    }
    void FixedUpdate() override {
        // Inside a step deltaTime is the step length, whatever the frame rate or time scale; in
        // Update it is the frame's game delta.
        ++steps;
        EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
    }
    void Update() override { updateDeltas.push_back(Time::deltaTime()); }

    int steps = 0;
    int ticks = 0;
    std::vector<float> updateDeltas;

private:
    TimeKind _kind;
};

// One row of the timing table. Time scale affects the steps and the game ticks but not the real
// ticks.
struct TimingCase {
    const char* name;
    double frameSeconds;
    int frames;
    float timeScale;
    int expectedSteps;
    int expectedGameTicks;
    int expectedRealTicks;
};

TEST_F(EngineTest, StepsAndRoutineTicksFollowTimeScaleAndClamp) {
    // Every row covers one second of real time, hence 10 real ticks throughout. In the hitch row
    // 1.0 s is clamped to 0.25 s, or 12 whole steps, and then capped at 8; these make 0.16 s of
    // game time and one game tick, while the real routine catches up on all 10 ticks in that
    // single frame.
    const TimingCase cases[] = {
        {"60 Hz for a second", 1.0 / 60.0, 60, 1.0f, 50, 10, 10},
        {"30 Hz for a second", 1.0 / 30.0, 30, 1.0f, 50, 10, 10},
        {"144 Hz for a second", 1.0 / 144.0, 144, 1.0f, 50, 10, 10},
        {"half speed", 1.0 / 60.0, 60, 0.5f, 25, 5, 10},
        {"double speed", 1.0 / 60.0, 60, 2.0f, 100, 20, 10},
        {"paused", 1.0 / 60.0, 60, 0.0f, 0, 0, 10},
        {"a one-second hitch is clamped to 0.25 s and capped at 8 steps", 1.0, 1, 1.0f, 8, 1, 10},
        // Game time follows the steps: 0.16 s a frame, so the game routines keep pace with movement.
        {"quarter-second frames: steps and game routines capped alike", 0.25, 4, 1.0f, 32, 6, 10},
        {"fifth-of-a-second frames", 0.2, 5, 1.0f, 40, 8, 10},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row keeps leftover step time and routine waits from leaking into
        // the next.
        Engine fresh;
        GameObject* object = fresh.scene().CreateObject("Clock");
        auto* game = object->AddComponent<Ticker>(TimeKind::Game);
        auto* real = object->AddComponent<Ticker>(TimeKind::Real);
        fresh.timer().SetTimeScale(c.timeScale);
        for (int i = 0; i < c.frames; ++i) fresh.Frame(c.frameSeconds);
        EXPECT_EQ(game->steps, c.expectedSteps);
        EXPECT_EQ(game->ticks, c.expectedGameTicks);
        EXPECT_EQ(real->ticks, c.expectedRealTicks);
        // Stops the test here on a mismatch, as back() below needs a non-empty list.
        ASSERT_EQ(static_cast<int>(game->updateDeltas.size()), c.frames);  // Update runs even when paused
        // The game delta a frame counts: clamped real time, scaled, at most the 8 steps' 0.16 s.
        double expectedDelta = std::min(std::min(c.frameSeconds, 0.25) * c.timeScale, 0.16);
        // For the 0.2 s frames the clamp leaves 0.2 and the step cap makes it 0.16; for double
        // speed it is 2/60 = 0.033.
        EXPECT_NEAR(game->updateDeltas.back(), expectedDelta, 1e-6);
        EXPECT_NEAR(fresh.timer().time(), game->steps * 0.02, 0.02);  // never ahead of the simulation
    }
}

TEST_F(EngineTest, PauseTakesHoldInTheFrameOfTheClick) {
    GameObject* object = scene().CreateObject("Clock");
    auto* ticker = object->AddComponent<Ticker>(TimeKind::Game);
    RunFrames(30);  // half a second
    double pausedAt = Time::time();
    int steps = ticker->steps;
    int ticks = ticker->ticks;

    Time::SetTimeScale(0.0f);
    RunFrames(600);
    EXPECT_EQ(ticker->steps, steps);
    EXPECT_EQ(ticker->ticks, ticks);
    EXPECT_DOUBLE_EQ(Time::time(), pausedAt);
    // Real time runs on through the pause: 30 + 600 frames.
    EXPECT_NEAR(Time::unscaledTime(), 630 * kFrame60, 1e-9);

    Time::SetTimeScale(1.0f);
    RunFrames(30);
    // The 30 + 30 unpaused frames make one second, so the totals match an unpaused run: the pause
    // is not caught up afterwards.
    EXPECT_EQ(ticker->steps, 50);
    EXPECT_EQ(ticker->ticks, 10);
}

TEST_F(EngineTest, RefusesNegativeAndNonFiniteTimeScales) {
    Time::SetTimeScale(0.5f);
    Time::SetTimeScale(-1.0f);
    Time::SetTimeScale(std::nanf(""));
    // Both bad values are ignored and the last good scale stays.
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
    engine.Frame(std::nan(""));
    engine.Frame(-3.0);
    EXPECT_DOUBLE_EQ(Time::time(), 0.0);
    // A frame with an unusable duration still counts as a frame, but adds no time.
    EXPECT_EQ(Time::frameCount(), 2);
}

// One frame exercising every phase, checked against the documented order.
TEST_F(EngineTest, OneFrameRunsItsPhasesInOrder) {
    SceneManager::RegisterBuilder(5, [this](Scene&) { journal.push_back("sceneBuilt"); });

    GameObject* canvasObject = scene().CreateObject("Canvas");
    canvasObject->AddComponent<Canvas>();
    GameObject* buttonObject = scene().CreateObject("Go", canvasObject);
    buttonObject->AddComponent<RectTransform>()->Centered({0, 0}, {200, 100});
    buttonObject->AddComponent<Button>()->SetHandler("OnGo", [this] { journal.push_back("click"); });

    GameObject* a = scene().CreateObject("A");
    a->AddComponent<Rigidbody2D>();
    a->AddComponent<BoxCollider2D>();
    auto* probe = a->AddComponent<Probe>(journal, "a");
    GameObject* b = scene().CreateObject("B");
    b->transform().localPosition = {3.0f, 0.0f, 0.0f};
    b->AddComponent<Rigidbody2D>()->velocity = {-125.0f, 0.0f};  // 2.5 units a step: onto A in one
    b->AddComponent<BoxCollider2D>();

    probe->onUpdate = [&] {
        // The handler also runs in the first frame, so this limits the requests to the frame under
        // test.
        if (Time::frameCount() != 2) return;
        // With no delay the routine still runs in this frame, after the updates and before
        // LateUpdate.
        probe->StartRoutine(0.0f, [this](Routine&) { journal.push_back("routine"); });
        Component::Destroy(b);
        SceneManager::LoadScene(5);
    };
    engine.AddEndOfFrameCallback([this] { journal.push_back("endOfFrame"); });

    engine.Frame(kFrame60);  // Start; no whole step yet
    journal.clear();
    MainThreadQueue::Instance().Post([this] { journal.push_back("queue"); });
    // The button is centred on the canvas, so a click at half the reference size hits it.
    Input::QueueClick(Canvas::ReferenceSize() * 0.5f);
    // The 0.0167 s left over plus 0.02 s holds exactly one step, hence one FixedUpdate and one
    // contact.
    engine.Frame(0.02);

    // The OnDisable and OnDestroy of A come from the scene change: only B was destroyed
    // explicitly, and B has no probe.
    const std::vector<std::string> expected = {
        "queue", "click", "a.FixedUpdate", "a.Enter:B", "a.Update", "routine", "a.LateUpdate",
        "a.OnDisable", "a.OnDestroy", "sceneBuilt", "endOfFrame"};
    EXPECT_EQ(journal, expected);
}

TEST_F(EngineTest, ContactsOfAStepComeAfterItsFixedUpdateAndBeforeUpdate) {
    GameObject* a = scene().CreateObject("A");
    a->AddComponent<Rigidbody2D>();
    a->AddComponent<BoxCollider2D>();
    a->AddComponent<Probe>(journal, "a");
    GameObject* b = scene().CreateObject("B");
    b->transform().localPosition = {0.6f, 0.0f, 0.0f};
    b->AddComponent<Rigidbody2D>()->velocity = {-10.0f, 0.0f};  // 0.2 units a step
    b->AddComponent<BoxCollider2D>();

    engine.Frame(0.04);  // Start, then two steps: touching after the first
    // B goes from 0.6 to 0.4 in the first step and to 0.2 in the second. It is still touching
    // then, so there is no second Enter.
    const std::vector<std::string> expected = {"a.Awake", "a.OnEnable", "a.Start", "a.FixedUpdate", "a.Enter:B", "a.FixedUpdate", "a.Update",
                                               "a.LateUpdate"};
    EXPECT_EQ(Filter(journal, "a."), expected);
}

}  // namespace
}  // namespace propwash::platform::testing
