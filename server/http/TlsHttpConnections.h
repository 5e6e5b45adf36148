#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <cstdint>
#include <memory>

#include "server/http/HttpConnectionControl.h"
#include "server/http/HttpConnectionShared.h"

namespace propwash::server {

// Makes TLS connections (the handshake first, then HTTP as over plain TCP), compiled apart from
// the plain ones (see PlainHttpConnections).
class TlsHttpConnections {
public:
    static std::shared_ptr<HttpConnectionControl> Make(boost::asio::ip::tcp::socket socket,
                                                        boost::asio::ssl::context& tls,
                                                        const boost::asio::ip::address& peer, bool fromTrustedProxy,
                                                        std::uint64_t id, HttpConnectionShared& shared);
};

}  // namespace propwash::server
