#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace propwash::server {

// Counts open connections in all and per peer address, so one address (or everyone) cannot hold
// more than its share of sockets and memory. Thread-safe.
class ConnectionLimits {
public:
    ConnectionLimits(std::size_t maxTotal, std::size_t maxPerAddress);

    // Counts a new connection when both limits leave room; false (nothing counted) otherwise.
    bool TryOpen(const std::string& address);
    // A trusted proxy's connection counts in the total only: it carries many clients.
    bool TryOpenForProxy();
    // A proxy's connection that has named its one client (a PROXY header) counts for that client
    // from now on; false (still counted for the proxy) when the client has no room left.
    bool TryHandToClient(const std::string& address);
    // `address` as counted: empty for a proxy's connection.
    void Close(const std::string& address);
    std::size_t Open() const;

private:
    std::size_t _maxTotal;
    std::size_t _maxPerAddress;
    mutable std::mutex _mutex;
    std::size_t _total = 0;
    std::unordered_map<std::string, std::size_t> _perAddress;
};

}  // namespace propwash::server
