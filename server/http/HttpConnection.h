#pragma once

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "server/core/LogText.h"
#include "shared/Log.h"
#include "server/http/ApiRoutes.h"
#include "server/http/BodyMemoryBudget.h"
#include "server/http/ConnectionLimits.h"
#include "server/http/CorsPolicy.h"
#include "server/http/FailedRequestLog.h"
#include "server/http/HttpApiOptions.h"
#include "server/http/HttpConnectionControl.h"
#include "server/http/HttpConnectionShared.h"
#include "server/http/HttpMetrics.h"
#include "server/http/MetricsEndpoint.h"
#include "server/http/ProxyHeader.h"
#include "server/http/TrustedProxies.h"

namespace propwash::server {

// One client connection, plain TCP (Stream = beast::tcp_stream) or TLS over it. Runs on the
// context of one I/O thread and never blocks it: reading and writing are asynchronous, and the
// service's calls go to the worker pool (the routes that never wait are answered in place). Each phase has one deadline for all of it (the TLS
// handshake, a request's headers from their first byte, its body, the answer), and an idle
// keep-alive connection one for its next request's first byte; none restarts when a byte arrives.
// Headers are limited in size and count and the body in size whatever its transfer encoding, as
// they are read. A request that needs a session has it checked before its body is read.
// The client is the TCP peer unless the peer is a trusted proxy: then a PROXY header (when the
// server expects them) names it for the whole connection, and X-Forwarded-For for each request.
template <class Stream>
class HttpConnection : public HttpConnectionControl, public std::enable_shared_from_this<HttpConnection<Stream>> {
public:
    // `fromTrustedProxy`: the peer is a trusted proxy, counted in `limits` as one.
    HttpConnection(Stream stream, const boost::asio::ip::address& peer, bool fromTrustedProxy, std::uint64_t id,
                   HttpConnectionShared& shared)
        : _stream(std::move(stream)),
          _connectionAddress(peer),
          _address(peer.to_string()),
          _countedAs(fromTrustedProxy ? std::string() : _address),
          _expectsProxyHeader(fromTrustedProxy && shared.options.proxyProtocol),
          _id(id),
          _shared(shared),
          _buffer(shared.options.headerMaxBytes + kReadChunkBytes) {}

    ~HttpConnection() override {
        ReleaseBody();
        _shared.closed(_id, _countedAs);
    }

    void Run() override {
        boost::asio::dispatch(_stream.get_executor(), [self = this->shared_from_this()] {
            if (self->_expectsProxyHeader) return self->ReadProxyHeader();
            self->Begin();
        });
    }

    void BeginStop() override {
        boost::asio::post(_stream.get_executor(), [self = this->shared_from_this()] {
            self->_stopping = true;
            // Between requests or still reading one: nothing is owed to this client yet.
            if (self->_phase != Phase::Working && self->_phase != Phase::Writing) self->Close();
        });
    }

    void ForceClose() override {
        boost::asio::post(_stream.get_executor(), [self = this->shared_from_this()] { self->Close(); });
    }

private:
    static constexpr bool kTls = !std::is_same_v<Stream, boost::beast::tcp_stream>;
    static constexpr std::size_t kReadChunkBytes = 64 * 1024;
    // After an answer that ends the connection early (the body unread), unread bytes are drained
    // for a moment, so the client gets the answer rather than a reset.
    static constexpr std::size_t kDrainMaxBytes = 4 * 1024 * 1024;
    static constexpr std::chrono::seconds kDrainTime{2};

    enum class Phase { Idle, Headers, Body, Working, Writing, Closed };
    using Parser = boost::beast::http::request_parser<boost::beast::http::string_body>;
    using Response = boost::beast::http::response<boost::beast::http::string_body>;

    boost::beast::tcp_stream& Tcp() { return boost::beast::get_lowest_layer(_stream); }

    std::string_view Buffered() const {
        return {static_cast<const char*>(_buffer.data().data()), _buffer.size()};
    }

    void Begin() {
        if constexpr (kTls) {
            Handshake();
        } else {
            ReadNextRequest();
        }
    }

    // The PROXY header comes before anything else, TLS included; one deadline for all of it.
    void ReadProxyHeader() {
        _phase = Phase::Headers;
        Tcp().expires_after(_shared.options.headerDeadline);
        ReadMoreOfProxyHeader();
    }

