#pragma once

#include <optional>

#include "game/progress/TrialCatalogue.h"

namespace propwash {

// What the tasks and trials screens ask of the menu controller on their object: the login, the
// record sent to the backend, the task money, and the planes the player owns. The menu implements
// it; the screens find it on their own object.
class ProgressHost {
public:
    virtual ~ProgressHost() = default;

    // The game-wide online flag: the screens work only while it is set.
    virtual bool IsLogged() const = 0;
    // Sends the whole saved state to the backend as its live entry, while logged in.
    virtual void SendRecord() = 0;
    // Adds a task's coins to the money and to the task earnings, and stores the money.
    virtual void GetRewardForTasks(float reward) = 0;
    // Charges an early renewal: 1 when charged, 0 when the money does not cover the price.
    virtual int SendMoneyToReloadTasks(float price) = 0;
    virtual int PlanesNumber() const = 0;
    // 1 if plane id is owned, else 0.
    virtual int CheckPlane(int id) const = 0;
    // The values of plane id that trial targets scale with; none for an id the menu does not know.
    virtual std::optional<TrialCatalogue::PlaneValues> TrialPlaneValues(int id) const = 0;
};

}  // namespace propwash
