/*
 * Keeps timed callbacks in a map by id, beside a heap of queue items ordered by due time and then
 * by arming order. Start and re-arms go through Arm, which stamps the entry with a fresh sequence
 * number. Stopping leaves the heap alone, so RunDue drops a popped item whose entry is gone or
 * carries another number. Owners are held as raw pointers and dereferenced here, so their routines
 * must be stopped before they are freed.
 */
#include "engine/RoutineScheduler.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "shared/Log.h"
#include "engine/Component.h"

namespace propwash::platform {
namespace {

// Due times are sums of float waits; a routine is due when this close.
constexpr double kDueTolerance = 1e-6;

// Shared by both clocks so that a handle names one routine whichever clock it waits on.
std::uint64_t NextRoutineId() {
    // Starts at 1 because id 0 is the handle that names nothing.
    static std::uint64_t next = 1;
    return next++;
}

double DueAfter(double from, float seconds) {
    if (std::isnan(seconds)) {
        Log::Warning("A routine wait of NaN seconds never ends");
        return std::numeric_limits<double>::infinity();
    }
    return from + static_cast<double>(seconds);
}

}  // namespace

RoutineHandle RoutineScheduler::Start(Component& owner, double now, float seconds,
                                      std::function<void(Routine&)> body) {
    std::uint64_t id = NextRoutineId();
    Entry& entry = _entries[id];
    entry.owner = &owner;
    entry.body = std::move(body);
    // Never in the pass that is running (or in a pass begun earlier): always a later one.
    Arm(id, entry, DueAfter(now, seconds), _pass + 1);
    return RoutineHandle{id};
}

// The new sequence number makes older queue items of this id stale. An infinite due time is not
// queued: the entry then stays in the map, counted, until it is stopped.
void RoutineScheduler::Arm(std::uint64_t id, Entry& entry, double due, std::uint64_t firstPass) {
    entry.due = due;
    entry.sequence = _nextSequence++;
    entry.firstPass = firstPass;
    if (std::isfinite(due)) _queue.push({due, entry.sequence, id});
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    auto it = _entries.find(handle.id);
    if (it == _entries.end()) return;
    // A running entry is only marked, and RunDue erases it when the body returns.
    if (it->second.running) {
        it->second.stopped = true;
    } else {
        _entries.erase(it);
    }
}

void RoutineScheduler::StopAllOf(const Component& owner) {
    StopWhere([&owner](const Component& candidate) { return &candidate == &owner; });
}

// Ends the routines for whose owner shouldStop returns true.
void RoutineScheduler::StopWhere(const std::function<bool(const Component&)>& shouldStop) {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (!shouldStop(*it->second.owner)) {
            ++it;
        } else if (it->second.running) {
            it->second.stopped = true;
            ++it;
        } else {
            it = _entries.erase(it);
        }
    }
}

// Also true while the routine is merely waiting; false as soon as it is stopped, even if its body
// has yet to return.
bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    auto it = _entries.find(handle.id);
    return it != _entries.end() && !it->second.stopped;
}

bool RoutineScheduler::OwnerMayRun(const Component& owner) const {
    return !owner._dead && !owner._pendingDestroy && owner.gameObject().activeInHierarchy();
}

int RoutineScheduler::RunDue(double now) {
    ++_pass;
    _inPass = true;
    int ran = 0;
    std::vector<QueueItem> later;  // due, but started during this pass
    while (!_queue.empty()) {
        QueueItem item = _queue.top();
        if (item.due > now + kDueTolerance) break;
        _queue.pop();
        auto it = _entries.find(item.id);
        if (it == _entries.end() || it->second.sequence != item.sequence) continue;  // stopped or re-armed
        Entry& entry = it->second;
        if (entry.firstPass > _pass) {
            later.push_back(item);
            continue;
        }
        // The routine ends here rather than pausing, so reactivating the owner does not bring it
        // back.
        if (!OwnerMayRun(*entry.owner)) {
            _entries.erase(it);
            continue;
        }
        if (entry.lastPass != _pass) {
            entry.lastPass = _pass;
            entry.runsInPass = 0;
        }
        if (++entry.runsInPass > kMaxRunsPerRoutinePerPass) {
            Log::Warning("A routine re-armed too often in one frame; it continues next frame");
            // The item keeps its due time and sequence, so it still matches its entry in the next
            // pass.
            entry.firstPass = _pass + 1;
            later.push_back(item);
            continue;
        }

        double due = entry.due;
        Routine routine(RoutineHandle{item.id}, *entry.owner, _kind, due);
        std::function<void(Routine&)> body = std::move(entry.body);
        entry.running = true;
        body(routine);
        ++ran;

        it = _entries.find(item.id);  // the body may have started routines (the map may rehash)
        if (it == _entries.end()) continue;
        Entry& after = it->second;
        after.running = false;
        // A stop during the run wins over Again.
        if (after.stopped || !routine.rearmed()) {
            _entries.erase(it);
            continue;
        }
        after.body = std::move(body);
        // A positive wait may run again in this pass: due at 1.0 with waits of 0.1 and now at
        // 1.25, it runs for 1.0, 1.1 and 1.2, and 1.3 stays queued. A wait of 0 would still be due
        // at once and spin up to the run limit, so it moves to the next pass.
        bool positiveWait = routine._againSeconds > 0.0f;
        Arm(item.id, after, DueAfter(due, routine._againSeconds), positiveWait ? _pass : _pass + 1);
    }
    // Put back only after the loop, which would otherwise keep popping these items, as they are
    // still due.
    for (const QueueItem& item : later) _queue.push(item);
    _inPass = false;
    return ran;
}

}  // namespace propwash::platform
