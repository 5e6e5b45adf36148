/*
 * Checks when destroyed objects and components really go away, and what the rest of the game can
 * see until then. Destroy only schedules: references stay valid until the end of the frame, which
 * is also when a requested scene change happens. Each test therefore schedules something, runs
 * frames on the fixture's engine, and then compares Ref values, scene counts and the journal that
 * the probes write.
 */
#include "base/MainThreadQueue.h"
#include "engine/BoxCollider2D.h"
#include "engine/Ref.h"
#include "engine/Rigidbody2D.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "tests/engine/EngineTestSupport.h"

namespace propwash::platform::testing {
namespace {

TEST_F(EngineTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    GameObject* victim = scene().CreateObject("Victim");
    GameObject* child = scene().CreateObject("Child", victim);
    auto* probe = child->AddComponent<Probe>(journal, "child");
    Ref<GameObject> victimRef = victim;
    Ref<Probe> probeRef = probe;
    auto* killer = scene().CreateObject("Killer")->AddComponent<Probe>(journal, "killer");
    engine.Frame(kFrame60);

    // Both flags start at the opposite of the expected value, so the test fails if the killer's
    // update never runs.
    bool aliveDuringFrame = false;
    bool foundDuringFrame = true;
    killer->onUpdate = [&] {
        Component::Destroy(victim);
        aliveDuringFrame = static_cast<bool>(victimRef) && static_cast<bool>(probeRef);
        foundDuringFrame = scene().Find("Victim") != nullptr;  // skipped once scheduled
        // Makes the handler fire once. It stays the last statement because the captures it uses
        // live in the function object being cleared.
        killer->onUpdate = nullptr;
    };
    // Drops the wake and start entries. The first frame (0.0167 s) is shorter than a 0.02 s
    // physics step; the second brings the total to 0.033 s, which gives the single
    // child.FixedUpdate expected below.
    journal.clear();
    engine.Frame(kFrame60);
    EXPECT_TRUE(aliveDuringFrame);
    EXPECT_FALSE(foundDuringFrame);
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(probeRef.get(), nullptr);
    // Only the killer is left: destroying the victim took its child along.
    EXPECT_EQ(scene().rootCount(), 1);
    EXPECT_EQ(scene().objectCount(), 1);
    // Once scheduled, the victim's child got no further frame calls (no LateUpdate); it was told it
    // is going.
    EXPECT_EQ(Filter(journal, "child."),
              (std::vector<std::string>{"child.FixedUpdate", "child.Update", "child.OnDisable", "child.OnDestroy"}));
}

TEST_F(EngineTest, DelayedDestroyWaitsThatMuchGameTimeAndStandsStillWhilePaused) {
    GameObject* wreck = scene().CreateObject("Wreck");
    Ref<GameObject> ref = wreck;
    Component::Destroy(wreck, 10.0f);
    RunFrames(300);  // 5 s
    EXPECT_TRUE(ref);
    Time::SetTimeScale(0.0f);
    // These 600 frames are 10 s of real time, enough to use up the whole delay if it were counted
    // on the real clock.
    RunFrames(600);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(1.0f);
    RunFrames(299);  // 9.983 s
    EXPECT_TRUE(ref);
    // Unpaused frames now total 300 + 299 + 1 = 600, which is the full 10 s.
    RunFrames(1);
    EXPECT_FALSE(ref);
}

TEST_F(EngineTest, DestroyingOneComponentLeavesTheObject) {
    GameObject* object = scene().CreateObject("Object");
    auto* doomed = object->AddComponent<Probe>(journal, "doomed");
    auto* kept = object->AddComponent<Probe>(journal, "kept");
    Ref<Probe> doomedRef = doomed;
    Component::Destroy(doomed);
    // Both components are Probes and the lookup returns the first one added, so the pointer tells
    // which of them is still attached.
    EXPECT_EQ(object->GetComponent<Probe>(), doomed);  // until the end of the frame
    engine.Frame(kFrame60);
    EXPECT_FALSE(doomedRef);
    EXPECT_EQ(object->GetComponent<Probe>(), kept);
    EXPECT_EQ(object->componentCount(), 1);
    EXPECT_EQ(Count(journal, "doomed.OnDestroy"), 1);
    // Scheduled before its first frame, the component is never started, yet it still gets its
    // OnDestroy.
    EXPECT_EQ(Count(journal, "doomed.Start"), 0);
}

TEST_F(EngineTest, DestroyingInsideAContactHandlerIsSafeAndBothSidesHearOfTheContact) {
    int respawns = 0;
    // The name serves as object name and journal tag, which gives entries such as
    // "Left.Enter:Right". The handler keeps the object pointer by value because it outlives this
    // call.
    auto makeOpponent = [&](const char* name, float x, float vx) {
        GameObject* object = scene().CreateObject(name);
        object->transform().localPosition = {x, 0.0f, 0.0f};
        object->AddComponent<Rigidbody2D>()->velocity = {vx, 0.0f};
        object->AddComponent<BoxCollider2D>();
        auto* probe = object->AddComponent<Probe>(journal, name);
        // Like two opponents that touch: each removes itself at once and asks for a respawn.
        probe->onContact = [object, &respawns](const Collision2D&) {
            Component::Destroy(object);
            ++respawns;
        };
        return Ref<GameObject>(object);
    };
    Ref<GameObject> left = makeOpponent("Left", -2.0f, 25.0f);
    Ref<GameObject> right = makeOpponent("Right", 2.0f, -25.0f);
    // Ten frames hold 8 steps of 0.02 s. Each side moves 0.5 units a step, so the centres, 4 units
    // apart, would meet after 4 steps.
    RunFrames(10);
    // Two respawns mean that the first handler's Destroy did not cancel the call to the other
    // side.
    EXPECT_EQ(respawns, 2);
    EXPECT_EQ(Count(journal, "Left.Enter:Right"), 1);
    EXPECT_EQ(Count(journal, "Right.Enter:Left"), 1);
    EXPECT_FALSE(left);
    EXPECT_FALSE(right);
    EXPECT_EQ(engine.physics().colliderCount(), 0);
}

TEST_F(EngineTest, DestroyFromOnDestroyIsHandledInTheSameFrame) {
    GameObject* first = scene().CreateObject("First");
    GameObject* second = scene().CreateObject("Second");
    Ref<GameObject> secondRef = second;
    first->AddComponent<Probe>(journal, "first");
    struct Chain : Component {
        GameObject* next = nullptr;
        // Runs while the end-of-frame destruction is under way, so that work has to pick up
        // requests added during it.
        void OnDestroy() override { Destroy(next); }
    };
    first->AddComponent<Chain>()->next = second;
    Component::Destroy(first);
    engine.Frame(kFrame60);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(scene().rootCount(), 0);
}

TEST_F(EngineTest, CoalescedLoadsOpenTheLastSceneOnceAndKeepDontDestroyOnLoad) {
    std::vector<int> built;
    for (int index = 0; index < 3; ++index) {
        // The index is captured by value because the loop variable is gone when a builder runs.
        SceneManager::RegisterBuilder(index, [this, &built, index](Scene& s) {
            built.push_back(index);
            if (index == 0 && !s.FindObjectOfType<Probe>()) {
                GameObject* manager = s.CreateObject("BackendManager");
                manager->AddComponent<Probe>(journal, "manager");
                Component::DontDestroyOnLoad(manager);
            }
            s.CreateObject("Scene" + std::to_string(index));
        });
    }
    engine.LoadSceneNow(0);
    Ref<GameObject> manager = scene().Find("BackendManager");
    Ref<GameObject> login = scene().Find("Scene0");
    ASSERT_TRUE(manager);

    SceneManager::LoadScene(1);
    SceneManager::LoadScene(2);
    // The last request wins: scene 2 is never built, and scene 1 is built once although it was
    // asked for twice.
    SceneManager::LoadScene(1);
    EXPECT_EQ(SceneManager::GetActiveSceneIndex(), 0);  // not before the end of the frame
    engine.Frame(kFrame60);
    EXPECT_EQ(built, (std::vector<int>{0, 1}));
    EXPECT_EQ(SceneManager::GetActiveSceneIndex(), 1);
    EXPECT_TRUE(manager);
    EXPECT_FALSE(login);
    EXPECT_NE(scene().Find("Scene1"), nullptr);

    // Back to the login scene: the builder finds the surviving manager and makes no second one.
    SceneManager::LoadScene(0);
    engine.Frame(kFrame60);
    EXPECT_EQ(scene().FindObjectsOfType<Probe>().size(), 1u);
    EXPECT_TRUE(manager);
    EXPECT_EQ(Count(journal, "manager.Awake"), 1);
    EXPECT_EQ(Count(journal, "manager.OnDestroy"), 0);
}

TEST_F(EngineTest, ABackendAnswerAfterASceneChangeFindsItsObjectsGone) {
    SceneManager::RegisterBuilder(0, [](Scene& s) { s.CreateObject("Status"); });
    SceneManager::RegisterBuilder(1, [](Scene& s) { s.CreateObject("Menu"); });
    engine.LoadSceneNow(0);
    Ref<GameObject> status = scene().Find("Status");
    // Starts true so that the test also fails if the posted callback never runs.
    bool sawStatus = true;
    SceneManager::LoadScene(1);
    engine.Frame(kFrame60);
    // The callback holds a Ref, not a raw pointer, so it can ask whether the object still exists
    // after the scene that owned it was replaced.
    MainThreadQueue::Instance().Post([status, &sawStatus] { sawStatus = static_cast<bool>(status); });
    engine.Frame(kFrame60);
    EXPECT_FALSE(sawStatus);
}

}  // namespace
}  // namespace propwash::platform::testing
