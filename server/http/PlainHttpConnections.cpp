/*
 * Moves an accepted TCP socket into the connection template instantiated for an unencrypted Beast
 * stream and returns it as the control interface callers share across transports.
 */
#include "server/http/PlainHttpConnections.h"

#include "server/http/HttpConnection.h"

namespace propwash::server {

std::shared_ptr<HttpConnectionControl> PlainHttpConnections::Make(boost::asio::ip::tcp::socket socket,
                                                                   const boost::asio::ip::address& peer,
                                                                   bool fromTrustedProxy, std::uint64_t id,
                                                                   HttpConnectionShared& shared) {
    // The socket is moved because Asio sockets cannot be copied.
    auto connection = std::make_shared<HttpConnection<boost::beast::tcp_stream>>(
        boost::beast::tcp_stream(std::move(socket)), peer, fromTrustedProxy, id, shared);
    return connection;
}

}  // namespace propwash::server
