/*
 * Checks how TrialCatalogue turns a plane's speeds and handling into trial targets, and how the
 * month's length scales the general ones. The base values are pinned to exact numbers first and
 * then serve as the limits for the random targets, so a wrong base shows up in its own test. Draws
 * run from fixed seeds, which makes a failure repeatable.
 */
#include "game/progress/TrialCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/Random.h"

namespace propwash {
namespace {

// Large enough that an even draw among five kinds will practically never miss one.
constexpr int kDraws = 400;
// A plane of the field: 360 km/h at the start, 620 at most, handling 3.
constexpr TrialCatalogue::PlaneValues kPlane{360.0f, 620.0f, 3.0f};

TEST(TrialCatalogueTest, BaseValuesOfAPlane) {
    EXPECT_FLOAT_EQ(TrialCatalogue::BaseDistance(kPlane), 42000.0f);
    // With this plane the base score is 42000 * 620 / 300 = 86800, and the base coins are a
    // fiftieth of it, 1736.
    EXPECT_FLOAT_EQ(TrialCatalogue::BaseScore(kPlane), 42000.0f * 620.0f / 300.0f);
    EXPECT_FLOAT_EQ(TrialCatalogue::BaseCoins(kPlane), 42000.0f * 620.0f / 300.0f / 50.0f);
    // No handling: no base score, rather than an endless target.
    EXPECT_EQ(TrialCatalogue::BaseScore({360.0f, 620.0f, 0.0f}), 0.0f);
}

// Limits for one kind, both inclusive. They are doubles because 1.05 times a base need not be a
// whole number.
struct Range {
    int kind;
    double low;
    double high;
};

void ExpectTargetsWithin(const std::vector<Range>& ranges, bool isDay, int days) {
    for (const Range& r : ranges) {
        // Seeding by kind gives each kind its own repeatable sequence, whatever the order of the
        // ranges.
        platform::Random::InitState(static_cast<std::uint32_t>(50 + r.kind));
        std::set<float> seen;
        for (int i = 0; i < kDraws; ++i) {
            const float target = TrialCatalogue::DrawTarget(r.kind, isDay, kPlane, days);
            ASSERT_EQ(target, std::trunc(target)) << "kind " << r.kind;
            // Targets are whole numbers, so a fractional lower limit is rounded down first: with a
            // low of 41.6, a target of 41 is still right.
            ASSERT_GE(target, std::floor(r.low)) << "kind " << r.kind;
            ASSERT_LE(target, r.high) << "kind " << r.kind;
            seen.insert(target);
        }
        // Guards against a constant that happens to lie in range. The threshold is low because a
        // day target of kind 4 has just 13 possible values, 10 to 22.
        EXPECT_GT(seen.size(), 5u) << "kind " << r.kind;
    }
}

TEST(TrialCatalogueTest, DayTargetsScaleWithThePlane) {
    const double d = TrialCatalogue::BaseDistance(kPlane);
    const double s = TrialCatalogue::BaseScore(kPlane);
    const double c = TrialCatalogue::BaseCoins(kPlane);
    // Distances run from 42000 to 44100 here. Kinds 3 and 4 have fixed limits that do not depend
    // on the plane. The 31 days are passed in but appear in no limit, since day targets must not
    // grow with the month.
    ExpectTargetsWithin({{0, d, 1.05 * d}, {1, s, 1.05 * s}, {2, c, 1.05 * c}, {3, 360, 480}, {4, 10, 22}}, true, 31);
}

TEST(TrialCatalogueTest, GeneralTargetsScaleWithThePlaneAndTheMonth) {
    // In a 30-day month a distance lies between 630000 and 661500, and flights between 300 and
    // 690.
    for (int days : {28, 30, 31}) {
        const double d = TrialCatalogue::BaseDistance(kPlane) * days;
        const double s = TrialCatalogue::BaseScore(kPlane) * days;
        const double c = TrialCatalogue::BaseCoins(kPlane) * days;
        // Distance is halved: in a 30-day month about 15 to 15.75 times the base distance.
        ExpectTargetsWithin({{0, d / 2 - 1, 1.05 * d / 2},
                             {1, s, 1.05 * s},
                             {2, c, 1.05 * c},
                             {3, 300.0 * days, 401.0 * days},
                             {4, 10.0 * days, 23.0 * days}},
                            false, days);
    }
}

TEST(TrialCatalogueTest, GeneralRewardsFollowTheMonthsLength) {
    // Four coupons for each day of the month: 31 * 4 = 124.
    EXPECT_EQ(TrialCatalogue::GeneralReward(31), 124);
    EXPECT_EQ(TrialCatalogue::GeneralReward(30), 120);
    EXPECT_EQ(TrialCatalogue::GeneralReward(29), 116);
    EXPECT_EQ(TrialCatalogue::GeneralReward(28), 112);
}

TEST(TrialCatalogueTest, AKindOutsideTheTableHasNoTarget) {
    // 5 and -1 are the nearest values on either side of the valid kinds; they must give 0 rather
    // than read outside the table.
    EXPECT_EQ(TrialCatalogue::DrawTarget(5, true, kPlane, 30), 0.0f);
    EXPECT_EQ(TrialCatalogue::DrawTarget(-1, false, kPlane, 30), 0.0f);
}

TEST(TrialCatalogueTest, KindsAreDrawnFromZeroToFour) {
    platform::Random::InitState(9);
    std::set<int> seen;
    for (int i = 0; i < kDraws; ++i) seen.insert(TrialCatalogue::RandomKind());
    // Comparing whole sets checks two things at once: no kind from 0 to 4 is missing, and nothing
    // else is ever drawn.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

}  // namespace
}  // namespace propwash
