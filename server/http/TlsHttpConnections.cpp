/*
 * Wraps an accepted TCP socket in a TLS stream, builds the HTTP connection over it and returns it
 * as an HttpConnectionControl, so the caller never depends on the stream type.
 */
#include "server/http/TlsHttpConnections.h"

#include "server/http/HttpConnection.h"

namespace propwash::server {

std::shared_ptr<HttpConnectionControl> TlsHttpConnections::Make(boost::asio::ip::tcp::socket socket,
                                                                 boost::asio::ssl::context& tls,
                                                                 const boost::asio::ip::address& peer,
                                                                 bool fromTrustedProxy, std::uint64_t id,
                                                                 HttpConnectionShared& shared) {
    using Tls = boost::beast::ssl_stream<boost::beast::tcp_stream>;
    // A socket cannot be copied, so it is moved through the TCP stream into the TLS stream, which
    // the new connection then owns.
    auto connection = std::make_shared<HttpConnection<Tls>>(Tls(boost::beast::tcp_stream(std::move(socket)), tls),
                                                            peer, fromTrustedProxy, id, shared);
    return connection;
}

}  // namespace propwash::server
