/*
 * Turns backend calls into JSON requests and their replies into typed results. A call method names
 * a route, builds the body and picks a converter; Send serialises the body, posts it and runs the
 * reply. ReadAnswer first strips the common envelope, "data" on status 200 and "error" otherwise,
 * so converters see just the inner value. They pass an earlier failure through, and turn an answer
 * of the wrong shape into a BadAnswer error.
 */
#include "online/HttpBackendGateway.h"

#include <utility>

#include "shared/Log.h"

namespace propwash::platform {
namespace {

// Starts from FailedToReceiveData and replaces the code, so callers can tell a malformed answer
// from one that never came.
BackendError BadAnswer() {
    BackendError error = BackendError::FailedToReceiveData();
    error.code = "BadAnswer";
    return error;
}

// A string is taken as it is, without quotes; anything else becomes its JSON text. So "5" and 5
// both give 5, and an object gives its serialised form.
std::string TextOf(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

}  // namespace

HttpBackendGateway::HttpBackendGateway(ServerEndpoint endpoint, HttpBackendSettings settings)
    : HttpBackendGateway(HttpTransport::For(std::move(endpoint), std::move(settings))) {}

// Accepts any transport; the other constructor delegates here with the one HttpTransport::For
// makes for the platform.
HttpBackendGateway::HttpBackendGateway(std::unique_ptr<HttpTransport> transport) : _transport(std::move(transport)) {}

HttpBackendGateway::~HttpBackendGateway() = default;

void HttpBackendGateway::LoginWithEmail(const std::string& email, const std::string& password,
                                        GatewayRequest<BackendSession> request) {
    // Only the route is filled in, since a login has no session token to send yet.
    Send({"/v1/login/email"}, {{"email", email}, {"password", password}}, std::move(request), ToSession);
}

void HttpBackendGateway::LoginWithCustomId(const std::string& customId, bool createAccount,
                                           GatewayRequest<BackendSession> request) {
    Send({"/v1/login/custom-id"}, {{"customId", customId}, {"createAccount", createAccount}}, std::move(request),
         ToSession);
}

void HttpBackendGateway::RegisterWithEmail(const std::string& email, const std::string& password,
                                           GatewayRequest<BackendSession> request) {
    Send({"/v1/register"}, {{"email", email}, {"password", password}}, std::move(request), ToSession);
}

void HttpBackendGateway::LoginWithDeviceCredential(const std::string& deviceCredential,
                                                   GatewayRequest<BackendSession> request) {
    Send({"/v1/login/device"}, {{"deviceCredential", deviceCredential}}, std::move(request), ToSession);
}

void HttpBackendGateway::SendAccountRecoveryEmail(const std::string& email, const std::string& titleId,
                                                  GatewayRequest<BackendDone> request) {
    Send({"/v1/recovery/send"}, {{"email", email}, {"titleId", titleId}}, std::move(request), ToDone);
}

void HttpBackendGateway::GetTitleData(const std::string& token,
                                      GatewayRequest<std::map<std::string, std::string>> request) {
    // The explicit empty object matters: a default-constructed json would be sent as null instead
    // of {}.
    Send({"/v1/title-data", token}, nlohmann::json::object(), std::move(request), ToTitleData);
}

void HttpBackendGateway::ExecuteFunction(const std::string& token, const std::string& functionName,
                                         GatewayRequest<nlohmann::json> request) {
    Send({"/v1/functions/execute", token}, {{"functionName", functionName}}, std::move(request), ToFunctionResult);
}

void HttpBackendGateway::GetPlayerData(const std::string& token,
                                       GatewayRequest<std::map<std::string, PlayerDataEntry>> request) {
    Send({"/v1/player-data/get", token}, nlohmann::json::object(), std::move(request), ToEntries);
}

void HttpBackendGateway::UpdatePlayerData(const std::string& token, const std::map<std::string, std::string>& data,
                                          GatewayRequest<BackendDone> request) {
    // A save made just before the page closes must still arrive.
    Send({"/v1/player-data/update", token, "", /*outlivesPage=*/true}, {{"data", data}}, std::move(request), ToDone);
}

void HttpBackendGateway::DeleteAccount(const std::string& token, const std::string& password,
                                       GatewayRequest<BackendDone> request) {
    nlohmann::json body = nlohmann::json::object();
    // Without a password the member is left out, so the body is {} and not an empty password.
    if (!password.empty()) body["password"] = password;
    Send({"/v1/account/delete", token}, body, std::move(request), ToDone);
}

void HttpBackendGateway::ExportAccount(const std::string& token, GatewayRequest<nlohmann::json> request) {
    Send({"/v1/account/export", token}, nlohmann::json::object(), std::move(request), ToExport);
}

void HttpBackendGateway::RevokeSession(const std::string& token, const std::string& deviceCredential,
                                       GatewayRequest<BackendDone> request) {
    nlohmann::json body = nlohmann::json::object();
    if (!deviceCredential.empty()) body["deviceCredential"] = deviceCredential;
    // A logout is often the last thing a page does, so like a save it is marked to outlive the
    // page.
    Send({"/v1/logout", token, "", /*outlivesPage=*/true}, body, std::move(request), ToDone);
}

bool HttpBackendGateway::IsReachable() const { return _transport->IsReachable(); }

// Each path runs the reply once: on an unserialisable body, on a transport error, or with the
// converted answer. `read` is a plain function pointer and the lambda does not capture the
// gateway, so an answer touches no gateway state.
template <class T>
void HttpBackendGateway::Send(HttpTransport::Request request, const nlohmann::json& body, GatewayRequest<T> call,
                              BackendResult<T> (*read)(BackendResult<nlohmann::json>)) {
    try {
        request.jsonBody = body.dump();
    } catch (const nlohmann::json::exception&) {
        // dump throws on text that is not valid UTF-8. The reply then runs before Send returns,
        // and nothing is posted.
        call.reply(BackendResult<T>::Failure({"InvalidRequest", "Invalid text encoding in request"}));
        return;
    }
    _transport->Post(std::move(request), call.cancel, [reply = std::move(call.reply), read](HttpTransport::Outcome outcome) {
        // An error here means that no HTTP answer came. A status such as 403 arrives as an Answer
        // and is judged by ReadAnswer.
        if (auto* failure = std::get_if<BackendError>(&outcome)) {
            reply(BackendResult<T>::Failure(std::move(*failure)));
            return;
        }
        reply(read(ReadAnswer(std::get<HttpTransport::Answer>(outcome))));
    });
}

BackendResult<std::map<std::string, std::string>> HttpBackendGateway::ToTitleData(BackendResult<nlohmann::json> answer) {
    using TitleData = std::map<std::string, std::string>;
    if (!answer.Ok()) return BackendResult<TitleData>::Failure(answer.Error());
    const nlohmann::json& data = answer.Value();
    // This is a second "data" inside the envelope's own: the body {"data":{"data":{"laps":3}}}
    // reaches this point as {"data":{"laps":3}} and yields laps = "3".
    const auto found = data.find("data");
    if (found == data.end() || !found->is_object()) return BackendResult<TitleData>::Failure(BadAnswer());
    TitleData titleData;
    for (const auto& [key, value] : found->items()) titleData[key] = TextOf(value);
    return BackendResult<TitleData>::Success(std::move(titleData));
}

BackendResult<nlohmann::json> HttpBackendGateway::ToFunctionResult(BackendResult<nlohmann::json> answer) {
    if (!answer.Ok()) return answer;
    const auto found = answer.Value().find("result");
    // The member must be present, but its value may have any type, null included.
    if (found == answer.Value().end()) return BackendResult<nlohmann::json>::Failure(BadAnswer());
    return BackendResult<nlohmann::json>::Success(*found);
}

BackendResult<std::map<std::string, PlayerDataEntry>> HttpBackendGateway::ToEntries(BackendResult<nlohmann::json> answer) {
    using Entries = std::map<std::string, PlayerDataEntry>;
    if (!answer.Ok()) return BackendResult<Entries>::Failure(answer.Error());
    const auto found = answer.Value().find("entries");
    if (found == answer.Value().end() || !found->is_object()) return BackendResult<Entries>::Failure(BadAnswer());
    Entries entries;
    for (const auto& [name, entry] : found->items()) {
        if (!entry.is_object() || !entry.contains("value") || !entry["value"].is_string()) {
            // One malformed entry fails the whole call, so the caller never takes a partial map
            // for the player's full data.
            return BackendResult<Entries>::Failure(BadAnswer());
        }
        const auto updated = entry.find("lastUpdated");
        // The timestamp is optional: when it is missing or not a string, the entry is kept with an
        // empty one.
        entries[name] = {entry["value"].get<std::string>(),
                         updated != entry.end() && updated->is_string() ? updated->get<std::string>() : ""};
    }
    return BackendResult<Entries>::Success(std::move(entries));
}

BackendResult<nlohmann::json> HttpBackendGateway::ReadAnswer(const HttpTransport::Answer& response) {
    // With exceptions switched off, parse returns a discarded value for malformed text, so an HTML
    // error page ends as BadAnswer instead of throwing inside the transport's callback.
    const nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        // Logs the status but not the body, which may carry a session token.
        Log::Warning("backend: unreadable answer with status " + std::to_string(response.status));
        return BackendResult<nlohmann::json>::Failure(BadAnswer());
    }
    // Only 200 counts as success. A 201 with "data" would be searched for "error" below and end as
    // BadAnswer.
    if (response.status == 200) {
        const auto data = answer.find("data");
        if (data == answer.end()) return BackendResult<nlohmann::json>::Failure(BadAnswer());
        return BackendResult<nlohmann::json>::Success(*data);
    }
    const auto error = answer.find("error");
    if (error == answer.end() || !error->is_object()) return BackendResult<nlohmann::json>::Failure(BadAnswer());
    const auto code = error->find("code");
    const auto message = error->find("message");
    // Both texts are required: {"error":{"code":"X","message":"Y"}} becomes the error X with
    // message Y, while a lone code gives BadAnswer.
    if (code == error->end() || message == error->end() || !code->is_string() || !message->is_string()) {
        return BackendResult<nlohmann::json>::Failure(BadAnswer());
    }
    return BackendResult<nlohmann::json>::Failure({code->get<std::string>(), message->get<std::string>()});
}

BackendResult<BackendSession> HttpBackendGateway::ToSession(BackendResult<nlohmann::json> answer) {
    if (!answer.Ok()) return BackendResult<BackendSession>::Failure(answer.Error());
    const nlohmann::json& data = answer.Value();
    // find returns end() on a value that is not an object, so null or an array also falls into the
    // BadAnswer branch below.
    const auto token = data.find("sessionToken");
    const auto player = data.find("playerId");
    // An empty token is refused too: the browser transport sends no Authorization header for one,
    // so later calls would go out without a session.
    if (token == data.end() || !token->is_string() || token->get<std::string>().empty() || player == data.end() ||
        !player->is_string()) {
        return BackendResult<BackendSession>::Failure(BadAnswer());
    }
    BackendSession session;
    session.token = token->get<std::string>();
    session.playerId = player->get<std::string>();
    // From here on the members are optional. One that is missing or has the wrong type leaves the
    // default of BackendSession: false, 0 or an empty string.
    const auto created = data.find("newlyCreated");
    session.newlyCreated = created != data.end() && created->is_boolean() && created->get<bool>();
    const auto expires = data.find("expiresAt");
    if (expires != data.end() && expires->is_number_integer()) session.expiresAtUnix = expires->get<std::int64_t>();
    const auto credential = data.find("deviceCredential");
    if (credential != data.end() && credential->is_string()) session.deviceCredential = credential->get<std::string>();
    return BackendResult<BackendSession>::Success(std::move(session));
}

// Hands the exported object on unchanged; any other JSON type is a BadAnswer.
BackendResult<nlohmann::json> HttpBackendGateway::ToExport(BackendResult<nlohmann::json> answer) {
    if (answer.Ok() && !answer.Value().is_object()) return BackendResult<nlohmann::json>::Failure(BadAnswer());
    return answer;
}

// Ignores what the data holds, but ReadAnswer has already required the member: {"data":null}
// succeeds, while a bare {} with status 200 fails.
BackendResult<BackendDone> HttpBackendGateway::ToDone(BackendResult<nlohmann::json> answer) {
    if (!answer.Ok()) return BackendResult<BackendDone>::Failure(answer.Error());
    return BackendResult<BackendDone>::Success({});
}

}  // namespace propwash::platform
