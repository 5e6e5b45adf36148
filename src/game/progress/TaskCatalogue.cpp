/*
 * Draws a set of task kinds and turns a drawn kind into a saved kind, a target and a reward by
 * searching the day or week table. RandomTask picks the kinds and DrawSlot then fills a slot from
 * one; both need the same isDayTasks, since a 10 is stored as -4 by day and as 10 by week.
 */
#include "game/progress/TaskCatalogue.h"

#include <algorithm>

#include "engine/Random.h"

namespace propwash {

std::span<const TaskCatalogue::Draw> TaskCatalogue::Table(bool isDayTasks) {
    if (isDayTasks) return kDayTable;
    return kWeekTable;
}

int TaskCatalogue::StoredKind(int drawnKind, bool isDayTasks) {
    for (const Draw& draw : Table(isDayTasks)) {
        if (draw.kind == drawnKind) return draw.storedKind;
    }
    return drawnKind;
}

float TaskCatalogue::RewardFor(const Draw& draw, float target) {
    switch (draw.reward) {
        case Reward::DividedBy: return target / draw.factor;
        case Reward::TimesBy: return target * draw.factor;
        case Reward::Fixed: break;
    }
    return draw.factor;
}

TaskCatalogue::Slot TaskCatalogue::DrawSlot(int drawnKind, bool isDayTasks) {
    for (const Draw& draw : Table(isDayTasks)) {
        if (draw.kind != drawnKind) continue;
        // The + 1 lets maxTarget itself be drawn: daily kind 5 asks for Range(5, 6) and gets 5.
        const float target = static_cast<float>(platform::Random::Range(draw.minTarget, draw.maxTarget + 1));
        return {draw.storedKind, target, RewardFor(draw, target)};
    }
    return {drawnKind, 0.0f, 0.0f};
}

std::array<int, TaskCatalogue::kSlots> TaskCatalogue::RandomTask(std::span<const int, kSlots> lastTasks,
                                                                 bool isDayTasks) {
    std::array<int, kSlots> drawn{};
    auto repeats = [&](int kind, int filled) {
        // Compared as stored, so that a daily -4 last time keeps 10 out of the next day's draw.
        const int stored = StoredKind(kind, isDayTasks);
        const bool wasLoaded = std::find(lastTasks.begin(), lastTasks.end(), stored) != lastTasks.end();
        // Looks at the filled slots alone, as the zeros behind them would bar kind 0.
        const bool inThisSet = std::find(drawn.begin(), drawn.begin() + filled, kind) != drawn.begin() + filled;
        return wasLoaded || inThisSet;
    };
    for (int slot = 0; slot < kSlots; ++slot) {
        int kind = 0;
        // Ends because at most 7 of the 13 kinds are barred, four by lastTasks and three by this
        // set.
        do {
            kind = platform::Random::Range(kFirstDrawnKind, kLastDrawnKind + 1);
        } while (repeats(kind, slot));
        drawn[static_cast<std::size_t>(slot)] = kind;
    }
    return drawn;
}

}  // namespace propwash
