/*
 * Checks how game objects behave as a tree: component lookups, references to destroyed objects,
 * transforms through parents, reparenting, prefab copies, textual paths and the scene's change
 * count. Each test builds a small tree in the fixture's fresh scene, acts on it and reads the
 * result back, mostly without running a frame. Frames are run where destruction has to be
 * completed or the change count has to settle. World and local values are compared with a small
 * tolerance, because rotation and scaling go through floating-point arithmetic.
 */
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ObjectPath.h"
#include "engine/Prefab.h"
#include "engine/Ref.h"
#include "tests/engine/EngineTestSupport.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace propwash::platform::testing {
namespace {

void ExpectNear(Vector3 actual, Vector3 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(EngineTest, ChildrenLookupsArePreOrderSelfFirstAndCountHiddenChildren) {
    // Row: Label "name", Image "flag", hidden Panel { Image "icon", Label "level" }, Label "price"
    GameObject* row = scene().CreateObject("Row");
    row->AddComponent<Image>();
    row->AddComponent<Label>()->text = "name";
    GameObject* flag = scene().CreateObject("Flag", row);
    flag->AddComponent<Image>()->color = Color::Black();
    GameObject* panel = scene().CreateObject("Panel", row);
    // The panel is hidden before its children exist, yet both must still turn up in the lookups
    // below.
    panel->SetActive(false);
    scene().CreateObject("Icon", panel)->AddComponent<Image>();
    scene().CreateObject("Level", panel)->AddComponent<Label>()->text = "level";
    scene().CreateObject("Price", row)->AddComponent<Label>()->text = "price";

    // Pre-order finishes a subtree before the next sibling: Row's own label, then "level" inside
    // Panel, then "price". A breadth-first walk would put "price" second.
    std::vector<Label*> labels = row->GetComponentsInChildren<Label>();
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->text, "name");
    EXPECT_EQ(labels[1]->text, "level");
    EXPECT_EQ(labels[2]->text, "price");
    std::vector<Image*> images = row->GetComponentsInChildren<Image>();
    ASSERT_EQ(images.size(), 3u);
    // Index 0 is the Image on Row itself, so the first child's image sits at 1. Code that picks a
    // child by number has to count the starting object too.
    EXPECT_EQ(&images[1]->gameObject(), flag);
    EXPECT_EQ(images[2]->gameObject().name, "Icon");

    // Hiding a child never shifts the indices.
    flag->SetActive(false);
    EXPECT_EQ(row->GetComponentsInChildren<Image>()[2]->gameObject().name, "Icon");
}

TEST_F(EngineTest, GetComponentInParentLooksAtItselfFirstThenUp) {
    GameObject* container = scene().CreateObject("Opponents");
    auto* outer = container->AddComponent<Label>();
    GameObject* plane = scene().CreateObject("Plane", container);
    GameObject* wing = scene().CreateObject("Wing", plane);
    // The search climbs two levels, past Plane, which has no Label of its own.
    EXPECT_EQ(wing->GetComponentInParent<Label>(), outer);
    auto* own = wing->AddComponent<Label>();
    // The nearer component wins as soon as it is added, so the earlier result isn't kept for later
    // lookups.
    EXPECT_EQ(wing->GetComponentInParent<Label>(), own);
    EXPECT_EQ(plane->GetComponentInParent<Image>(), nullptr);
}

TEST_F(EngineTest, RefsReadGoneOnceDestroyedNeverDangling) {
    GameObject* object = scene().CreateObject("Sound");
    Ref<Label> label = object->AddComponent<Label>();
    Ref<Component> asComponent = label;
    Ref<GameObject> asObject = object;
    Ref<Label> empty;
    EXPECT_FALSE(empty);
    EXPECT_TRUE(label);
    EXPECT_EQ(asComponent.get(), label.get());
    Component::Destroy(object);
    // The references are read after a whole frame, when the destroyed object has been freed.
    // Destroying the object is enough for the component references to read as gone as well.
    engine.Frame(kFrame60);
    EXPECT_FALSE(label);
    EXPECT_FALSE(asComponent);
    EXPECT_FALSE(asObject);
    EXPECT_TRUE(label == nullptr);
}

TEST_F(EngineTest, WorldTransformsComposeThroughParentsAndFlips) {
    GameObject* holder = scene().CreateObject("Holder");
    holder->transform().localPosition = {-5.0f, 1.0f, 0.0f};
    holder->transform().localRotation = 90.0f;
    holder->transform().localScale = {2.0f, 2.0f};
    GameObject* plane = scene().CreateObject("Plane", holder);
    // The scale has just x and y, so this depth reaches the world position unscaled: 0 + -1 = -1.
    plane->transform().localPosition = {1.0f, 0.0f, -1.0f};
    // Turned by the holder's 90°, doubled: one unit along x becomes two units up.
    ExpectNear(plane->transform().position(), {-5.0f, 3.0f, -1.0f});
    // Setting a world position has to undo the holder's offset, turn and scale in that order. The
    // offset (5, -1) turned back by 90° is (-1, -5), and halved it gives a local position of
    // (-0.5, -2.5).
    plane->transform().SetPosition({0.0f, 0.0f, 0.0f});
    ExpectNear(plane->transform().position(), {0.0f, 0.0f, 0.0f});
    plane->transform().localRotation = 10.0f;
    EXPECT_NEAR(plane->transform().rotation(), 100.0f, 1e-4f);
    plane->transform().SetRotation(30.0f);
    // World rotation is the sum along the parents, so the local one becomes 30 - 90 = -60; it is
    // stored as it comes, not wrapped into 0 to 360.
    EXPECT_NEAR(plane->transform().localRotation, -60.0f, 1e-4f);

    // An opponent turned 180° about the vertical axis mirrors its children and their depth.
    GameObject* opponent = scene().CreateObject("Opponent");
    opponent->transform().localPosition = {10.0f, 2.0f, 0.0f};
    opponent->transform().flipX = true;
    GameObject* fire = scene().CreateObject("Fire", opponent);
    fire->transform().localPosition = {0.8f, 0.0f, -1.0f};
    // The flip negates the child's x and z offsets: 10 - 0.8 = 9.2 and 0 - (-1) = 1.
    ExpectNear(fire->transform().position(), {9.2f, 2.0f, 1.0f});
    fire->transform().SetPosition({10.0f, 2.0f, -1.0f});
    ExpectNear(fire->transform().localPosition, {0.0f, 0.0f, 1.0f});
    // A mirrored parent reverses the sense of a turn, so setting and reading must both allow for
    // the flip to give the same angle back.
    fire->transform().SetRotation(-140.0f);
    EXPECT_NEAR(fire->transform().rotation(), -140.0f, 1e-4f);
    // Fire never sets its own flip; the value comes from its parent.
    EXPECT_TRUE(fire->transform().worldFlipX());
}

TEST_F(EngineTest, LocalEulerReadsBackInZeroTo360) {
    struct Case {
        float set;
        float read;
    };
    // The upper end is excluded, so 360 reads 0. Inputs more than one turn away need several: 725
    // - 720 = 5 and -360.5 + 720 = 359.5, where adding 360 once would still leave a negative
    // angle.
    const Case cases[] = {{0.0f, 0.0f}, {-0.2f, 359.8f}, {7.0f, 7.0f}, {360.0f, 0.0f}, {725.0f, 5.0f}, {-360.5f, 359.5f}};
    GameObject* plane = scene().CreateObject("Plane");
    for (const Case& c : cases) {
        plane->transform().localRotation = c.set;
        EXPECT_NEAR(plane->transform().localEulerZ(), c.read, 1e-3f) << c.set;
    }
}

TEST_F(EngineTest, SetParentKeepsTheWorldPlacementOrTheLocalOne) {
    GameObject* a = scene().CreateObject("A");
    a->transform().localPosition = {3.0f, 0.0f, 0.0f};
    a->transform().localScale = {2.0f, 2.0f};
    GameObject* item = scene().CreateObject("Item");
    item->transform().localPosition = {5.0f, 1.0f, 0.0f};
    // By default the world placement stays and the local values are recomputed: ((5 - 3) / 2, 1 /
    // 2) = (1, 0.5), with the local scale halved to cancel A's 2.
    item->SetParent(a);
    ExpectNear(item->transform().position(), {5.0f, 1.0f, 0.0f});
    EXPECT_NEAR(item->transform().lossyScale().x, 1.0f, 1e-5f);
    GameObject* other = scene().CreateObject("Other");
    // With false the local numbers are carried over untouched, so the item may jump in the world;
    // the (1, 0.5) checked below is what the previous move left.
    item->SetParent(other, false);
    ExpectNear(item->transform().localPosition, {1.0f, 0.5f, 0.0f});
    EXPECT_EQ(other->GetChild(0), item);
    EXPECT_EQ(a->childCount(), 0);
    // Under its own child: refused.
    GameObject* grandChild = scene().CreateObject("Grand", item);
    // Accepting this would close a loop, cutting both objects off from the root and leaving walks
    // up the parents without an end.
    item->SetParent(grandChild);
    EXPECT_EQ(item->parent(), other);
}

TEST_F(EngineTest, InstantiateAtAPositionUsesWorldCoordinatesAndUnderAParentKeepsLocalLayout) {
    GameObject* container = scene().CreateObject("Opponents");
    container->transform().localPosition = {1.0f, 1.0f, 0.0f};
    // The function builds the contents under the root it is given, so each Instantiate below gets
    // its own Body.
    Prefab opponent("Opponent", [](GameObject& root) {
        root.transform().localPosition = {7.0f, 7.0f, 0.0f};  // overridden by a given position
        root.transform().localRotation = 45.0f;
        root.scene().CreateObject("Body", &root)->transform().localPosition = {0.5f, 0.0f, 0.0f};
    });
    GameObject* placed = Component::Instantiate(opponent, Vector3{20.0f, -3.0f, 0.0f}, container);
    ExpectNear(placed->transform().position(), {20.0f, -3.0f, 0.0f});
    EXPECT_NEAR(placed->transform().rotation(), 0.0f, 1e-5f);  // unrotated
    EXPECT_EQ(placed->parent(), container);
    // Body's x offset is added straight because the given position also drops the prefab's turn.
    // Had the 45° stayed, Body would be near (20.35, -2.65).
    ExpectNear(placed->GetChild(0)->transform().position(), {20.5f, -3.0f, 0.0f});

    // Without a position the prefab's own layout is kept relative to the parent, so this copy
    // stands at (8, 8) in the world.
    GameObject* row = Component::Instantiate(opponent, container);
    ExpectNear(row->transform().localPosition, {7.0f, 7.0f, 0.0f});
    EXPECT_NEAR(row->transform().localRotation, 45.0f, 1e-5f);
}

TEST_F(EngineTest, ObjectPathsIndexSameNamedSiblingsAndResolveBack) {
    GameObject* canvas = scene().CreateObject("Canvas");
    GameObject* list = scene().CreateObject("List", canvas);
    std::vector<GameObject*> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(scene().CreateObject("Row", list));
    scene().CreateObject("Header", list);
    GameObject* label = scene().CreateObject("Label", rows[3]);
    scene().CreateObject("Canvas");  // a second root of the same name

    // An index is written just where siblings, or roots, share a name: the second Canvas gives the
    // first its [0], while List and Label have none.
    EXPECT_EQ(ObjectPath::Of(*label), "Canvas[0]/List/Row[3]/Label");
    EXPECT_EQ(ObjectPath::Of(*list->FindChild("Header")), "Canvas[0]/List/Header");
    EXPECT_EQ(ObjectPath::Find(scene(), "Canvas[0]/List/Row[3]/Label"), label);
    // A name without an index means the first match, so "Canvas" still leads to the root that
    // holds the list.
    EXPECT_EQ(ObjectPath::Find(scene(), "Canvas/List/Row[1]"), rows[1]);
    // The four rows are numbered 0 to 3, so 4 is one past the end and finds nothing, not the last
    // row.
    EXPECT_EQ(ObjectPath::Find(scene(), "Canvas[0]/List/Row[4]"), nullptr);
    EXPECT_EQ(ObjectPath::Find(scene(), "Canvas[0]/Nothing"), nullptr);
    rows[3]->SetActive(false);  // hidden objects keep their paths
    EXPECT_EQ(ObjectPath::Find(scene(), ObjectPath::Of(*label)), label);
}

}  // namespace
}  // namespace propwash::platform::testing