    void ReadMoreOfProxyHeader() {
        Tcp().async_read_some(_buffer.prepare(kReadChunkBytes),
                              [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t bytes) {
                                  if (ec) return self->Close();
                                  self->_buffer.commit(bytes);
                                  self->OnProxyHeaderBytes();
                              });
    }

    void OnProxyHeaderBytes() {
        const ProxyHeader header = ProxyHeader::Parse(Buffered());
        if (header.state == ProxyHeader::State::Incomplete) return ReadMoreOfProxyHeader();
        if (header.state == ProxyHeader::State::Invalid) {
            NoteRefusedConnection("connection refused: a trusted proxy sent no valid PROXY header");
            return Close();
        }
        _buffer.consume(header.length);
        if (header.source && !AdoptClient(*header.source)) return Close();
        Begin();
    }

    // From now on the connection is the client's: its address and its share of the per-address cap.
    bool AdoptClient(const boost::asio::ip::address& client) {
        std::string address = client.to_string();
        if (!_shared.limits.TryHandToClient(address)) {
            _address = std::move(address);
            NoteRefusedConnection("connection refused: too many open connections");
            return false;
        }
        _countedAs = address;
        _address = std::move(address);
        _connectionAddress = client;
        return true;
    }

    void NoteRefusedConnection(std::string_view why) {
        if (_shared.options.logFailedRequests) _shared.failedRequests.Note(_address, std::string(why) + " from " + _address);
    }

    void Handshake() {
        if constexpr (kTls) {
            _phase = Phase::Headers;
            Tcp().expires_after(_shared.options.headerDeadline);
            // Bytes read with the PROXY header may already be the start of the TLS handshake. (The
            // default argument satisfies Beast 1.81's check, which names the unbuffered signature.)
            _stream.async_handshake(boost::asio::ssl::stream_base::server, _buffer.data(),
                                    [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t used = 0) {
                                        if (ec) return self->Close();
                                        self->_buffer.consume(used);
                                        self->ReadNextRequest();
                                    });
        }
    }

    void ReadNextRequest() {
        _phase = Phase::Idle;
        if (_stopping) return Close();
        _request = ApiRequest{};
        _parser.emplace();
        _parser->header_limit(static_cast<std::uint32_t>(_shared.options.headerMaxBytes));
        _parser->body_limit(_shared.options.payloadMaxBytes);
        if (_buffer.size() > 0) return ReadHeaders();
        // Waiting for the next request's first byte: the idle keep-alive deadline.
        Tcp().expires_after(std::chrono::seconds(_shared.options.keepAliveTimeoutSeconds));
        _stream.async_read_some(_buffer.prepare(kReadChunkBytes),
                                [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t bytes) {
                                    if (ec) return self->Close();
                                    self->_buffer.commit(bytes);
                                    self->ReadHeaders();
                                });
    }

    void ReadHeaders() {
        // Only a trusted proxy may name the client, and only where the server expects it to.
        if (_answered == 0 && ProxyHeader::StartsLikeOne(Buffered())) {
            NoteRefusedConnection("connection refused: PROXY header not accepted");
            return Close();
        }
        _phase = Phase::Headers;
        _requestStart = std::chrono::steady_clock::now();
        Tcp().expires_after(_shared.options.headerDeadline);
        boost::beast::http::async_read_header(
            _stream, _buffer, *_parser,
            [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t) { self->OnHeaders(ec); });
    }

