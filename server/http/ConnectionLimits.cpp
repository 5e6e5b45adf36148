/*
 * Keeps a total and a count per address under one mutex, so each check and its increment are one
 * step. A connection enters by TryOpen, or by TryOpenForProxy and perhaps TryHandToClient, and
 * Close must be given the address it was last counted under.
 */
#include "server/http/ConnectionLimits.h"

namespace propwash::server {

ConnectionLimits::ConnectionLimits(std::size_t maxTotal, std::size_t maxPerAddress)
    : _maxTotal(maxTotal), _maxPerAddress(maxPerAddress) {}

bool ConnectionLimits::TryOpen(const std::string& address) {
    std::lock_guard lock(_mutex);
    if (_total >= _maxTotal) return false;
    std::size_t& fromAddress = _perAddress[address];
    if (fromAddress >= _maxPerAddress) return false;
    ++fromAddress;
    ++_total;
    return true;
}

bool ConnectionLimits::TryOpenForProxy() {
    std::lock_guard lock(_mutex);
    if (_total >= _maxTotal) return false;
    ++_total;
    return true;
}

bool ConnectionLimits::TryHandToClient(const std::string& address) {
    std::lock_guard lock(_mutex);
    std::size_t& fromAddress = _perAddress[address];
    if (fromAddress >= _maxPerAddress) return false;
    // The total stays as it is: TryOpenForProxy has counted this connection already.
    ++fromAddress;
    return true;
}

void ConnectionLimits::Close(const std::string& address) {
    std::lock_guard lock(_mutex);
    if (address.empty()) {
        if (_total > 0) --_total;
        return;
    }
    auto found = _perAddress.find(address);
    if (found == _perAddress.end()) return;
    --_total;
    // Dropping the entry at zero keeps the map from growing with each address ever seen.
    if (--found->second == 0) _perAddress.erase(found);
}

std::size_t ConnectionLimits::Open() const {
    std::lock_guard lock(_mutex);
    return _total;
}

}  // namespace propwash::server
