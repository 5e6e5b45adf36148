/*
 * Turns HTTP requests that are already parsed into BackendService calls, and their outcomes into
 * JSON or HTML answers. One table, kRoutes, drives it: the body limit, the session check and the
 * choice of thread are looked up there from method and path, and Answer runs the handler of the
 * same row. JSON handlers decode the body, call the service and wrap the result under "data" or
 * the failure under "error", with a status derived from the error code. The recovery page handlers
 * read form fields and answer HTML instead. Admit is meant to run before the body is read; Answer
 * does not repeat its session check, so handlers pass the bearer token on to the service
 * themselves.
 */
#include "server/http/ApiRoutes.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/core/BackendService.h"
#include "server/http/FormFields.h"
#include "server/http/RecoveryPage.h"
#include "server/http/RequestDecoder.h"

namespace propwash::server {
namespace {

using nlohmann::json;

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kHtmlType = "text/html; charset=utf-8";
// Every request but a player-data update is a few short fields (the recovery form included).
constexpr std::size_t kSmallBodyMaxBytes = 16 * 1024;

std::string Dump(const json& value) {
    // Replace, never throw: a stray byte in stored text must not turn an answer into a crash.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Codes not listed, such as InvalidEmail, InvalidPassword or UnknownFunction, fall through to 400.
// A new code for a server-side failure needs its own line here, or clients are told that their
// request was wrong.
int StatusFor(const std::string& code) {
    if (code == "NotLoggedIn" || code == "InvalidEmailOrPassword" || code == "InvalidDeviceCredential") return 401;
    if (code == "WrongPassword") return 403;
    if (code == "AccountNotFound" || code == "NotFound") return 404;
    if (code == "EmailAlreadyRegistered") return 409;
    if (code == "DataTooLarge") return 413;
    if (code == "DataUpdateRateExceeded" || code == "APIRequestRateExceeded" || code == "TooManyAttempts") return 429;
    if (code == "InternalError") return 500;
    if (code == "ServiceUnavailable") return 503;
    return 400;
}

ApiResponse ErrorResponse(const ServiceError& error) {
    ApiResponse res;
    res.status = StatusFor(error.code);
    // With the default limits a failed-login bucket per account refills 10 tokens in 600 s, which
    // is one every 60 s.
    if (error.code == "TooManyAttempts") res.headers.emplace_back("Retry-After", "60");
    // These buckets refill much faster: by default 30 / 15 s = 2 updates and 300 / 60 s = 5 calls
    // per second, so 2 s bring back about 4 and 10 tokens.
    if (error.code == "DataUpdateRateExceeded" || error.code == "APIRequestRateExceeded") {
        res.headers.emplace_back("Retry-After", "2");
    }
    res.contentType = kJsonType;
    // A braced pair whose first element is a string becomes an object member, so this gives
    // {"error":{"code":"NotLoggedIn","message":"Not logged in"}}.
    res.body = Dump(json{{"error", {{"code", error.code}, {"message", error.message}}}});
    res.errorCode = error.code;
    return res;
}

ApiResponse DataResponse(const json& data) {
    ApiResponse res;
    res.contentType = kJsonType;
    res.body = Dump(json{{"data", data}});
    return res;
}

// Calls toJson only on success. A failed outcome that carries no error still gets a proper answer,
// InternalError with status 500.
template <class T, class ToJson>
ApiResponse Answer(const Outcome<T>& outcome, ToJson toJson) {
    if (outcome.ok()) return DataResponse(toJson(*outcome.value));
    return ErrorResponse(outcome.error.value_or(ServiceError::InternalError()));
}

// Decodes the body; on success hands the request to `serve`, else answers the error.
template <class Request, class Serve>
ApiResponse WithRequest(const Outcome<Request>& decoded, Serve serve) {
    // A body that does not decode is answered here, so the service is never called with half-read
    // fields.
    if (!decoded.ok()) return ErrorResponse(decoded.error.value_or(ServiceError::InternalError()));
    return serve(*decoded.value);
}

// An explicit object, because a default json is null: clients get {"data":{}} rather than
// {"data":null}.
json EmptyObject(const Unit&) { return json::object(); }

json SessionJson(const SessionInfo& session) {
    json answer = {{"sessionToken", session.sessionToken},
                   {"playerId", session.playerId},
                   {"newlyCreated", session.newlyCreated},
                   {"expiresAt", session.expiresAtUnix}};
    // Left out rather than sent empty, so the presence of the field tells a client that it has a
    // credential to keep.
    if (!session.deviceCredential.empty()) answer["deviceCredential"] = session.deviceCredential;
    return answer;
}

std::string BearerToken(const ApiRequest& req) { return RequestDecoder::BearerToken(req.authorization); }
RequestContext ContextOf(const ApiRequest& req) { return RequestContext{req.clientAddress}; }

// Handlers of the JSON routes: each decodes its request, calls the service, builds the answer.

ApiResponse LoginWithEmail(BackendService& service, const ApiRequest& req) {
    // The lambda runs inside WithRequest, while the decoded temporary and the request are still
    // alive, so capturing by reference holds. The other handlers rely on the same.
    return WithRequest(RequestDecoder::DecodeEmailCredentials(req.body), [&](const RequestDecoder::EmailCredentials& login) {
        return Answer(service.LoginWithEmail(ContextOf(req), login.email, login.password), SessionJson);
    });
}

ApiResponse LoginWithCustomId(BackendService& service, const ApiRequest& req) {
    return WithRequest(RequestDecoder::DecodeCustomIdLogin(req.body), [&](const RequestDecoder::CustomIdLogin& login) {
        return Answer(service.LoginWithCustomId(ContextOf(req), login.customId, login.createAccount), SessionJson);
    });
}

ApiResponse Register(BackendService& service, const ApiRequest& req) {
    return WithRequest(RequestDecoder::DecodeEmailCredentials(req.body), [&](const RequestDecoder::EmailCredentials& login) {
        return Answer(service.RegisterWithEmail(ContextOf(req), login.email, login.password), SessionJson);
    });
}

ApiResponse SendRecovery(BackendService& service, const ApiRequest& req) {
    return WithRequest(RequestDecoder::DecodeRecoveryRequest(req.body), [&](const RequestDecoder::RecoveryRequest& ask) {
        return Answer(service.SendAccountRecoveryEmail(ContextOf(req), ask.email, ask.titleId), EmptyObject);
    });
}

// The object made here is wrapped once more by DataResponse, so the entries arrive as
// {"data":{"data":{...}}}.
ApiResponse TitleData(BackendService& service, const ApiRequest& req) {
    return Answer(service.GetTitleData(BearerToken(req)),
                  [](const std::map<std::string, std::string>& data) { return json{{"data", data}}; });
}

ApiResponse ExecuteFunction(BackendService& service, const ApiRequest& req) {
    return WithRequest(RequestDecoder::DecodeFunctionCall(req.body), [&](const RequestDecoder::FunctionCall& call) {
        return Answer(service.ExecuteFunction(BearerToken(req), call.functionName), [&](const json& result) {
            return json{{"functionName", call.functionName}, {"result", result}};
        });
    });
}

ApiResponse GetPlayerData(BackendService& service, const ApiRequest& req) {
    return Answer(service.GetPlayerData(BearerToken(req)), [](const std::map<std::string, PlayerDataValue>& data) {
        // Starts as an object so that a player without entries gets {"entries":{}} and not null.
        json entries = json::object();
        for (const auto& [name, entry] : data) {
            entries[name] = {{"value", entry.value}, {"lastUpdated", entry.lastUpdated}};
        }
        return json{{"entries", entries}};
    });
}

ApiResponse UpdatePlayerData(BackendService& service, const ApiRequest& req) {
    return WithRequest(RequestDecoder::DecodePlayerDataUpdate(req.body), [&](const RequestDecoder::PlayerDataUpdate& update) {
        return Answer(service.UpdatePlayerData(BearerToken(req), update.entries), EmptyObject);
    });
}

// Does not go through WithRequest, so the body cannot cause a decoding error. An empty credential
// ends only the session; otherwise session and device credential go to the service in one call.
ApiResponse Logout(BackendService& service, const ApiRequest& req) {
    const std::string credential = RequestDecoder::LogoutDeviceCredential(req.body);
    if (credential.empty()) return Answer(service.RevokeSession(BearerToken(req)), EmptyObject);
    return Answer(service.RevokeSessionAndDevice(BearerToken(req), credential), EmptyObject);
}

ApiResponse LoginWithDevice(BackendService& service, const ApiRequest& req) {
    return WithRequest(RequestDecoder::DecodeDeviceLogin(req.body), [&](const RequestDecoder::DeviceLogin& login) {
        return Answer(service.LoginWithDeviceCredential(ContextOf(req), login.deviceCredential), SessionJson);
    });
}

// Needs both the session, which Admit checks first, and the password. A wrong password answers 403
// and a lost session 401, so a client can tell whether to ask again or log in again.
ApiResponse DeleteAccount(BackendService& service, const ApiRequest& req) {
    return WithRequest(RequestDecoder::DecodeAccountDeletion(req.body), [&](const RequestDecoder::AccountDeletion& ask) {
        return Answer(service.DeleteAccount(ContextOf(req), BearerToken(req), ask.password), EmptyObject);
    });
}

ApiResponse ExportAccount(BackendService& service, const ApiRequest& req) {
    return Answer(service.ExportAccount(BearerToken(req)), [](const json& exported) { return exported; });
}

// Answers outside the usual "data" and "error" wrapping, and leaves errorCode empty even with
// status 503.
ApiResponse Health(BackendService& service, const ApiRequest&) {
    const bool healthy = service.Healthy();
    ApiResponse res;
    res.status = healthy ? 200 : 503;
    res.contentType = kJsonType;
    res.body = Dump(json{{"status", healthy ? "ok" : "unavailable"}});
    return res;
}

// Whether the process answers at all, touching nothing that may wait: for a balancer that probes
// often (/health asks the storage).
ApiResponse Live(BackendService&, const ApiRequest&) {
    ApiResponse res;
    res.status = 200;
    res.contentType = kJsonType;
    // The same text that Health produces when all is well, so a probe can read both alike.
    res.body = R"({"status":"ok"})";
    return res;
}

// The recovery page.

ApiResponse Page(int status, const std::string& html) {
    ApiResponse res;
    res.status = status;
    // The token rides in the URL: keep it out of caches and of the Referer of anything linked.
    res.headers.emplace_back("Referrer-Policy", "no-referrer");
    // Nothing loads by default: inline styles work, forms post only to this origin and no site may
    // frame the page. A script, image or font added to the page stays blocked until this policy
    // allows it.
    res.headers.emplace_back("Content-Security-Policy",
                             "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; frame-ancestors 'none'");
    res.headers.emplace_back("X-Content-Type-Options", "nosniff");
    res.contentType = kHtmlType;
    res.body = html;
    return res;
}

ApiResponse ShowRecoveryForm(BackendService& service, const ApiRequest& req) {
    const std::string token = FormFields(req.query).Get("token");
    if (!service.IsRecoveryTokenUsable(token)) return Page(400, RecoveryPage::LinkUnusable());
    // SubmitRecoveryForm takes the token from the posted fields, not from the URL, so the form has
    // to carry it along.
    return Page(200, RecoveryPage::Form(token, ""));
}

ApiResponse SubmitRecoveryForm(BackendService& service, const ApiRequest& req) {
    const FormFields form(req.body);
    const std::string token = form.Get("token");
    const std::string password = form.Get("password");
    // Compared before the service is called, so a mistyped repeat does not spend the token and the
    // form can come back with it.
    if (password != form.Get("confirm")) return Page(400, RecoveryPage::Form(token, "Пароли не совпадают"));
    Outcome<Unit> outcome = service.CompleteAccountRecovery(ContextOf(req), token, password);
    if (outcome.ok()) return Page(200, RecoveryPage::Done());
    const ServiceError error = outcome.error.value_or(ServiceError::InternalError());
    // A dead link gets a page without the form, since no retry with that token can work. A refused
    // password gets the form again with the reason. Other failures, such as TooManyAttempts with
    // 429, get a plain refusal page.
    if (error.code == "InvalidRecoveryToken") return Page(400, RecoveryPage::LinkUnusable());
    if (error.code == "InvalidPassword") return Page(400, RecoveryPage::Form(token, error.message));
    return Page(StatusFor(error.code), RecoveryPage::Refused(error.message));
}

// One row of the table. The handler is a plain function pointer, so a handler cannot carry state
// of its own and receives the service on every call.
struct Route {
    const char* method;
    const char* path;
    bool needsSession;  // the session is checked before the body is read
    // Chooses in BodyLimit between the configured payload limit and the small one.
    bool largeBody;
    ApiResponse (*handler)(BackendService&, const ApiRequest&);
    bool answersInline = false;  // never waits (no storage, no hashing): answered on the I/O thread
};

// Rows are filled by position: needsSession comes first, then largeBody. Setting needsSession also
// makes AdmitNeedsStorage true. A path may appear once per method, as /recover does; of two rows
// with the same method and path only the first would be reached.
const Route kRoutes[] = {
    {"POST", "/v1/login/email", false, false, LoginWithEmail},
    {"POST", "/v1/login/custom-id", false, false, LoginWithCustomId},
    {"POST", "/v1/login/device", false, false, LoginWithDevice},
    {"POST", "/v1/register", false, false, Register},
    {"POST", "/v1/recovery/send", false, false, SendRecovery},
    {"POST", "/v1/title-data", true, false, TitleData},
    {"POST", "/v1/functions/execute", true, false, ExecuteFunction},
    {"POST", "/v1/player-data/get", true, false, GetPlayerData},
    {"POST", "/v1/player-data/update", true, true, UpdatePlayerData},
    {"POST", "/v1/logout", false, false, Logout},  // an unknown token is already logged out
    {"POST", "/v1/account/delete", true, false, DeleteAccount},
    {"POST", "/v1/account/export", true, false, ExportAccount},
    {"GET", "/health", false, false, Health},
    {"GET", "/live", false, false, Live, true},
    {"GET", "/recover", false, false, ShowRecoveryForm},
    {"POST", "/recover", false, false, SubmitRecoveryForm},
};

// Compares method and path exactly, including case, so "/health/" finds nothing. A known path with
// another method finds nothing either and is answered 404. The pointer leads into the static table
// and stays valid.
const Route* FindRoute(const ApiRequest& req) {
    for (const Route& route : kRoutes) {
        if (req.method == route.method && req.path == route.path) return &route;
    }
    return nullptr;
}

}  // namespace

ApiRoutes::ApiRoutes(BackendService& service, std::size_t payloadMaxBytes)
    : _service(service), _payloadMaxBytes(payloadMaxBytes) {}

// The configured limit also caps the small one: with 2 MiB configured, an update may send 2 MiB
// and a login 16384 bytes; with 8 KiB configured, both get 8 KiB. An unknown route gets the small
// limit.
std::size_t ApiRoutes::BodyLimit(const ApiRequest& head) const {
    const Route* route = FindRoute(head);
    return route && route->largeBody ? _payloadMaxBytes : std::min(_payloadMaxBytes, kSmallBodyMaxBytes);
}

// Works from the request line and headers alone. nullopt means go on and read the body; a response
// means send it and stop. The session may still end before the handler runs, which is why handlers
// present the token again.
std::optional<ApiResponse> ApiRoutes::Admit(const ApiRequest& head) {
    const Route* route = FindRoute(head);
    if (!route) return Error("NotFound", "No such route");
    if (!route->needsSession) return std::nullopt;
    Outcome<Unit> session = _service.CheckSession(BearerToken(head));
    if (!session.ok()) return ErrorResponse(session.error.value_or(ServiceError::InternalError()));
    return std::nullopt;
}

// Tells in advance whether Admit will call the service. It must follow the same condition as
// Admit; an unknown route gives false because its 404 comes from the table alone.
bool ApiRoutes::AdmitNeedsStorage(const ApiRequest& head) const {
    const Route* route = FindRoute(head);
    return route && route->needsSession;
}

bool ApiRoutes::AnswersInline(const ApiRequest& request) const {
    const Route* route = FindRoute(request);
    return route && route->answersInline;
}

// Looks the route up again rather than relying on Admit for it, so an unknown path gets a 404 here
// too.
ApiResponse ApiRoutes::Answer(const ApiRequest& request) {
    const Route* route = FindRoute(request);
    if (!route) return Error("NotFound", "No such route");
    return route->handler(_service, request);
}

// Lists each path once in table order: the 16 rows give 15 paths, because /recover has two. The
// comparison is by text, not by pointer.
std::vector<std::string> ApiRoutes::Paths() {
    std::vector<std::string> paths;
    for (const Route& route : kRoutes) {
        if (std::find(paths.begin(), paths.end(), route.path) == paths.end()) paths.emplace_back(route.path);
    }
    return paths;
}

// The status follows from the code through StatusFor, so "NotFound" gives 404 and a code not
// listed there gives 400.
ApiResponse ApiRoutes::Error(const std::string& code, const std::string& message) {
    return ErrorResponse(ServiceError{code, message});
}

ApiResponse ApiRoutes::BodyTooLarge() { return ErrorResponse(ServiceError::DataTooLarge("request body too large")); }

ApiResponse ApiRoutes::HeadersTooLarge() {
    ApiResponse res = ErrorResponse(ServiceError::InvalidRequest("request headers too large or too many"));
    // InvalidRequest would map to 400. Only the status changes; the code in the body and in
    // errorCode stays InvalidRequest.
    res.status = 431;
    return res;
}

ApiResponse ApiRoutes::Busy() {
    ApiResponse res = ErrorResponse(ServiceError::ServiceUnavailable());
    // ErrorResponse adds no Retry-After for ServiceUnavailable, so this is the only one. If it
    // ever did, the answer would carry two.
    res.headers.emplace_back("Retry-After", "1");
    // Storage is fine: metrics must not count this with the storage failures.
    res.errorCode = "ServiceBusy";
    return res;
}

ApiResponse ApiRoutes::Malformed() { return ErrorResponse(ServiceError::InvalidRequest("malformed HTTP request")); }

ApiResponse ApiRoutes::MissingHost() {
    return ErrorResponse(ServiceError::InvalidRequest("an HTTP/1.1 request carries one Host header"));
}

// The fixed message tells the client nothing about what went wrong inside; the status is 500.
ApiResponse ApiRoutes::InternalError() { return ErrorResponse(ServiceError::InternalError()); }

}  // namespace propwash::server
