/*
 * Checks which colliders the engine reports as touching, how often it does so, and where bodies
 * end up after simulated steps. The tests build objects from bodies, colliders and probes, advance
 * the engine by frames, then count probe entries such as "Player.Enter:Opponent", which name the
 * listener first and the other collider's object second. Tests on the fixture's scene share its
 * journal, while the table-driven ones give each case its own engine and log. Changes to
 * transforms, parents or bodies are followed by frames before the log is read, because contacts
 * are found while frames run.
 */
#include "engine/BoxCollider2D.h"
#include "engine/CircleCollider2D.h"
#include "engine/Rigidbody2D.h"
#include "tests/engine/EngineTestSupport.h"

namespace propwash::platform::testing {
namespace {

class PhysicsTest : public EngineTest {
protected:
    // The position is local, so with a parent it is an offset from that parent. The body is left
    // kinematic and the box keeps its default size; a test that needs something else changes the
    // component afterwards. The probe logs under the same name as the object, which is what the
    // journal filters rely on.
    GameObject* Body(const char* name, Vector3 position, GameObject* parent = nullptr) {
        GameObject* object = scene().CreateObject(name, parent);
        object->transform().localPosition = position;
        object->AddComponent<Rigidbody2D>();
        object->AddComponent<BoxCollider2D>();
        object->AddComponent<Probe>(journal, name);
        return object;
    }
};

TEST_F(PhysicsTest, TwoKinematicBodiesPassingThroughGiveExactlyOneEnterEach) {
    GameObject* player = Body("Player", {0, 0, 0});
    GameObject* opponent = Body("Opponent", {6, 0, 0});
    // At 5 units a second, the 180 frames (3 s) carry the opponent from x 6 to about -9, so it
    // enters the player's box and leaves it again. Contact lasts for many steps, yet each side may
    // log just one enter.
    opponent->GetComponent<Rigidbody2D>()->velocity = {-5.0f, 0.0f};  // through and out the other side
    RunFrames(180);
    EXPECT_LT(opponent->transform().position().x, -5.0f);
    EXPECT_EQ(Count(journal, "Player.Enter:Opponent"), 1);
    EXPECT_EQ(Count(journal, "Opponent.Enter:Player"), 1);
    EXPECT_EQ(player->transform().position(), (Vector3{0, 0, 0}));  // no push: contacts only
}

TEST_F(PhysicsTest, ObjectsMovedThroughTheirTransformsTouchToo) {
    // The player's plane is a child of a holder that code moves; the opponent is moved by code.
    GameObject* holder = scene().CreateObject("Holder");
    // The plane keeps local position 0, so only its parent's movement can bring it to the
    // opponent. It starts 4 units below, and 60 moves of 0.1 take it through y 0 and up to y 2.
    holder->transform().localPosition = {-5.0f, -4.0f, 0.0f};
    Body("Plane", {0, 0, 0}, holder);
    GameObject* opponent = Body("Opponent", {-5.0f, 0.0f, 0.0f});
    RunFrames(5);
    EXPECT_TRUE(Filter(journal, "Plane.Enter").empty());
    for (int i = 0; i < 60; ++i) {
        holder->transform().localPosition.y += 0.1f;
        // A frame of 0.02 s is as long as one physics step, so the plane moves about 0.1 between
        // steps and cannot jump over the opponent's box.
        engine.Frame(0.02);
    }
    EXPECT_EQ(Count(journal, "Plane.Enter:Opponent"), 1);
    EXPECT_EQ(Count(journal, "Opponent.Enter:Plane"), 1);

    // Apart, then together again: a new begin is a new enter.
    opponent->transform().localPosition = {20.0f, 0.0f, 0.0f};
    // These frames let the engine see the pair apart. Without them the opponent would go from one
    // overlapping place to another between steps, and no second enter could be expected.
    RunFrames(3);
    // SetPosition takes a world position, and the plane sits exactly on its holder, so the two
    // boxes are centred on each other again.
    opponent->transform().SetPosition(holder->transform().position());
    RunFrames(3);
    EXPECT_EQ(Count(journal, "Plane.Enter:Opponent"), 2);
}

// A contact needs two different bodies, or one body and one collider without a body. All four
// boxes overlap at the origin, so position alone would let every pair touch; only ownership tells
// them apart.
TEST_F(PhysicsTest, CollidersOfOneBodyAndCollidersWithoutBodiesNeverTouch) {
    GameObject* plane = Body("Plane", {0, 0, 0});
    GameObject* wing = scene().CreateObject("Wing", plane);
    wing->AddComponent<BoxCollider2D>();  // belongs to the plane's body
    GameObject* wallA = scene().CreateObject("WallA");
    // WallA has no body but does have a probe, so it also shows that a bodiless collider hears of
    // contacts with a body's colliders.
    wallA->AddComponent<BoxCollider2D>()->size = {3.0f, 3.0f};
    wallA->AddComponent<Probe>(journal, "WallA");
    GameObject* wallB = scene().CreateObject("WallB");
    wallB->AddComponent<BoxCollider2D>();
    RunFrames(3);
    EXPECT_TRUE(Filter(journal, "WallA.Enter:WallB").empty());
    EXPECT_TRUE(Filter(journal, "Plane.Enter:Wing").empty());
    // The plane's object hears of contacts of its child collider with others, as does the child.
    EXPECT_EQ(Count(journal, "Plane.Enter:WallA"), 2);  // its own box and the wing's box
    // WallA hears the name of the object that carries the collider, not of the one that carries
    // the body. The plane's two boxes therefore arrive as one "Plane" and one "Wing", while the
    // plane's own probe logs "WallA" twice.
    EXPECT_EQ(Count(journal, "WallA.Enter:Plane"), 1);
    EXPECT_EQ(Count(journal, "WallA.Enter:Wing"), 1);
}

TEST_F(PhysicsTest, ADynamicBodyFallsUnderGravityAndAKinematicOneDoesNot) {
    GameObject* wreck = Body("Wreck", {0, 0, 0});
    GameObject* flying = Body("Flying", {5, 0, 0});
    auto* body = wreck->GetComponent<Rigidbody2D>();
    // Gravity acts only once the body is no longer kinematic; the other body keeps the default and
    // must stay at y 0.
    body->SetKinematic(false);
    body->mass = 1.0f;
    RunFrames(60);  // 50 steps: y = -9.81 * sum(k * 0.02 * 0.02, k = 1..50)
    // The sum starts at k = 1 because velocity is updated before position in each step. It gives
    // 0.0004 * 1275 * 9.81, or about -5.003. Moving first and accelerating afterwards would sum
    // 0..49 and give about -4.807, far outside the tolerance.
    float expected = -9.81f * 0.0004f * (50.0f * 51.0f / 2.0f);
    EXPECT_NEAR(wreck->transform().position().y, expected, 1e-3f);
    EXPECT_FLOAT_EQ(flying->transform().position().y, 0.0f);
}

// Several cases would come out differently if only upright bounding boxes were compared. At 30
// degrees the wing's centre line is at y 1.04 for x 1.8, so a box at y 1.0 is hit; at x -1.8 the
// line is at -1.04, so the box misses although the wing's bounds cover it. The circle at (2.3,
// 0.4) is 0.42 from the corner (2, 0.1), more than its radius of 0.35.
TEST_F(PhysicsTest, TurnedBoxesAndCirclesUseTheirTrueShapes) {
    struct ShapeCase {
        const char* name;
        float rotation;
        Vector3 otherPosition;
        bool circle;
        bool touch;
    };
    // A 4×0.2 box (a thin wing) against a small box or circle placed above its centre line.
    const ShapeCase cases[] = {
        {"flat wing misses a point above its tip", 0.0f, {1.8f, 0.5f, 0.0f}, false, false},
        {"wing turned up 30 degrees reaches it", 30.0f, {1.8f, 1.0f, 0.0f}, false, true},
        {"turned wing misses the other side", 30.0f, {-1.8f, 1.0f, 0.0f}, false, false},
        {"circle beside the flat wing", 0.0f, {2.3f, 0.0f, 0.0f}, true, true},
        {"circle past the corner diagonally", 0.0f, {2.3f, 0.4f, 0.0f}, true, false},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        // A new engine per case keeps bodies and contacts of earlier rows out of the count. The
        // log is declared first so that it outlives the engine whose probe writes to it.
        Engine fresh;
        GameObject* wing = fresh.scene().CreateObject("Wing");
        wing->transform().localRotation = c.rotation;
        wing->AddComponent<Rigidbody2D>();
        wing->AddComponent<BoxCollider2D>()->size = {4.0f, 0.2f};
        wing->AddComponent<Probe>(log, "wing");
        GameObject* other = fresh.scene().CreateObject("Other");
        other->transform().localPosition = c.otherPosition;
        other->AddComponent<Rigidbody2D>();
        if (c.circle) {
            other->AddComponent<CircleCollider2D>()->radius = 0.35f;
        } else {
            other->AddComponent<BoxCollider2D>()->size = {0.2f, 0.2f};
        }
        fresh.Frame(0.02);
        EXPECT_EQ(Count(log, "wing.Enter:Other"), c.touch ? 1 : 0);
    }
}

// Contact needs a real overlap: a distance equal to the sum of the half sizes or radii does not
// count. The values 0.5, 0.9375 and 1 are exact in binary, so rounding cannot blur the limit. At
// 0.9375 the second box begins at x 0.4375, which is 1/16 inside the first.
TEST_F(PhysicsTest, TouchingEdgesAreNoContactOverlapsAre) {
    struct EdgeCase {
        const char* name;
        Vector3 otherPosition;
        bool circles;
        bool touch;
    };
    // Two unit boxes (or circles of radius 0.5); the first at the origin spans -0.5..0.5.
    const EdgeCase cases[] = {
        {"boxes side by side, edges meeting at x 0.5", {1.0f, 0.0f, 0.0f}, false, false},
        {"boxes overlapping by 1/16", {0.9375f, 0.0f, 0.0f}, false, true},
        {"boxes stacked, edges meeting at y 0.5", {0.0f, 1.0f, 0.0f}, false, false},
        {"boxes corner to corner", {1.0f, 1.0f, 0.0f}, false, false},
        {"circles meeting at one point", {1.0f, 0.0f, 0.0f}, true, false},
        {"circles overlapping by 1/16", {0.9375f, 0.0f, 0.0f}, true, true},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        Engine fresh;
        GameObject* first = fresh.scene().CreateObject("First");
        GameObject* other = fresh.scene().CreateObject("Other");
        other->transform().localPosition = c.otherPosition;
        for (GameObject* object : {first, other}) {
            object->AddComponent<Rigidbody2D>();
            if (c.circles) {
                object->AddComponent<CircleCollider2D>()->radius = 0.5f;
            } else {
                object->AddComponent<BoxCollider2D>()->size = {1.0f, 1.0f};
            }
        }
        first->AddComponent<Probe>(log, "first");
        // One frame is enough, since shapes that already overlap when the scene starts also count
        // as an enter.
        fresh.Frame(0.02);
        EXPECT_EQ(Count(log, "first.Enter:Other"), c.touch ? 1 : 0);
    }
}

// Flip and scale are set on the parent and must act on the child's box offset as well as its size.
// Flipping turns the span 0..1 into -1..0, and a scale of 3 stretches it to 0..3 or -3..0. A y
// scale of 4 raises the top edge from 0.1 to 0.4, which reaches the other box's span of 0.3..0.4.
TEST_F(PhysicsTest, FlippedAndScaledParentsPlaceBoxesMirroredAndStretched) {
    struct PlacementCase {
        const char* name;
        bool flip;
        Vector2 scale;
        Vector3 otherPosition;
        bool touch;
    };
    // A 1×0.2 box offset 0.5 along x from its object (it spans x 0..1), under a parent at the origin.
    const PlacementCase cases[] = {
        {"plain parent: the box covers 0.5", false, {1.0f, 1.0f}, {0.5f, 0.0f, 0.0f}, true},
        {"plain parent: nothing at -0.5", false, {1.0f, 1.0f}, {-0.5f, 0.0f, 0.0f}, false},
        {"flipped parent mirrors it to -0.5", true, {1.0f, 1.0f}, {-0.5f, 0.0f, 0.0f}, true},
        {"flipped parent leaves 0.5 free", true, {1.0f, 1.0f}, {0.5f, 0.0f, 0.0f}, false},
        {"scaled by 3 it reaches 2.5", false, {3.0f, 1.0f}, {2.5f, 0.0f, 0.0f}, true},
        {"flipped and scaled it reaches -2.5", true, {3.0f, 1.0f}, {-2.5f, 0.0f, 0.0f}, true},
        {"flipped and scaled: not as far as -3.5", true, {3.0f, 1.0f}, {-3.5f, 0.0f, 0.0f}, false},
        {"scaled by 4 in y it reaches 0.35 up", false, {1.0f, 4.0f}, {0.5f, 0.35f, 0.0f}, true},
        {"unscaled in y 0.35 up is clear", false, {1.0f, 1.0f}, {0.5f, 0.35f, 0.0f}, false},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        Engine fresh;
        GameObject* parent = fresh.scene().CreateObject("Parent");
        parent->transform().flipX = c.flip;
        parent->transform().localScale = c.scale;
        GameObject* wing = fresh.scene().CreateObject("Wing", parent);
        wing->AddComponent<Rigidbody2D>();
        auto* box = wing->AddComponent<BoxCollider2D>();
        box->size = {1.0f, 0.2f};
        box->offset = {0.5f, 0.0f};
        wing->AddComponent<Probe>(log, "wing");
        GameObject* other = fresh.scene().CreateObject("Other");
        other->transform().localPosition = c.otherPosition;
        other->AddComponent<Rigidbody2D>();
        other->AddComponent<BoxCollider2D>()->size = {0.1f, 0.1f};
        fresh.Frame(0.02);
        EXPECT_EQ(Count(log, "wing.Enter:Other"), c.touch ? 1 : 0);
    }
}

// All objects stay at the origin, so the boxes overlap throughout and only a change of owning body
// can begin or end a contact. The running count of enters goes 1, 2, 3, one for each new pairing.
TEST_F(PhysicsTest, ACollidersBodyFollowsBodiesAddedRemovedAndChangedParents) {
    // Two overlapping colliders without bodies: nothing touches until one of them has a body.
    GameObject* crate = scene().CreateObject("Crate");
    crate->AddComponent<BoxCollider2D>();
    crate->AddComponent<Probe>(journal, "Crate");
    GameObject* wall = scene().CreateObject("Wall");
    wall->AddComponent<BoxCollider2D>();
    RunFrames(3);
    EXPECT_TRUE(Filter(journal, "Crate.Enter").empty());

    crate->AddComponent<Rigidbody2D>();
    RunFrames(3);
    EXPECT_EQ(Count(journal, "Crate.Enter:Wall"), 1);

    // Its body destroyed, the crate is bodiless again; a body on a new parent takes it back.
    Component::Destroy(crate->GetComponent<Rigidbody2D>());
    // With neither collider owned by a body, the first contact ends here, before the truck's body
    // takes the crate over.
    RunFrames(3);
    GameObject* truck = scene().CreateObject("Truck");
    truck->AddComponent<Rigidbody2D>();
    crate->SetParent(truck);
    RunFrames(3);
    EXPECT_EQ(Count(journal, "Crate.Enter:Wall"), 2);

    // Moved under the wall's own object, the crate belongs to the wall's body once the wall has one.
    GameObject* wallBody = scene().CreateObject("WallBody");
    wallBody->AddComponent<Rigidbody2D>();
    wall->SetParent(wallBody);
    crate->SetParent(wall);
    // Crate and wall now both belong to WallBody, so their contact ends and no enter is logged.
    // Leaving that body is what makes the third one.
    RunFrames(3);
    crate->SetParent(nullptr);  // bodiless, facing the wall's body: a new begin
    RunFrames(3);
    EXPECT_EQ(Count(journal, "Crate.Enter:Wall"), 3);
}

TEST_F(PhysicsTest, InactiveAndDisabledCollidersTouchNothingUntilBack) {
    Body("Player", {0, 0, 0});
    GameObject* ghost = Body("Ghost", {0, 0, 0});
    ghost->SetActive(false);
    RunFrames(3);
    EXPECT_TRUE(Filter(journal, "Player.Enter").empty());
    ghost->SetActive(true);
    // The collider is disabled before any frame runs, so no step sees the ghost active with its
    // collider still enabled.
    ghost->GetComponent<BoxCollider2D>()->SetEnabled(false);
    RunFrames(3);
    EXPECT_TRUE(Filter(journal, "Player.Enter").empty());
    ghost->GetComponent<BoxCollider2D>()->SetEnabled(true);
    RunFrames(3);
    EXPECT_EQ(Count(journal, "Player.Enter:Ghost"), 1);
}

}  // namespace
}  // namespace propwash::platform::testing
