#pragma once

#include <boost/asio/ip/address.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace propwash::server {

// One block of addresses in CIDR notation ("10.0.0.0/8", "2001:db8::/32"; a bare address is a
// block of one). IPv4 peers that reach an IPv6 socket as ::ffff:a.b.c.d are IPv4 here.
class IpRange {
public:
    static std::optional<IpRange> Parse(std::string_view cidr);
    bool Contains(const boost::asio::ip::address& address) const;

    // ::ffff:a.b.c.d becomes a.b.c.d; anything else is returned as it is.
    static boost::asio::ip::address Canonical(const boost::asio::ip::address& address);
    // The address in `text` (no brackets, no port), canonical; nullopt when it is not one.
    static std::optional<boost::asio::ip::address> ParseAddress(std::string_view text);

private:
    IpRange(boost::asio::ip::address network, unsigned prefixBits) : _network(network), _prefixBits(prefixBits) {}

    boost::asio::ip::address _network;
    unsigned _prefixBits;
};

}  // namespace propwash::server
