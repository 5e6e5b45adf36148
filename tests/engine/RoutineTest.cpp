/*
 * Checks when a component's routines run, in which order, and what ends them. A test starts
 * routines on an owner, lets their bodies count runs or re-arm through Again, and advances the
 * engine by frames of known length, so the expected counts follow from elapsed time divided by
 * wait. Routines belong to the component that started them and end with its explicit stop, its
 * destruction or its object becoming inactive.
 */
#include <limits>

#include "engine/Time.h"
#include "tests/engine/EngineTestSupport.h"

namespace propwash::platform::testing {
namespace {

// Adds nothing to Component, since a routine only needs some component to own it.
class Owner : public Component {};

class RoutineTest : public EngineTest {
protected:
    Owner* NewOwner(const char* name, GameObject* parent = nullptr) {
        return scene().CreateObject(name, parent)->AddComponent<Owner>();
    }
};

TEST_F(RoutineTest, RoutineStartedInsideAnotherRunsOnALaterPassEvenWithoutWait) {
    Owner* owner = NewOwner("Owner");
    int outerFrame = -1;
    int innerFrame = -1;
    owner->StartRoutine(0.0f, [&](Routine&) {
        outerFrame = Time::frameCount();
        // Even with no wait, the inner routine must not join the pass that is running now; it is
        // due in frame 2.
        owner->StartRoutine(0.0f, [&](Routine&) { innerFrame = Time::frameCount(); });
    });
    engine.Frame(kFrame60);
    EXPECT_EQ(outerFrame, 1);
    EXPECT_EQ(innerFrame, -1);
    engine.Frame(kFrame60);
    EXPECT_EQ(innerFrame, 2);
}

TEST_F(RoutineTest, AFrameRunsEveryDueRunInDueOrderMeasuredFromTheDueTime) {
    Owner* owner = NewOwner("Owner");
    std::vector<std::pair<char, double>> runs;
    owner->StartRoutine(0.05f, [&](Routine& routine) {
        runs.emplace_back('a', routine.dueTime());
        // Again counts from the due time, not from the end of the frame. From 0.05 it leads to
        // 0.1, still inside the 0.125 s frame; counted from the frame's end it would be 0.175 and
        // the third run would be missing.
        routine.Again(0.05f);
    });
    owner->StartRoutine(0.075f, [&](Routine& routine) {
        runs.emplace_back('b', routine.dueTime());
        routine.Again(0.075f);
    });
    // One long frame (within the 8 steps a frame simulates): a at 0.05 and 0.1, b at 0.075.
    engine.Frame(0.125);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].first, 'a');
    EXPECT_EQ(runs[1].first, 'b');
    EXPECT_EQ(runs[2].first, 'a');
    EXPECT_NEAR(runs[2].second, 0.1, 1e-6);
    engine.Frame(0.025);  // 0.15: a (0.15) and b (0.15); a was armed first at that time
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_NEAR(runs[3].second, 0.15, 1e-6);
    EXPECT_NEAR(runs[4].second, 0.15, 1e-6);
}

TEST_F(RoutineTest, StoppingByTheFirstHandleStopsTheWholeChain) {
    Owner* owner = NewOwner("Owner");
    int runs = 0;
    // The handle names the whole chain, so it stays good through every re-arm: after five runs it
    // still reports running and can still stop the sixth.
    RoutineHandle first = owner->StartRoutine(0.1f, [&](Routine& routine) {
        ++runs;
        routine.Again(0.1f);
    });
    RunFrames(30);  // 0.5 s
    EXPECT_EQ(runs, 5);
    EXPECT_TRUE(owner->IsRoutineRunning(first));
    owner->StopRoutine(first);
    EXPECT_FALSE(owner->IsRoutineRunning(first));
    RunFrames(60);
    EXPECT_EQ(runs, 5);
}

TEST_F(RoutineTest, StoppingItselfInsideItsBodyWinsOverAgain) {
    Owner* owner = NewOwner("Owner");
    int runs = 0;
    RoutineHandle handle;
    // The body captures the handle by reference and reads it only when it runs, by which time the
    // assignment is done. A copy taken here would still be the empty handle.
    handle = owner->StartRoutine(0.1f, [&](Routine& routine) {
        ++runs;
        owner->StopRoutine(handle);
        routine.Again(0.1f);
    });
    RunFrames(60);
    EXPECT_EQ(runs, 1);
}

