#pragma once

#include <array>
#include <span>

namespace propwash {

// The trial kinds with their targets drawn from the trial plane's values, one table per set, and
// the coupon rewards. The draws use the game's random generator.
class TrialCatalogue {
public:
    static constexpr int kDaySlots = 4;
    static constexpr int kGeneralSlots = 5;
    static constexpr int kKinds = 5;  // 0..4
    static constexpr float kDayReward = 5.0f;

    // The values of the trial's plane that its targets scale with (km/h, and the plane's handling).
    struct PlaneValues {
        float startSpeed = 0.0f;
        float maxSpeed = 0.0f;
        float controllAbility = 0.0f;
    };

    // What a target range is a multiple of.
    enum class Basis { Distance, Score, Coins, One };

    // One kind of one set: the target lies between low and high times the basis (times the days of
    // the month for a general trial). A whole-number draw takes an integer from that range, a real
    // draw a real truncated toward zero; a halved target is then divided by 2 in whole numbers.
    struct Draw {
        int kind;
        Basis basis;
        float low;
        float high;
        bool wholeNumbers;
        bool perDayOfMonth;
        bool halved;
    };

    static constexpr std::array<Draw, kKinds> kDayTable{{
        {0, Basis::Distance, 1.0f, 1.05f, false, false, false},
        {1, Basis::Score, 1.0f, 1.05f, false, false, false},
        {2, Basis::Coins, 1.0f, 1.05f, false, false, false},
        {3, Basis::One, 360.0f, 480.0f, true, false, false},
        {4, Basis::One, 10.0f, 22.0f, true, false, false},
    }};

    static constexpr std::array<Draw, kKinds> kGeneralTable{{
        {0, Basis::Distance, 1.0f, 1.05f, false, true, true},
        {1, Basis::Score, 1.0f, 1.05f, false, true, false},
        {2, Basis::Coins, 1.0f, 1.05f, false, true, false},
        {3, Basis::One, 300.0f, 401.0f, false, true, false},
        {4, Basis::One, 10.0f, 23.0f, false, true, false},
    }};

    // Base distance startSpeed / 3.6 × 420; base score that × maxSpeed / (controllAbility × 100);
    // base coins score / 50. A plane without handling has no base score (0, not infinity).
    static float BaseDistance(const PlaneValues& plane);
    static float BaseScore(const PlaneValues& plane);
    static float BaseCoins(const PlaneValues& plane);

    // The target of a kind for that plane; daysInMonth counts only for a general trial. A kind
    // outside 0..4 gives 0, which no progress completes.
    static float DrawTarget(int kind, bool isDayTrial, const PlaneValues& plane, int daysInMonth);
    // Coupons a general trial pays: days × 20 / 5 in whole numbers.
    static int GeneralReward(int daysInMonth) { return daysInMonth * 20 / 5; }
    // A kind drawn uniformly from 0..4 for each slot (repeats allowed).
    static int RandomKind();
};

}  // namespace propwash
