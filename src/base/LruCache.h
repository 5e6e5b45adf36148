#pragma once

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace propwash::platform {

// A bounded map that forgets the least recently used entry first. Each entry has a cost (bytes of
// texture memory, or 1); the cache keeps the sum of costs and the entry count under their limits.
// Not thread-safe: the renderers use it on the main thread only.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LruCache {
public:
    LruCache(std::size_t maxEntries, std::size_t maxCost) : _maxEntries(maxEntries), _maxCost(maxCost) {}

    // The value for key, marked as just used; nullptr when absent.
    Value* Find(const Key& key) {
        auto found = _index.find(key);
        if (found == _index.end()) return nullptr;
        _order.splice(_order.begin(), _order, found->second);
        return &found->second->value;
    }

    // Stores value under key (replacing an older one) and evicts until within the limits. The
    // entry just stored is kept even when it alone exceeds the cost limit.
    Value& Put(const Key& key, Value value, std::size_t cost = 1) {
        Erase(key);
        _order.push_front(Entry{key, std::move(value), cost});
        _index.emplace(key, _order.begin());
        _totalCost += cost;
        EvictOverLimit();
        return _order.front().value;
    }

    void Erase(const Key& key) {
        auto found = _index.find(key);
        if (found == _index.end()) return;
        _totalCost -= found->second->cost;
        _order.erase(found->second);
        _index.erase(found);
    }

    void Clear() {
        _index.clear();
        _order.clear();
        _totalCost = 0;
    }

    std::size_t Size() const { return _index.size(); }
    std::size_t TotalCost() const { return _totalCost; }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t cost;
    };

    void EvictOverLimit() {
        while (_order.size() > 1 && (_order.size() > _maxEntries || _totalCost > _maxCost)) {
            Entry& oldest = _order.back();
            _totalCost -= oldest.cost;
            _index.erase(oldest.key);
            _order.pop_back();
        }
    }

    std::size_t _maxEntries;
    std::size_t _maxCost;
    std::size_t _totalCost = 0;
    std::list<Entry> _order;  // most recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> _index;
};

}  // namespace propwash::platform
