// Starting a flight without the menu, the plane record's derived values and the number texts of
// the flight's labels.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/content/PlaneCatalogue.h"
#include "game/flight/NumberText.h"
#include "game/menu/Plane.h"
#include "render/SpriteRenderer.h"
#include "scenes/FlightLaunch.h"
#include "tests/game/flight/FlightTestSupport.h"
#include "tests/support/ShippedContent.h"

namespace propwash::test {
namespace {

// Checks the plane record's boost and multiplier, the launch of a flight without the menu, and the
// texts made from numbers. The Plane and NumberText tests need no scene and compare against values
// worked out beforehand. The launch tests build a FlightScene first and write to the preference
// store afterwards, because PreparePlane, HasUsablePlane and the opened flight pass the plane on
// through that store. Their entry counts need it to start empty.
TEST(PlaneTest, MultiplierAndBoostFollowThePlanesValues) {
    Plane propeller;
    propeller.planeMultiplier = 1.0f;
    propeller.maxSpeed = 500.0f;
    propeller.controllAbility = 5.0f;
    propeller.power = 1000.0f;
    propeller.startSpeed = 300.0f;
    propeller.weight = 3000.0f;
    // Top speed over a hundred times the handling is added to the plane's own multiplier: 1 + 500
    // / (5 * 100) = 2.
    EXPECT_FLOAT_EQ(propeller.GetMultiplier(), 2.0f);
    EXPECT_NEAR(propeller.GetBoost(), 2.4517f, 1e-4f);

    Plane jet;
    jet.isReactive = true;
    jet.power = 10.0f;
    jet.weight = 5000.0f;
    EXPECT_FLOAT_EQ(jet.GetBoost(), 3.4f);
}

TEST(PlaneTest, ZeroDivisorsGiveNoBoostAndNoExtraMultiplier) {
    // Handling, start speed and weight stay unset. 500 / (0 * 100) is no usable number, so the
    // multiplier falls back to the plane's own 1.25.
    Plane plane;
    plane.planeMultiplier = 1.25f;
    plane.maxSpeed = 500.0f;
    plane.power = 1000.0f;
    EXPECT_EQ(plane.GetMultiplier(), 1.25f);  // no handling
    EXPECT_EQ(plane.GetBoost(), 0.0f);        // no start speed, no weight
    plane.isReactive = true;
    EXPECT_EQ(plane.GetBoost(), 0.0f);        // a jet of no weight
}

TEST(FlightLaunchTest, PreparePlaneSavesTheCataloguesValuesUnderThePlayKeys) {
    FlightScene flight;
    const PlaneSpec& planeSpec = *propwash::testing::ShippedContent().planes.Find(17);
    std::string error;
    ASSERT_TRUE(FlightLaunch::PreparePlane(propwash::testing::ShippedContent().planes, 17, error)) << error;
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::StartSpeed), planeSpec.startSpeed);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::MaxSpeed), planeSpec.maxSpeed);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::ControllAbility), planeSpec.controllAbility);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Weight), planeSpec.weight);
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Power), planeSpec.power);
    // The stored multiplier is the derived one, not the catalogue's planeMultiplier. The
    // comparison is exact, so the formula here has to be evaluated just as the code under test
    // does it.
    EXPECT_EQ(PlayerPrefsSafe::GetFloat(keys::Multiplier),
              planeSpec.planeMultiplier + planeSpec.maxSpeed / (planeSpec.controllAbility * 100.0f));
    EXPECT_EQ(PlayerPrefsSafe::GetInt(keys::IdPlayerPlane), 17);
    // Nothing else: no ownership, no level, no money.
    EXPECT_EQ(platform::PlayerPrefs::Store().Entries().size(), 14u);
    EXPECT_TRUE(FlightLaunch::HasUsablePlane(propwash::testing::ShippedContent().planes));

    flight.Open();
    EXPECT_EQ(flight.PlayerPlane()->GetComponent<platform::SpriteRenderer>()->sprite->name, "plane_17");
}

TEST(FlightLaunchTest, AnUnknownIdIsAnErrorAndWritesNothing) {
    FlightScene flight;
    for (const int id : {-1, propwash::testing::ShippedContent().planes.Count(), 999}) {
        std::string error;
        EXPECT_FALSE(FlightLaunch::PreparePlane(propwash::testing::ShippedContent().planes, id, error)) << id;
        EXPECT_NE(error.find("unknown plane id"), std::string::npos) << error;
    }
    EXPECT_TRUE(platform::PlayerPrefs::Store().Entries().empty());
}

TEST(FlightLaunchTest, AStoreWithoutUsablePlaneValuesIsRefused) {
    // A default SavedPlane is usable, as the check after the loop shows, so each saved case spoils
    // one field and the refusal can be put down to it.
    struct Case {
        const char* name;
        SavedPlane plane;
        bool save;
    };
    const std::vector<Case> cases{
        {"a fresh store", {}, false},
        {"no start speed", {.startSpeed = 0.0f}, true},
        {"no weight", {.weight = 0.0f}, true},
        {"no handling", {.controllAbility = 0.0f}, true},
        {"an unknown plane", {.id = 400}, true},
        {"an infinite speed", {.maxSpeed = std::numeric_limits<float>::infinity()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlightScene flight;
        if (c.save) SavePlane(c.plane);
        std::string why;
        EXPECT_FALSE(FlightLaunch::HasUsablePlane(propwash::testing::ShippedContent().planes, &why));
        EXPECT_FALSE(why.empty());
    }
    FlightScene flight;
    SavePlane({});
    EXPECT_TRUE(FlightLaunch::HasUsablePlane(propwash::testing::ShippedContent().planes));
    // Writes under the hashed key without going through the PlayerPrefsSafe setters. The plane
    // accepted one line earlier must now be refused, although 77 is not a zero weight.
    platform::PlayerPrefs::SetInt(PlayerPrefsSafe::StringHash(keys::Weight.Name()), 77);  // edited outside
    EXPECT_FALSE(FlightLaunch::HasUsablePlane(propwash::testing::ShippedContent().planes));
}

TEST(NumberTextTest, FixedAndPlainTexts) {
    struct Case {
        float value;
        int decimals;  // -1: plain
        const char* text;
    };
    // Halves round away from zero: 4.25 gives 4.3 and -3.75 gives -3.8. Rounding works on the
    // shortest decimal form, since the float 0.005 is really slightly less than 0.005 and would
    // otherwise give 0.00. A value that rounds to zero loses its minus sign, and NaN or infinity
    // gives the text of zero.
    const std::vector<Case> cases{
        {456.7f, 1, "456.7"},  {330.0f, 1, "330.0"}, {4.25f, 1, "4.3"},  {2.4517f, 2, "2.45"},
        {1.0f, 2, "1.00"},     {-0.04f, 1, "0.0"},   {-3.75f, 1, "-3.8"}, {0.005f, 2, "0.01"},  // the shortest form 0.005 is the half
        {std::numeric_limits<float>::quiet_NaN(), 1, "0.0"}, {std::numeric_limits<float>::infinity(), 2, "0.00"},
        {437.0f, -1, "437"},  {4.2f, -1, "4.2"},     {0.95f, -1, "0.95"}, {0.0f, -1, "0"},
        {123456.5f, -1, "123456.5"}, {std::numeric_limits<float>::infinity(), -1, "0"},
    };
    for (const Case& c : cases) {
        const std::string text = c.decimals < 0 ? NumberText::Plain(c.value) : NumberText::Fixed(c.value, c.decimals);
        EXPECT_EQ(text, c.text) << c.value << " with " << c.decimals;
    }
}

}  // namespace
}  // namespace propwash::test