    void OnHeaders(boost::beast::error_code ec) {
        namespace http = boost::beast::http;
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
            return Refuse(ApiRoutes::HeadersTooLarge());
        }
        if (ec == http::error::body_limit) return Refuse(ApiRoutes::BodyTooLarge());
        if (ec) return RefuseOrClose(ec);
        const auto& head = _parser->get();
        if (static_cast<std::size_t>(std::distance(head.begin(), head.end())) > _shared.options.headerMaxCount) {
            return Refuse(ApiRoutes::HeadersTooLarge());
        }
        FillRequestHead(head);
        // HTTP/1.1 requires exactly one Host (RFC 9112 section 3.2); HTTP/1.0 health checks may send none.
        if (head.version() >= 11 && head.count(http::field::host) != 1) return Refuse(ApiRoutes::MissingHost());
        const std::size_t bodyLimit = _shared.routes.BodyLimit(_request);
        if (_parser->content_length() && *_parser->content_length() > bodyLimit) {
            return Refuse(ApiRoutes::BodyTooLarge());
        }
        _parser->body_limit(bodyLimit);
        _keepAlive = head.keep_alive();
        // A preflight is answered from its headers; the connection closes after it, body or not.
        if (std::optional<ApiResponse> preflight = _shared.cors.Preflight(_request)) return Write(std::move(*preflight), false);
        if (_shared.metricsEndpoint.Serves(_request)) {
            return Write(_shared.metricsEndpoint.Answer(_request), _keepAlive && _parser->is_done());
        }
        if (!_shared.routes.AdmitNeedsStorage(_request)) {
            std::optional<ApiResponse> refusal = _shared.routes.Admit(_request);
            if (refusal) return Refuse(std::move(*refusal));
            return ReadBody();
        }
        _phase = Phase::Working;
        boost::asio::post(_shared.workers, [self = this->shared_from_this()] {
            std::optional<ApiResponse> refusal = self->AdmitSafely();
            boost::asio::post(self->_stream.get_executor(), [self, refusal = std::move(refusal)]() mutable {
                if (refusal) return self->Refuse(std::move(*refusal));
                if (self->_stopping) return self->Close();
                self->ReadBody();
            });
        });
    }

    void FillRequestHead(const boost::beast::http::request<boost::beast::http::string_body>& head) {
        namespace http = boost::beast::http;
        _request = ApiRequest{};
        _request.method = std::string(head.method_string());
        const std::string_view target = head.target();
        const std::size_t question = target.find('?');
        _request.path = std::string(target.substr(0, question));
        if (question != std::string_view::npos) _request.query = std::string(target.substr(question + 1));
        _request.authorization = std::string(head[http::field::authorization]);
        _request.contentType = std::string(head[http::field::content_type]);
        _request.origin = std::string(head[http::field::origin]);
        _request.clientAddress =
            _shared.proxies.Trusts(_connectionAddress) ? _shared.proxies.ClientAddress(_connectionAddress, ForwardedFor(head)) : _address;
    }

    static std::string ForwardedFor(const boost::beast::http::request<boost::beast::http::string_body>& head) {
        std::string joined;
        auto [first, last] = head.equal_range("X-Forwarded-For");
        for (auto field = first; field != last; ++field) {
            if (!joined.empty()) joined += ',';
            joined += field->value();
        }
        return joined;
    }

    // Who sent the request being answered (before its headers are read: the connection's client).
    const std::string& ClientAddress() const { return _request.clientAddress.empty() ? _address : _request.clientAddress; }

    void ReadBody() {
        if (_parser->is_done()) return Work();
        // A chunked body may grow to the route's limit, so that much is set aside for it.
        const std::size_t share = _parser->content_length().value_or(_shared.routes.BodyLimit(_request));
        if (!_shared.bodyMemory.TryTake(share)) return Refuse(ApiRoutes::Busy());
        _bodyShare = share;
        _phase = Phase::Body;
        Tcp().expires_after(_shared.options.bodyDeadline);
        boost::beast::http::async_read(_stream, _buffer, *_parser,
                                       [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t) {
                                           if (ec == boost::beast::http::error::body_limit) {
                                               return self->Refuse(ApiRoutes::BodyTooLarge());
                                           }
                                           if (ec) return self->RefuseOrClose(ec);
                                           self->Work();
                                       });
    }

    void Work() {
        _phase = Phase::Working;
        Tcp().expires_never();
        _request.body = std::move(_parser->get().body());
        _parser.reset();
        if (_shared.routes.AnswersInline(_request)) {
            ApiResponse response = AnswerSafely();
            ReleaseBody();
            return Write(std::move(response), _keepAlive);
        }
        boost::asio::post(_shared.workers, [self = this->shared_from_this()] {
            ApiResponse response = self->AnswerSafely();
            boost::asio::post(self->_stream.get_executor(), [self, response = std::move(response)]() mutable {
                self->ReleaseBody();
                self->Write(std::move(response), self->_keepAlive);
            });
        });
    }

    std::optional<ApiResponse> AdmitSafely() {
        try {
            return _shared.routes.Admit(_request);
        } catch (...) {
            Log::Error("unexpected exception admitting " + _request.method + " " + LogText::Printable(_request.path));
            return ApiRoutes::InternalError();
        }
    }

