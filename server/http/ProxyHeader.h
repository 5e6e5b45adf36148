#pragma once

#include <boost/asio/ip/address.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace propwash::server {

// The PROXY protocol header (HAProxy's, version 1 text or version 2 binary) that a TCP load
// balancer sends first on each connection to name the client it is relaying.
struct ProxyHeader {
    enum class State { Incomplete, Invalid, Complete };

    State state = State::Incomplete;
    std::size_t length = 0;  // bytes of the header, when complete
    // The client; empty for a connection the proxy makes itself (health checks: LOCAL, UNKNOWN).
    std::optional<boost::asio::ip::address> source;

    static constexpr std::size_t kMaxLength = 16 + 2048;

    // Reads the header from the first bytes of a connection.
    static ProxyHeader Parse(std::string_view received);
    // Whether a connection that may not send one starts like one (so it can be refused plainly).
    static bool StartsLikeOne(std::string_view received);
};

}  // namespace propwash::server
