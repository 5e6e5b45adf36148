/*
 * Checks when the engine calls each component hook. Awake and OnEnable come as soon as an object
 * is complete and active, Start comes in a later frame, and the per-frame hooks follow in phases.
 * Small components write each call to the journal, which the tests clear between stages and
 * compare with an exact list. Scenes and prefabs are built whole before anything in them wakes, so
 * a hook may rely on its siblings, and objects made outside a builder wake as components are
 * added.
 */
#include "engine/Prefab.h"
#include "engine/Time.h"
#include "tests/engine/EngineTestSupport.h"

namespace propwash::platform::testing {
namespace {

// Reads a sibling's field in Awake: only works if the whole object was built first.
class Reader : public Component {
public:
    explicit Reader(std::vector<std::string>& journal) : _journal(&journal) {}
    void Awake() override {
        // In the tests the Reader is added before the Probe, so waking components one by one as
        // they are added would give "no" here.
        auto* probe = GetComponent<Probe>();
        _journal->push_back(std::string("reader.Awake sees probe: ") + (probe ? "yes" : "no"));
    }

private:
    std::vector<std::string>* _journal;
};

// Per-frame hooks declared in different ways: each writes "<tag>.<Hook>" to the journal.
class Noter : public Component {
public:
    // The parameters hide the members of the same name: inside the parentheses journal and tag are
    // the arguments, so the member stores the address of the caller's vector.
    Noter(std::vector<std::string>& journal, std::string tag) : journal(&journal), tag(std::move(tag)) {}

protected:
    void Note(const char* hook) { journal->push_back(tag + "." + hook); }
    std::vector<std::string>* journal;
    std::string tag;
};

class LateOnly : public Noter {
public:
    using Noter::Noter;
    void LateUpdate() override { Note("LateUpdate"); }
};

class PrivateUpdate : public Noter {
public:
    using Noter::Noter;

private:
    // Private here, but still an override of the virtual hook: C++ checks access against the type
    // used for the call, so the engine can reach it through Component.
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
};

// Declares no hook itself. LateUpdate comes from its base, so a check of only the class's own
// members would miss it.
class InheritsLateUpdate : public LateOnly {
public:
    using LateOnly::LateOnly;
};

TEST_F(EngineTest, EveryDeclaredHookRunsInStartOrderWhateverWayItWasDeclared) {
    GameObject* object = scene().CreateObject("Object");
    object->AddComponent<Probe>(journal, "probe");
    object->AddComponent<LateOnly>(journal, "late");
    object->AddComponent<PrivateUpdate>(journal, "private");
    object->AddComponent<InheritsLateUpdate>(journal, "inherited");
    GameObject* child = scene().CreateObject("Child", object);
    child->AddComponent<Probe>(journal, "child");
    engine.Frame(kFrame60);  // Start
    // Leaves only the second frame in the journal, without the wake and start entries.
    journal.clear();
    engine.Frame(0.02);  // exactly one physics step
    // Each phase finishes for all components before the next begins, and within a phase the add
    // order holds. A component appears only in the phases whose hook it overrides, so late has a
    // single entry.
    const std::vector<std::string> expected = {
        "probe.FixedUpdate", "private.FixedUpdate", "child.FixedUpdate",                             // steps
        "probe.Update",      "private.Update",      "child.Update",                                  // updates
        "probe.LateUpdate",  "late.LateUpdate",     "inherited.LateUpdate", "child.LateUpdate"};  // late
    EXPECT_EQ(journal, expected);

    // A disabled component is skipped by every hook list and is back in its place once enabled.
    object->GetComponent<PrivateUpdate>()->SetEnabled(false);
    journal.clear();
    engine.Frame(0.02);
    EXPECT_TRUE(Filter(journal, "private.").empty());
    object->GetComponent<PrivateUpdate>()->SetEnabled(true);
    journal.clear();
    engine.Frame(0.02);
    // The prefix "p" matches probe and private but not late, inherited or child. Being enabled
    // again puts private back behind probe, not at the end of the list.
    EXPECT_EQ(Filter(journal, "p"), (std::vector<std::string>{"probe.FixedUpdate", "private.FixedUpdate",
                                                              "probe.Update", "private.Update", "probe.LateUpdate"}));
}

TEST_F(EngineTest, ASceneIsBuiltWholeThenWokenInAddOrderThenStartedNextFrame) {
    engine.RegisterSceneBuilder(0, [this](Scene& built) {
        GameObject* first = built.CreateObject("First");
        first->AddComponent<Reader>(journal);  // added before the probe it looks for
        first->AddComponent<Probe>(journal, "p1");
        GameObject* hidden = built.CreateObject("Hidden");
        hidden->SetActive(false);
        hidden->AddComponent<Probe>(journal, "hidden");
        GameObject* second = built.CreateObject("Second", first);
        second->AddComponent<Probe>(journal, "p2");
        // Written last in the builder, so any hook that ran during the build would appear before
        // it.
        journal.push_back("built");
    });
    engine.LoadSceneNow(0);
    // Each component gets its Awake and OnEnable as a pair before the next one wakes. Nothing has
    // started yet, and the hidden object's probe is absent.
    const std::vector<std::string> woke = {"built", "reader.Awake sees probe: yes", "p1.Awake", "p1.OnEnable",
                                           "p2.Awake", "p2.OnEnable"};
    EXPECT_EQ(journal, woke);

    journal.clear();
    engine.Frame(kFrame60);
    const std::vector<std::string> firstFrame = {"p1.Start", "p2.Start", "p1.Update", "p2.Update",
                                                 "p1.LateUpdate", "p2.LateUpdate"};
    EXPECT_EQ(WithoutSteps(journal), firstFrame);

    journal.clear();
    EXPECT_NE(scene().Find("First"), nullptr);  // active objects are found; the hidden one is not
    EXPECT_EQ(scene().Find("Hidden"), nullptr);
    RunFrames(3);
    EXPECT_TRUE(Filter(journal, "hidden.").empty());
}

TEST_F(EngineTest, AnInactiveObjectWakesAndStartsOnlyWhenFirstActivated) {
    GameObject* panel = scene().CreateObject("Panel");
    panel->SetActive(false);
    // The row is active itself; its hidden parent alone keeps it from waking.
    GameObject* row = scene().CreateObject("Row", panel);
    row->AddComponent<Probe>(journal, "row");
    RunFrames(2);
    EXPECT_TRUE(journal.empty());

    panel->SetActive(true);
    // Activation wakes the row within the call, with no frame in between; Start still waits for
    // the next frame.
    EXPECT_EQ(journal, (std::vector<std::string>{"row.Awake", "row.OnEnable"}));
    engine.Frame(kFrame60);
    EXPECT_EQ(Filter(journal, "row.Start").size(), 1u);

    journal.clear();
    panel->SetActive(false);
    panel->SetActive(true);
    RunFrames(1);
    // Awake and Start happen once in a component's life; enable/disable follow each toggle.
    EXPECT_EQ(WithoutSteps(journal),
              (std::vector<std::string>{"row.OnDisable", "row.OnEnable", "row.Update", "row.LateUpdate"}));
}

TEST_F(EngineTest, AnObjectCreatedDuringUpdateWakesAtOnceAndStartsNextFrame) {
    GameObject* spawner = scene().CreateObject("Spawner");
    auto* probe = spawner->AddComponent<Probe>(journal, "spawner");
    probe->onUpdate = [&] {
        // Without this limit a new object would be spawned in each frame's update.
        if (Time::frameCount() != 2) return;
        scene().CreateObject("Spawned")->AddComponent<Probe>(journal, "spawned");
        journal.push_back("created");
    };
    RunFrames(2);
    std::vector<std::string> spawned = Filter(journal, "spawned.");
    // The new probe joins neither the updates nor the LateUpdate of the frame it was created in.
    EXPECT_EQ(spawned, (std::vector<std::string>{"spawned.Awake", "spawned.OnEnable"}));
    journal.clear();
    engine.Frame(kFrame60);
    EXPECT_EQ(WithoutSteps(Filter(journal, "spawned.")),
              (std::vector<std::string>{"spawned.Start", "spawned.Update", "spawned.LateUpdate"}));
}

TEST_F(EngineTest, AnInstantiatedTemplateIsBuiltWholeBeforeItWakes) {
    Prefab plane("Plane", [this](GameObject& root) {
        root.AddComponent<Reader>(journal);
        root.AddComponent<Probe>(journal, "plane");
        GameObject* wing = root.scene().CreateObject("Wing", &root);
        wing->AddComponent<Probe>(journal, "wing");
    });
    // Instantiated outside any scene builder, the template still runs to its end before the first
    // Awake, so the wing wakes after its parent.
    GameObject* instance = Component::Instantiate(plane, Vector3{1.0f, 2.0f, 0.0f});
    EXPECT_EQ(instance->name, "Plane");
    EXPECT_EQ(journal, (std::vector<std::string>{"reader.Awake sees probe: yes", "plane.Awake", "plane.OnEnable",
                                                 "wing.Awake", "wing.OnEnable"}));
}

// A spawner that builds its plane when it wakes, as the flight's player spawner does.
class Spawner : public Component {
public:
    Spawner(std::vector<std::string>& journal, Prefab plane) : _journal(&journal), _plane(std::move(plane)) {}
    void Awake() override {
        _journal->push_back("spawner.Awake");
        // Works because the whole scene exists before the first Awake, so the holder can be found
        // whatever the wake order.
        GameObject* holder = GameObject::Find("Holder");
        // The instance's own Awake and OnEnable run inside this call, so the spawner can use a
        // woken object on the next line.
        spawned = Instantiate(_plane, Vector3{0, 0, 0}, holder);
        _journal->push_back("spawner.Awake done");
    }
    GameObject* spawned = nullptr;

private:
    std::vector<std::string>* _journal;
    Prefab _plane;
};

TEST_F(EngineTest, ATemplateInstantiatedFromAwakeWakesAtOnceInsideIt) {
    Prefab plane("Plane", [this](GameObject& root) { root.AddComponent<Probe>(journal, "plane"); });
    // Filled in by the builder below. Capturing locals by reference works because LoadSceneNow
    // runs the builder before this test returns.
    Spawner* spawner = nullptr;
    engine.RegisterSceneBuilder(2, [&](Scene& built) {
        GameObject* holder = built.CreateObject("Holder");
        holder->transform().localPosition = {-5.0f, 0.0f, 0.0f};
        GameObject* manager = built.CreateObject("GameManager");
        manager->AddComponent<Probe>(journal, "manager");
        spawner = manager->AddComponent<Spawner>(journal, plane);
        // Added after the spawner, to show that the nested instantiation wakes only its own
        // objects and leaves the rest of the scene waiting its turn.
        built.CreateObject("Later")->AddComponent<Probe>(journal, "later");
    });
    engine.LoadSceneNow(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"manager.Awake", "manager.OnEnable", "spawner.Awake", "plane.Awake",
                                                 "plane.OnEnable", "spawner.Awake done", "later.Awake",
                                                 "later.OnEnable"}));
    ASSERT_NE(spawner->spawned, nullptr);
    EXPECT_EQ(spawner->spawned->parent()->name, "Holder");
    // The given position is in world space, so the holder's offset of -5 must not show; the local
    // x is 5 instead.
    EXPECT_FLOAT_EQ(spawner->spawned->transform().position().x, 0.0f);
    engine.Frame(kFrame60);
    // Waking inside another component's Awake must neither lose the Start nor queue it twice.
    EXPECT_EQ(Count(journal, "plane.Start"), 1);
}

TEST_F(EngineTest, ADisabledComponentStartsWhenEnabledAndGetsNoUpdatesUntilThen) {
    GameObject* object = scene().CreateObject("Object");
    auto* probe = object->AddComponent<Probe>(journal, "p");
    // The component woke when it was added, so disabling it now gives OnDisable but comes before
    // any Start.
    probe->SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"p.Awake", "p.OnEnable", "p.OnDisable"}));
    journal.clear();
    probe->SetEnabled(true);
    engine.Frame(kFrame60);
    // OnEnable runs within SetEnabled. The postponed Start then comes in the next frame, ahead of
    // the first Update, and Awake is not repeated.
    EXPECT_EQ(WithoutSteps(journal), (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

}  // namespace
}  // namespace propwash::platform::testing