// Both components have the same type and sit on one object, so only ownership by component can
// keep them apart. The first one's two routines run once each before the stop, giving 2; the
// second runs through the full second, giving 10.
TEST_F(RoutineTest, StopAllOfOneComponentLeavesItsSiblingsAlone) {
    GameObject* object = scene().CreateObject("Shared");
    auto* first = object->AddComponent<Owner>();
    auto* second = object->AddComponent<Owner>();
    int firstRuns = 0;
    int secondRuns = 0;
    for (int i = 0; i < 2; ++i) {
        first->StartRoutine(0.1f, [&](Routine& routine) {
            ++firstRuns;
            routine.Again(0.1f);
        });
    }
    second->StartRoutine(0.1f, [&](Routine& routine) {
        ++secondRuns;
        routine.Again(0.1f);
    });
    RunFrames(6);  // 0.1 s
    first->StopAllRoutines();
    RunFrames(54);
    EXPECT_EQ(firstRuns, 2);
    EXPECT_EQ(secondRuns, 10);
}

TEST_F(RoutineTest, ADestroyedOwnersRoutinesNeverRunAgain) {
    Owner* owner = NewOwner("Owner");
    Owner* survivor = NewOwner("Survivor");
    int ownerRuns = 0;
    int survivorRuns = 0;
    owner->StartRoutine(0.1f, [&](Routine& routine) {
        ++ownerRuns;
        routine.Again(0.1f);
    });
    survivor->StartRoutine(0.05f, [&](Routine& routine) {
        ++survivorRuns;
        // Only the first run destroys the owner; the pointer must not be used again by the runs at
        // 0.1 and 0.15.
        if (survivorRuns == 1) Component::Destroy(&owner->gameObject());
        routine.Again(0.05f);
    });
    // One long frame: the survivor (0.05) destroys the owner before the owner's turn (0.1).
    engine.Frame(0.15);
    EXPECT_EQ(survivorRuns, 3);
    EXPECT_EQ(ownerRuns, 0);
    RunFrames(30);
    EXPECT_EQ(ownerRuns, 0);
    EXPECT_EQ(scene().Find("Owner"), nullptr);
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsItsRoutinesAndInactiveObjectsStartNone) {
    GameObject* parent = scene().CreateObject("Panel");
    Owner* owner = NewOwner("Child", parent);
    int runs = 0;
    RoutineHandle handle = owner->StartRoutine(0.1f, [&](Routine& routine) {
        ++runs;
        routine.Again(0.1f);
    });
    // The routine's own object stays set active, but an inactive parent makes it inactive too, and
    // that stops the routine. Activating the parent again does not bring it back, so the count
    // stays 0.
    parent->SetActive(false);
    EXPECT_FALSE(owner->IsRoutineRunning(handle));
    RunFrames(30);
    parent->SetActive(true);
    RunFrames(30);
    EXPECT_EQ(runs, 0);

    parent->SetActive(false);
    EXPECT_FALSE(owner->StartRoutine(0.1f, [&](Routine&) { ++runs; }).valid());
}

TEST_F(RoutineTest, GameRoutinesStandStillAtTimeScaleZeroRealOnesDoNot) {
    Owner* owner = NewOwner("Owner");
    int game = 0;
    int real = 0;
    owner->StartRoutine(0.5f, [&](Routine&) { ++game; });
    owner->StartRoutine(0.5f, [&](Routine&) { ++real; }, TimeKind::Real);
    Time::SetTimeScale(0.0f);
    RunFrames(120);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1.0f);
    // No game time passed during the pause, so the whole 0.5 s is still to wait; 31 frames go just
    // past it.
    RunFrames(31);
    EXPECT_EQ(game, 1);
}

TEST_F(RoutineTest, AnInfiniteWaitNeverFiresAndAZeroReArmWaitsForTheNextFrame) {
    Owner* owner = NewOwner("Owner");
    int never = 0;
    int spinning = 0;
    RoutineHandle infinite = owner->StartRoutine(std::numeric_limits<float>::infinity(), [&](Routine&) { ++never; });
    owner->StartRoutine(0.0f, [&](Routine& routine) {
        ++spinning;
        routine.Again(0.0f);
    });
    RunFrames(10);
    EXPECT_EQ(never, 0);
    // An infinite wait still counts as running, so it can be stopped like others.
    EXPECT_TRUE(owner->IsRoutineRunning(infinite));
    EXPECT_EQ(spinning, 10);  // once per frame, not forever inside one
}

}  // namespace
}  // namespace propwash::platform::testing
