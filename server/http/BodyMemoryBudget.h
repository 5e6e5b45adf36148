#pragma once

#include <atomic>
#include <cstddef>

namespace propwash::server {

// The bytes every connection together may hold in request bodies at once. A body takes its share
// (its announced length, or the route's limit when chunked) before it is read and gives it back once
// its request is answered, so many large bodies at once are refused instead of filling the memory.
class BodyMemoryBudget {
public:
    explicit BodyMemoryBudget(std::size_t bytes) : _capacity(bytes) {}

    // True (and the bytes taken) when they fit beside what is taken already.
    bool TryTake(std::size_t bytes);
    void GiveBack(std::size_t bytes);

private:
    const std::size_t _capacity;
    std::atomic<std::size_t> _taken{0};
};

}  // namespace propwash::server