namespace propwash::platform::testing {
namespace {

// Has no behaviour of its own, so a move of the change count can't come from its hooks.
class Marker : public Component {};

// Every change of the hierarchy moves the scene's change count on; asking for what already holds
// (showing a shown object, the same parent, the same place, the same switch) leaves it.
TEST_F(EngineTest, TheChangeCountMovesOnWithEveryChangeOfTheHierarchyAndOnlyThen) {
    GameObject* parent = scene().CreateObject("Parent");
    GameObject* other = scene().CreateObject("Other");
    GameObject* child = scene().CreateObject("Child", parent);
    scene().CreateObject("Sibling", parent);
    Marker* marker = child->AddComponent<Marker>();
    // Lets the set-up's pending work, such as first-frame hooks, finish before counting begins.
    engine.Frame(1.0f / 60.0f);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    // The cases run in order on the same objects, and many rely on the one before: "hidden again"
    // changes nothing just because "hidden" came first. Destruction counts twice, once when asked
    // for and once in the frame that frees the objects, so the quiet frame has to come last.
    const std::vector<Case> cases = {
        {"a new object", [&] { scene().CreateObject("New", parent); }, true},
        {"hidden", [&] { child->SetActive(false); }, true},
        {"hidden again", [&] { child->SetActive(false); }, false},
        {"shown", [&] { child->SetActive(true); }, true},
        {"the same parent", [&] { child->SetParent(parent); }, false},
        {"another parent", [&] { child->SetParent(other); }, true},
        {"back", [&] { child->SetParent(parent); }, true},
        {"the same place", [&] { child->SetSiblingIndex(child->GetSiblingIndex()); }, false},
        {"first among its siblings", [&] { child->SetAsFirstSibling(); }, true},
        {"a component added", [&] { child->AddComponent<Marker>(); }, true},
        {"switched off", [&] { marker->SetEnabled(false); }, true},
        {"switched off again", [&] { marker->SetEnabled(false); }, false},
        {"a component destroyed", [&] { scene().Destroy(marker); }, true},
        {"an object destroyed", [&] { scene().Destroy(other); }, true},
        {"the frame that frees them", [&] { engine.Frame(1.0f / 60.0f); }, true},
        {"a frame with no change", [&] { engine.Frame(1.0f / 60.0f); }, false},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = scene().changeCount();
        c.change();
        // Only whether the count moved is compared, not by how much, so one operation may raise it
        // by several.
        EXPECT_EQ(scene().changeCount() != before, c.moves) << c.what;
    }
}

}  // namespace
}  // namespace propwash::platform::testing