    ApiResponse AnswerSafely() {
        try {
            return _shared.routes.Answer(_request);
        } catch (...) {
            Log::Error("unexpected exception answering " + _request.method + " " +
                             LogText::Printable(_request.path));
            return ApiRoutes::InternalError();
        }
    }

    // A request the parser could not read gets a 400; a connection that failed, hung up or ran out
    // of time is just closed.
    void RefuseOrClose(boost::beast::error_code ec) {
        namespace http = boost::beast::http;
        const bool malformed = ec.category() == make_error_code(http::error::bad_method).category() &&
                               ec != http::error::end_of_stream && ec != http::error::partial_message;
        if (malformed) return Refuse(ApiRoutes::Malformed());
        Close();
    }

    void Refuse(ApiResponse response) { Write(std::move(response), false); }

    void Write(ApiResponse answer, bool keepAlive) {
        namespace http = boost::beast::http;
        if (_phase == Phase::Closed) return;
        _phase = Phase::Writing;
        ++_answered;
        _shared.metrics.Record(_request.path, answer.status, answer.errorCode,
                               std::chrono::duration<double>(std::chrono::steady_clock::now() - _requestStart).count());
        keepAlive = keepAlive && !_stopping && _answered < _shared.options.keepAliveMaxRequests;
        if (answer.status >= 400 && _shared.options.logFailedRequests) {
            _shared.failedRequests.Note(ClientAddress(), _request.method + " " + _request.path + " -> " +
                                                             std::to_string(answer.status) + " from " + ClientAddress());
        }
        _shared.cors.Allow(_request, answer);
        _response = std::make_unique<Response>(static_cast<http::status>(answer.status), 11);
        if (!answer.contentType.empty()) _response->set(http::field::content_type, answer.contentType);
        _response->set(http::field::cache_control, "no-store");
        for (const auto& [name, value] : answer.headers) _response->set(name, value);
        _response->body() = std::move(answer.body);
        _response->keep_alive(keepAlive);
        _response->prepare_payload();
        Tcp().expires_after(_shared.options.writeDeadline);
        http::async_write(_stream, *_response,
                          [self = this->shared_from_this(), keepAlive](boost::beast::error_code ec, std::size_t) {
                              self->_response.reset();
                              if (ec) return self->Close();
                              if (!keepAlive) return self->DrainAndClose();
                              self->ReadNextRequest();
                          });
    }

    void DrainAndClose() {
        boost::beast::error_code ignored;
        Tcp().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
        Tcp().expires_after(kDrainTime);
        _buffer.clear();
        Drain();
    }

    void Drain() {
        Tcp().async_read_some(_buffer.prepare(kReadChunkBytes),
                              [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t bytes) {
                                  self->_drained += bytes;
                                  self->_buffer.clear();
                                  if (ec || self->_drained > kDrainMaxBytes) return self->Close();
                                  self->Drain();
                              });
    }

    void Close() {
        if (_phase == Phase::Closed) return;
        _phase = Phase::Closed;
        boost::beast::error_code ignored;
        Tcp().socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        Tcp().close();
    }

    // The answered (or abandoned) request's body goes, and its share of the memory budget with it.
    void ReleaseBody() {
        std::string().swap(_request.body);
        _shared.bodyMemory.GiveBack(std::exchange(_bodyShare, 0));
    }

    Stream _stream;
    boost::asio::ip::address _connectionAddress;  // the peer, or the client its PROXY header named
    std::string _address;                         // the same as text
    std::string _countedAs;                       // as counted in `limits`: empty for a proxy's
    bool _expectsProxyHeader;
    std::uint64_t _id;
    HttpConnectionShared& _shared;
    boost::beast::flat_buffer _buffer;
    std::optional<Parser> _parser;
    ApiRequest _request;
    std::unique_ptr<Response> _response;
    Phase _phase = Phase::Idle;
    bool _keepAlive = true;
    bool _stopping = false;
    std::size_t _answered = 0;
    std::chrono::steady_clock::time_point _requestStart;
    std::size_t _drained = 0;
    std::size_t _bodyShare = 0;  // taken from the shared body memory budget for the current request
};

}  // namespace propwash::server
