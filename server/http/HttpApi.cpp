#include "server/http/HttpApi.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "server/core/BackendService.h"
#include "shared/Log.h"
#include "server/http/RecoveryPage.h"
#include "server/http/RequestDecoder.h"

namespace propwash::server {
namespace {

// SO_REUSEADDR only, so a restart can bind at once while old connections linger. cpp-httplib's
// default also sets SO_REUSEPORT, which lets a second server bind a port already in use and share
// its players between two databases; without it a taken port makes serve fail as it should.
void AllowQuickRebind(socket_t socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

using nlohmann::json;

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";

std::string Dump(const json& value) {
    // Replace, never throw: a stray byte in stored text must not turn an answer into a crash.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

int StatusFor(const std::string& code) {
    if (code == "NotLoggedIn" || code == "InvalidEmailOrPassword") return 401;
    if (code == "AccountNotFound") return 404;
    if (code == "EmailAlreadyRegistered") return 409;
    if (code == "DataTooLarge") return 413;
    if (code == "DataUpdateRateExceeded" || code == "APIRequestRateExceeded" || code == "TooManyAttempts") return 429;
    if (code == "InternalError") return 500;
    if (code == "ServiceUnavailable") return 503;
    return 400;
}

void WriteError(httplib::Response& res, const ServiceError& error) {
    res.status = StatusFor(error.code);
    if (error.code == "TooManyAttempts") res.set_header("Retry-After", "60");
    if (error.code == "DataUpdateRateExceeded" || error.code == "APIRequestRateExceeded") {
        res.set_header("Retry-After", "2");
    }
    json body = {{"error", {{"code", error.code}, {"message", error.message}}}};
    res.set_content(Dump(body), kJsonType);
}

void WriteData(httplib::Response& res, const json& data) {
    res.status = 200;
    res.set_content(Dump(json{{"data", data}}), kJsonType);
}

template <class T, class ToJson>
void Answer(httplib::Response& res, const Outcome<T>& outcome, ToJson toJson) {
    if (outcome.ok()) {
        WriteData(res, toJson(*outcome.value));
    } else {
        WriteError(res, outcome.error.value_or(ServiceError::InternalError()));
    }
}

json EmptyObject(const Unit&) { return json::object(); }

json SessionJson(const SessionInfo& session) {
    return {{"sessionToken", session.sessionToken},
            {"playerId", session.playerId},
            {"newlyCreated", session.newlyCreated},
            {"expiresAt", session.expiresAtUnix}};
}

std::string BearerToken(const httplib::Request& req) {
    return RequestDecoder::BearerToken(req.get_header_value("Authorization"));
}

RequestContext ContextOf(const httplib::Request& req) { return RequestContext{req.remote_addr}; }

// Decodes the body with `decode`; on success hands the request to `serve`, else answers the error.
template <class Request, class Serve>
void WithRequest(httplib::Response& res, const Outcome<Request>& decoded, Serve serve) {
    if (!decoded.ok()) return WriteError(res, decoded.error.value_or(ServiceError::InternalError()));
    serve(*decoded.value);
}

// Handlers of the JSON routes: each decodes its request, calls the service, writes the answer.

void LoginWithEmail(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    WithRequest(res, RequestDecoder::DecodeEmailCredentials(req.body), [&](const RequestDecoder::EmailCredentials& login) {
        Answer(res, service.LoginWithEmail(ContextOf(req), login.email, login.password), SessionJson);
    });
}

void LoginWithCustomId(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    WithRequest(res, RequestDecoder::DecodeCustomIdLogin(req.body), [&](const RequestDecoder::CustomIdLogin& login) {
        Answer(res, service.LoginWithCustomId(ContextOf(req), login.customId, login.createAccount), SessionJson);
    });
}

void Register(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    WithRequest(res, RequestDecoder::DecodeEmailCredentials(req.body), [&](const RequestDecoder::EmailCredentials& login) {
        Answer(res, service.RegisterWithEmail(ContextOf(req), login.email, login.password), SessionJson);
    });
}

void SendRecovery(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    WithRequest(res, RequestDecoder::DecodeRecoveryRequest(req.body), [&](const RequestDecoder::RecoveryRequest& ask) {
        Answer(res, service.SendAccountRecoveryEmail(ContextOf(req), ask.email, ask.titleId), EmptyObject);
    });
}

void TitleData(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    Answer(res, service.GetTitleData(BearerToken(req)),
           [](const std::map<std::string, std::string>& data) { return json{{"data", data}}; });
}

void ExecuteFunction(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    WithRequest(res, RequestDecoder::DecodeFunctionCall(req.body), [&](const RequestDecoder::FunctionCall& call) {
        Answer(res, service.ExecuteFunction(BearerToken(req), call.functionName), [&](const json& result) {
            return json{{"functionName", call.functionName}, {"result", result}};
        });
    });
}

void GetPlayerData(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    Answer(res, service.GetPlayerData(BearerToken(req)), [](const std::map<std::string, PlayerDataValue>& data) {
        json entries = json::object();
        for (const auto& [name, entry] : data) {
            entries[name] = {{"value", entry.value}, {"lastUpdated", entry.lastUpdated}};
        }
        return json{{"entries", entries}};
    });
}

void UpdatePlayerData(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    WithRequest(res, RequestDecoder::DecodePlayerDataUpdate(req.body), [&](const RequestDecoder::PlayerDataUpdate& update) {
        Answer(res, service.UpdatePlayerData(BearerToken(req), update.entries), EmptyObject);
    });
}

void Logout(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    Answer(res, service.RevokeSession(BearerToken(req)), EmptyObject);
}

void Health(BackendService& service, const httplib::Request&, httplib::Response& res) {
    bool healthy = service.Healthy();
    res.status = healthy ? 200 : 503;
    res.set_content(Dump(json{{"status", healthy ? "ok" : "unavailable"}}), kJsonType);
}

// The recovery page.

void WritePage(httplib::Response& res, int status, const std::string& html) {
    res.status = status;
    // The token rides in the URL: keep it out of caches and of the Referer of anything linked.
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(html, kHtmlType);
}

void ShowRecoveryForm(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    const std::string token = req.get_param_value("token");
    if (!service.IsRecoveryTokenUsable(token)) return WritePage(res, 400, RecoveryPage::LinkUnusable());
    WritePage(res, 200, RecoveryPage::Form(token, ""));
}

void SubmitRecoveryForm(BackendService& service, const httplib::Request& req, httplib::Response& res) {
    const std::string token = req.get_param_value("token");
    const std::string password = req.get_param_value("password");
    if (password != req.get_param_value("confirm")) {
        return WritePage(res, 400, RecoveryPage::Form(token, "Пароли не совпадают"));
    }
    Outcome<Unit> outcome = service.CompleteAccountRecovery(ContextOf(req), token, password);
    if (outcome.ok()) return WritePage(res, 200, RecoveryPage::Done());
    const ServiceError error = outcome.error.value_or(ServiceError::InternalError());
    if (error.code == "InvalidRecoveryToken") return WritePage(res, 400, RecoveryPage::LinkUnusable());
    if (error.code == "InvalidPassword") return WritePage(res, 400, RecoveryPage::Form(token, error.message));
    WritePage(res, StatusFor(error.code), RecoveryPage::Refused(error.message));
}

}  // namespace

HttpApi::HttpApi(HttpApiOptions options) : _options(std::move(options)) {}

HttpApi::~HttpApi() {
    Stop();
    if (_background.joinable()) _background.join();
}

bool HttpApi::Bind(std::string& error) {
    const bool tls = !_options.tlsCertificateFile.empty() || !_options.tlsPrivateKeyFile.empty();
    if (tls) {
        if (_options.tlsCertificateFile.empty() || _options.tlsPrivateKeyFile.empty()) {
            error = "TLS needs both a certificate and a key";
            return false;
        }
        _server = std::make_unique<httplib::SSLServer>(_options.tlsCertificateFile.c_str(),
                                                       _options.tlsPrivateKeyFile.c_str());
    } else {
        _server = std::make_unique<httplib::Server>();
    }
    if (!_server->is_valid()) {
        error = "cannot load the TLS certificate or key";
        return false;
    }
    ConfigureServer();
    // cpp-httplib listens with a backlog of 5: a burst of players connecting at once (every game
    // reconnecting after a restart) overflows it, and the kernel then drops handshakes that clients
    // already count as made, so their first request fails after a second. Listening again on the
    // bound socket only raises the backlog.
    int listeningSocket = -1;
    _server->set_socket_options([&listeningSocket](socket_t socket) {
        AllowQuickRebind(socket);
        listeningSocket = socket;
    });
    if (_options.port == 0) {
        _port = _server->bind_to_any_port(_options.host);
    } else {
        _port = _server->bind_to_port(_options.host, _options.port) ? _options.port : -1;
    }
    _server->set_socket_options(AllowQuickRebind);
    if (_port < 0) {
        error = "cannot listen on " + _options.host + ":" + std::to_string(_options.port);
        return false;
    }
    if (listeningSocket < 0 || ::listen(listeningSocket, _options.listenBacklog) != 0) {
        Log::Warning("could not raise the listen backlog; bursts of new connections may stall");
    }
    return true;
}

std::string HttpApi::BaseUrl() const {
    const bool tls = !_options.tlsCertificateFile.empty();
    const bool ipv6 = _options.host.find(':') != std::string::npos;
    const std::string host = ipv6 ? "[" + _options.host + "]" : _options.host;
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(_port);
}

void HttpApi::ConfigureServer() {
    // Without TCP_NODELAY on both ends Nagle and delayed ACKs add about 40 ms to every call.
    _server->set_tcp_nodelay(true);
    _server->set_keep_alive_max_count(_options.keepAliveMaxRequests);
    _server->set_keep_alive_timeout(_options.keepAliveTimeoutSeconds);
    _server->set_payload_max_length(_options.payloadMaxBytes);
    _server->set_read_timeout(10, 0);
    _server->set_write_timeout(10, 0);
    const unsigned threads = std::max(1u, _options.threads);
    _server->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    _server->set_default_headers({{"Cache-Control", "no-store"}});

    // Statuses httplib sets itself (404, 413, ...) get the same JSON error shape as ours.
    _server->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        ServiceError error = res.status == 413 ? ServiceError::DataTooLarge("request body too large")
                             : res.status == 404 ? ServiceError{"NotFound", "No such route"}
                                                 : ServiceError::InvalidRequest("malformed HTTP request");
        res.set_content(Dump(json{{"error", {{"code", error.code}, {"message", error.message}}}}), kJsonType);
        return httplib::Server::HandlerResponse::Handled;
    }));
    _server->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        Log::Error("unexpected exception answering " + req.method + " " + req.path);
        WriteError(res, ServiceError::InternalError());
    });
    if (_options.logFailedRequests) {
        _server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            // req.path carries no query string, so recovery tokens never reach this line.
            if (res.status >= 400) {
                Log::Info(req.method + " " + req.path + " -> " + std::to_string(res.status));
            }
        });
    }
}

