/*
 * Makes updates with common entries start one after another while unrelated ones run side by side.
 * Submit merges the new update into a waiting one or appends it, and Finish frees the entries of
 * an answered one; after an append or a Finish, TakeStartable picks what may begin. The caller
 * sends the returned updates and must call Finish for each id, also after a failure, or its
 * entries stay blocked.
 */
#include "online/PlayerDataUpdateQueue.h"

#include <utility>

namespace propwash::platform {

std::vector<PlayerDataUpdateQueue::Update> PlayerDataUpdateQueue::Submit(std::map<std::string, std::string> data,
                                                                         std::string sessionToken,
                                                                         std::uint64_t sessionEpoch, Waiter waiter) {
    std::lock_guard lock(_mutex);
    Update update;
    update.id = _nextId++;
    update.data = std::move(data);
    update.sessionToken = std::move(sessionToken);
    update.sessionEpoch = sessionEpoch;
    update.waiters.push_back(std::move(waiter));

    std::set<std::string> entries;
    for (const auto& [name, value] : update.data) entries.insert(name);

    // Only the latest waiting update that shares an entry may be replaced; replacing an earlier one would
    // let the new value jump ahead of a waiting update of an overlapping entry set.
    for (auto it = _waiting.rbegin(); it != _waiting.rend(); ++it) {
        if (!Touches(*it, entries)) continue;
        if (SameEntries(*it, update) && SameSession(*it, update)) {
            // Inserts before the last element, which is the new update's own waiter: earlier
            // handlers 1 and 2 and the new 3 end up as 1, 2, 3.
            for (auto& earlier : it->waiters) update.waiters.insert(update.waiters.end() - 1, std::move(earlier));
            // The merged update keeps the old id and place in the list. It needs the same entries
            // as before, so nothing new can start.
            update.id = it->id;
            *it = std::move(update);
            return {};
        }
        break;
    }
    _waiting.push_back(std::move(update));
    return TakeStartable();
}

std::vector<PlayerDataUpdateQueue::Update> PlayerDataUpdateQueue::Finish(std::uint64_t updateId) {
    std::lock_guard lock(_mutex);
    _inFlight.erase(updateId);
    return TakeStartable();
}

std::size_t PlayerDataUpdateQueue::WaitingCount() const {
    std::lock_guard lock(_mutex);
    return _waiting.size();
}

std::size_t PlayerDataUpdateQueue::InFlightCount() const {
    std::lock_guard lock(_mutex);
    return _inFlight.size();
}

bool PlayerDataUpdateQueue::SameEntries(const Update& a, const Update& b) {
    if (a.data.size() != b.data.size()) return false;
    auto left = a.data.begin();
    // Maps iterate in key order, so equal key sets match pair by pair; the size check keeps left
    // within its map.
    for (auto right = b.data.begin(); right != b.data.end(); ++left, ++right) {
        if (left->first != right->first) return false;
    }
    return true;
}

bool PlayerDataUpdateQueue::SameSession(const Update& a, const Update& b) {
    return a.sessionEpoch == b.sessionEpoch && a.sessionToken == b.sessionToken;
}

bool PlayerDataUpdateQueue::Touches(const Update& update, const std::set<std::string>& entries) {
    for (const auto& [name, value] : update.data) {
        if (entries.contains(name)) return true;
    }
    return false;
}

// Expects the caller to hold _mutex, which is not recursive, so it must not lock again.
std::vector<PlayerDataUpdateQueue::Update> PlayerDataUpdateQueue::TakeStartable() {
    std::set<std::string> busy;  // entries in flight or claimed by an earlier waiting update
    for (const auto& [id, entries] : _inFlight) busy.insert(entries.begin(), entries.end());

    std::vector<Update> startable;
    for (auto it = _waiting.begin(); it != _waiting.end();) {
        const bool blocked = Touches(*it, busy);
        // Blocked updates claim their entries too: with {A} in flight and {A,B} then {B} waiting,
        // {B} must not pass {A,B}.
        for (const auto& [name, value] : it->data) busy.insert(name);
        if (blocked) {
            ++it;
            continue;
        }
        std::set<std::string> entries;
        for (const auto& [name, value] : it->data) entries.insert(name);
        _inFlight.emplace(it->id, std::move(entries));
        startable.push_back(std::move(*it));
        it = _waiting.erase(it);
    }
    return startable;
}

}  // namespace propwash::platform

