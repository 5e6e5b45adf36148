#pragma once

#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/IpRange.h"

namespace propwash::server {

// The reverse proxies and load balancers (--trusted-proxy) whose word on the client's address is
// taken. Only a peer inside one of the ranges may name the client, through X-Forwarded-For or a
// PROXY protocol header; what anyone else sends is ignored, so a player cannot choose the address
// the per-address limits count.
class TrustedProxies {
public:
    TrustedProxies() = default;
    // Every entry a CIDR block or an address; false with the bad entry in `error` otherwise.
    static bool Parse(const std::vector<std::string>& ranges, TrustedProxies& parsed, std::string& error);

    bool Empty() const { return _ranges.empty(); }
    bool Trusts(const boost::asio::ip::address& address) const;

    // The client behind `peer`: the peer itself unless it is trusted; then the right-most address of
    // `forwardedFor` (the X-Forwarded-For values, joined by commas) that is not a trusted proxy. When
    // every hop is trusted, the left-most; when a hop cannot be read, the last trusted one before it.
    std::string ClientAddress(const boost::asio::ip::address& peer, std::string_view forwardedFor) const;

    // One X-Forwarded-For entry: "203.0.113.7", "2001:db8::7", "[2001:db8::7]", with or without a port.
    static std::optional<boost::asio::ip::address> ParseForwardedEntry(std::string_view entry);

private:
    std::vector<IpRange> _ranges;
};

}  // namespace propwash::server
