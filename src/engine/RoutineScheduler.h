#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "engine/Routine.h"
#include "engine/RoutineHandle.h"

namespace propwash::platform {

class Component;

// Timed routines on one clock. A pass (once a frame) runs every routine that fell due by `now`,
// in due order (ties: the order they were armed), re-armed ones again if their next due time has
// also passed; routines started during a pass wait for a later pass. Owners are checked before each
// run: a component scheduled for destruction, or on an inactive object, does not run.
class RoutineScheduler {
public:
    explicit RoutineScheduler(TimeKind kind) : _kind(kind) {}

    RoutineHandle Start(Component& owner, double now, float seconds, std::function<void(Routine&)> body);
    void Stop(RoutineHandle handle);
    void StopAllOf(const Component& owner);
    // Stops the routines whose owner fails keep (used when objects deactivate or die).
    void StopWhere(const std::function<bool(const Component&)>& shouldStop);
    bool IsRunning(RoutineHandle handle) const;
    int count() const { return static_cast<int>(_entries.size()); }

    // Runs the pass; returns how many routine bodies ran.
    int RunDue(double now);

    // A safety net for a routine re-arming with a tiny wait inside one long frame.
    static constexpr int kMaxRunsPerRoutinePerPass = 1000;

private:
    struct Entry {
        Component* owner;
        double due;
        std::uint64_t sequence;
        std::uint64_t firstPass;  // passes before this never run it
        std::function<void(Routine&)> body;
        bool running = false;
        bool stopped = false;
        std::uint64_t lastPass = 0;
        int runsInPass = 0;
    };
    struct QueueItem {
        double due;
        std::uint64_t sequence;
        std::uint64_t id;
        bool operator>(const QueueItem& o) const {
            return due != o.due ? due > o.due : sequence > o.sequence;
        }
    };

    void Arm(std::uint64_t id, Entry& entry, double due, std::uint64_t firstPass);
    bool OwnerMayRun(const Component& owner) const;

    TimeKind _kind;
    std::unordered_map<std::uint64_t, Entry> _entries;
    std::priority_queue<QueueItem, std::vector<QueueItem>, std::greater<QueueItem>> _queue;
    std::uint64_t _nextId = 1;
    std::uint64_t _nextSequence = 1;
    std::uint64_t _pass = 0;
    bool _inPass = false;
};

}  // namespace propwash::platform
