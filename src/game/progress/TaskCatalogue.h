#pragma once

#include <array>
#include <span>
#include <string_view>

namespace propwash {

// The task kinds with their target ranges and coin rewards, one table per set, and the draw of one
// slot from them. The draws use the game's random generator.
class TaskCatalogue {
public:
    static constexpr int kSlots = 4;
    // Kinds 0..12 are drawn; a daily 10 is stored as kind -4 ("open a private's hangar").
    static constexpr int kFirstDrawnKind = 0;
    static constexpr int kLastDrawnKind = 12;
    static constexpr int kPrivateHangarKind = -4;
    // The special task of each set counts its completed tasks.
    static constexpr int kDaySpecialKind = -1;
    static constexpr int kWeekSpecialKind = -2;
    static constexpr float kSpecialTarget = 4.0f;
    static constexpr float kDaySpecialReward = 5000.0f;
    static constexpr float kWeekSpecialReward = 15000.0f;

    // How a slot's coin reward follows from its target T.
    enum class Reward { DividedBy, TimesBy, Fixed };

    // One kind of one set: the target is a whole number from minTarget to maxTarget inclusive; the
    // reward T / factor, T × factor or factor itself, in single precision. storedKind is the kind
    // the slot is shown and saved as.
    struct Draw {
        int kind;
        int storedKind;
        int minTarget;
        int maxTarget;
        Reward reward;
        float factor;
    };

    // A drawn slot as it is shown and saved.
    struct Slot {
        int kind = 0;
        float target = 0.0f;
        float reward = 0.0f;
    };

    static constexpr std::array<Draw, 13> kDayTable{{
        {0, 0, 70000, 100000, Reward::DividedBy, 70.0f},
        {1, 1, 80000, 160000, Reward::DividedBy, 80.0f},
        {2, 2, 5000, 10000, Reward::DividedBy, 5.0f},
        {3, 3, 15000, 25000, Reward::DividedBy, 15.0f},
        {4, 4, 15000, 30000, Reward::DividedBy, 15.0f},
        {5, 5, 5, 5, Reward::Fixed, 1000.0f},
        {6, 6, 600, 1200, Reward::DividedBy, 0.6f},
        {7, 7, 10000, 20000, Reward::DividedBy, 10.0f},
        {8, 8, 15000, 30000, Reward::DividedBy, 15.0f},
        {9, 9, 15, 30, Reward::TimesBy, 65.0f},
        {10, kPrivateHangarKind, 1, 1, Reward::Fixed, 750.0f},
        {11, 11, 2000, 5000, Reward::DividedBy, 3.5f},
        {12, 12, 1300, 3000, Reward::DividedBy, 1.5f},
    }};

    static constexpr std::array<Draw, 13> kWeekTable{{
        {0, 0, 420000, 840000, Reward::DividedBy, 84.0f},
        {1, 1, 630000, 1200000, Reward::DividedBy, 126.0f},
        {2, 2, 36000, 72000, Reward::DividedBy, 7.2f},
        {3, 3, 170000, 270000, Reward::DividedBy, 34.0f},
        {4, 4, 200000, 300000, Reward::DividedBy, 40.0f},
        {5, 5, 21, 35, Reward::TimesBy, 240.0f},
        {6, 6, 5400, 12800, Reward::DividedBy, 0.72f},
        {7, 7, 225000, 270000, Reward::DividedBy, 45.0f},
        {8, 8, 200000, 300000, Reward::DividedBy, 40.0f},
        {9, 9, 105, 200, Reward::TimesBy, 48.0f},
        {10, 10, 37500, 100000, Reward::DividedBy, 1.5f},
        {11, 11, 21000, 35000, Reward::DividedBy, 4.2f},
        {12, 12, 10000, 19999, Reward::TimesBy, 0.5f},
    }};

    static std::span<const Draw> Table(bool isDayTasks);
    // The kind a drawn kind is stored as in that set (a daily 10 becomes -4).
    static int StoredKind(int drawnKind, bool isDayTasks);
    // The target and reward of a drawn kind (0..12) in that set; a kind outside the table gives an
    // empty slot (target 0, which no progress completes).
    static Slot DrawSlot(int drawnKind, bool isDayTasks);
    // Four distinct kinds, none stored as any kind of lastTasks (the set last loaded), in slot
    // order, each drawn uniformly from 0..12 and drawn again while it repeats.
    static std::array<int, kSlots> RandomTask(std::span<const int, kSlots> lastTasks, bool isDayTasks);
    // The reward rule applied to a target.
    static float RewardFor(const Draw& draw, float target);
};

}  // namespace propwash
