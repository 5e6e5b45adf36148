#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <cstdint>
#include <memory>

#include "server/http/HttpConnectionControl.h"
#include "server/http/HttpConnectionShared.h"

namespace propwash::server {

// Makes plain-TCP connections. The connection template is compiled for each transport in a unit
// of its own (this one and TlsHttpConnections), so neither waits for the other to build.
class PlainHttpConnections {
public:
    // The connection of an accepted socket; it serves from Run until it ends.
    static std::shared_ptr<HttpConnectionControl> Make(boost::asio::ip::tcp::socket socket,
                                                        const boost::asio::ip::address& peer, bool fromTrustedProxy,
                                                        std::uint64_t id, HttpConnectionShared& shared);
};

}  // namespace propwash::server