void HttpApi::AddRoutes(BackendService& service) {
    using Handler = void (*)(BackendService&, const httplib::Request&, httplib::Response&);
    auto bind = [&service](Handler handler) {
        return [&service, handler](const httplib::Request& req, httplib::Response& res) { handler(service, req, res); };
    };
    _server->Post("/v1/login/email", bind(LoginWithEmail));
    _server->Post("/v1/login/custom-id", bind(LoginWithCustomId));
    _server->Post("/v1/register", bind(Register));
    _server->Post("/v1/recovery/send", bind(SendRecovery));
    _server->Post("/v1/title-data", bind(TitleData));
    _server->Post("/v1/functions/execute", bind(ExecuteFunction));
    _server->Post("/v1/player-data/get", bind(GetPlayerData));
    _server->Post("/v1/player-data/update", bind(UpdatePlayerData));
    _server->Post("/v1/logout", bind(Logout));
    _server->Get("/health", bind(Health));
    _server->Get("/recover", bind(ShowRecoveryForm));
    _server->Post("/recover", bind(SubmitRecoveryForm));
}

bool HttpApi::Serve(BackendService& service) {
    if (!_server || _port < 0) return false;
    AddRoutes(service);
    _serving = true;
    if (_stopRequested) {
        _serving = false;
        return true;
    }
    bool served = _server->listen_after_bind();
    _serving = false;
    return served;
}

bool HttpApi::Start(BackendService& service) {
    if (!_server || _port < 0 || _background.joinable()) return false;
    _background = std::thread([this, &service] { Serve(service); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // cpp-httplib 0.11 has no wait_until_ready: poll until the accept loop runs.
    while (!_server->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void HttpApi::Stop() {
    // Stop may come before Serve has entered its accept loop: then Serve sees the request itself,
    // or Stop waits until the loop runs so that stopping it is not lost.
    _stopRequested = true;
    if (!_server) return;
    while (_serving && !_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (_server->is_running() && !_stopIssued.exchange(true)) _server->stop();
}

}  // namespace propwash::server
