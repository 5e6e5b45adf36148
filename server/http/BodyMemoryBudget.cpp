/*
 * Counts the bytes in use in one atomic, without a lock; callers must give back exactly what they
 * took.
 */
#include "server/http/BodyMemoryBudget.h"

namespace propwash::server {

bool BodyMemoryBudget::TryTake(std::size_t bytes) {
    std::size_t taken = _taken.load();
    do {
        // Subtracting cannot overflow as taken + bytes could. A failed exchange reloads taken, so
        // the check runs again on the fresh count.
        if (bytes > _capacity - taken) return false;
    } while (!_taken.compare_exchange_weak(taken, taken + bytes));
    return true;
}

void BodyMemoryBudget::GiveBack(std::size_t bytes) { _taken.fetch_sub(bytes); }

}  // namespace propwash::server
