#include "online/HttpBackendGateway.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <utility>

#include "shared/Log.h"
#include "online/HttpTransportErrors.h"

namespace propwash::platform {
namespace {

BackendError BadAnswer() {
    BackendError error = BackendError::FailedToReceiveData();
    error.code = "BadAnswer";
    return error;
}

std::string TextOf(const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

bool HasUsableNonLoopbackInterface() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) return true;  // cannot tell: let the request decide
    bool usable = false;
    for (const ifaddrs* it = interfaces; it && !usable; it = it->ifa_next) {
        if (!it->ifa_addr) continue;
        const int family = it->ifa_addr->sa_family;
        const unsigned flags = it->ifa_flags;
        usable = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                 !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(interfaces);
    return usable;
}

}  // namespace

HttpBackendGateway::HttpBackendGateway(ServerEndpoint endpoint, HttpBackendSettings settings)
    : _endpoint(std::move(endpoint)), _settings(std::move(settings)) {}

HttpBackendGateway::~HttpBackendGateway() = default;

BackendResult<BackendSession> HttpBackendGateway::LoginWithEmail(const std::string& email,
                                                                 const std::string& password) {
    return ToSession(Post("/v1/login/email", {{"email", email}, {"password", password}}, ""));
}

BackendResult<BackendSession> HttpBackendGateway::LoginWithCustomId(const std::string& customId,
                                                                    bool createAccount) {
    return ToSession(Post("/v1/login/custom-id", {{"customId", customId}, {"createAccount", createAccount}}, ""));
}

BackendResult<BackendSession> HttpBackendGateway::RegisterWithEmail(const std::string& email,
                                                                    const std::string& password) {
    return ToSession(Post("/v1/register", {{"email", email}, {"password", password}}, ""));
}

BackendResult<BackendDone> HttpBackendGateway::SendAccountRecoveryEmail(const std::string& email,
                                                                        const std::string& titleId) {
    return ToDone(Post("/v1/recovery/send", {{"email", email}, {"titleId", titleId}}, ""));
}

BackendResult<std::map<std::string, std::string>> HttpBackendGateway::GetTitleData(const std::string& token) {
    using TitleData = std::map<std::string, std::string>;
    auto answer = Post("/v1/title-data", nlohmann::json::object(), token);
    if (!answer.Ok()) return BackendResult<TitleData>::Failure(answer.Error());
    const nlohmann::json& data = answer.Value();
    const auto found = data.find("data");
    if (found == data.end() || !found->is_object()) return BackendResult<TitleData>::Failure(BadAnswer());
    TitleData titleData;
    for (const auto& [key, value] : found->items()) titleData[key] = TextOf(value);
    return BackendResult<TitleData>::Success(std::move(titleData));
}

BackendResult<nlohmann::json> HttpBackendGateway::ExecuteFunction(const std::string& token,
                                                                  const std::string& functionName) {
    auto answer = Post("/v1/functions/execute", {{"functionName", functionName}}, token);
    if (!answer.Ok()) return answer;
    const auto found = answer.Value().find("result");
    if (found == answer.Value().end()) return BackendResult<nlohmann::json>::Failure(BadAnswer());
    return BackendResult<nlohmann::json>::Success(*found);
}

BackendResult<std::map<std::string, PlayerDataEntry>> HttpBackendGateway::GetPlayerData(const std::string& token) {
    using Entries = std::map<std::string, PlayerDataEntry>;
    auto answer = Post("/v1/player-data/get", nlohmann::json::object(), token);
    if (!answer.Ok()) return BackendResult<Entries>::Failure(answer.Error());
    const auto found = answer.Value().find("entries");
    if (found == answer.Value().end() || !found->is_object()) return BackendResult<Entries>::Failure(BadAnswer());
    Entries entries;
    for (const auto& [name, entry] : found->items()) {
        if (!entry.is_object() || !entry.contains("value") || !entry["value"].is_string()) {
            return BackendResult<Entries>::Failure(BadAnswer());
        }
        const auto updated = entry.find("lastUpdated");
        entries[name] = {entry["value"].get<std::string>(),
                         updated != entry.end() && updated->is_string() ? updated->get<std::string>() : ""};
    }
    return BackendResult<Entries>::Success(std::move(entries));
}

BackendResult<BackendDone> HttpBackendGateway::UpdatePlayerData(const std::string& token,
                                                                const std::map<std::string, std::string>& data) {
    return ToDone(Post("/v1/player-data/update", {{"data", data}}, token));
}

BackendResult<BackendDone> HttpBackendGateway::RevokeSession(const std::string& token) {
    return ToDone(Post("/v1/logout", nlohmann::json::object(), token));
}

bool HttpBackendGateway::IsReachable() const {
    if (!_lastTransportOk.load()) return false;
    return ServerEndpoint::IsLoopbackHost(_endpoint.host) || HasUsableNonLoopbackInterface();
}

BackendResult<nlohmann::json> HttpBackendGateway::Post(const std::string& route, const nlohmann::json& body,
                                                       const std::string& token) {
    std::string payload;
    try {
        payload = body.dump();
    } catch (const nlohmann::json::exception&) {
        return BackendResult<nlohmann::json>::Failure({"InvalidRequest", "Invalid text encoding in request"});
    }
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);

    auto connection = BorrowConnection();
    const auto started = std::chrono::steady_clock::now();
    httplib::Result result = connection->Post((_endpoint.pathPrefix + route).c_str(), headers, payload,
                                              "application/json");
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    if (!result) {
        const httplib::Error error = result.error();
        // A connection that failed may hold a broken socket: do not hand it to the next request.
        connection.reset();
        _lastTransportOk = false;
        BackendError failure = TransportFailure(error, elapsed);
        Log::Warning("backend: " + route + " to " + _endpoint.Describe() + " failed (" + httplib::to_string(error) +
                     "): " + failure.message);
        return BackendResult<nlohmann::json>::Failure(std::move(failure));
    }
    ReturnConnection(std::move(connection));
    _lastTransportOk = true;
    return ReadAnswer(*result);
}

BackendResult<nlohmann::json> HttpBackendGateway::ReadAnswer(const httplib::Response& response) const {
    const nlohmann::json answer = nlohmann::json::parse(response.body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object()) {
        Log::Warning("backend: unreadable answer with status " + std::to_string(response.status));
        return BackendResult<nlohmann::json>::Failure(BadAnswer());
    }
    if (response.status == 200) {
        const auto data = answer.find("data");
        if (data == answer.end()) return BackendResult<nlohmann::json>::Failure(BadAnswer());
        return BackendResult<nlohmann::json>::Success(*data);
    }
    const auto error = answer.find("error");
    if (error == answer.end() || !error->is_object()) return BackendResult<nlohmann::json>::Failure(BadAnswer());
    const auto code = error->find("code");
    const auto message = error->find("message");
    if (code == error->end() || message == error->end() || !code->is_string() || !message->is_string()) {
        return BackendResult<nlohmann::json>::Failure(BadAnswer());
    }
    return BackendResult<nlohmann::json>::Failure({code->get<std::string>(), message->get<std::string>()});
}

BackendError HttpBackendGateway::TransportFailure(httplib::Error error, std::chrono::milliseconds elapsed) const {
    HttpTransportErrors::Attempt attempt;
    attempt.error = error;
    attempt.elapsed = elapsed;
    switch (error) {
        case httplib::Error::Connection: attempt.timeout = _settings.connectTimeout; break;
        case httplib::Error::Write: attempt.timeout = _settings.writeTimeout; break;
        default: attempt.timeout = _settings.readTimeout; break;
    }
    const std::string host = _endpoint.host;
    attempt.hostResolves = [host] { return HttpTransportErrors::HostResolves(host); };
    return HttpTransportErrors::Classify(attempt);
}

std::unique_ptr<httplib::ClientImpl> HttpBackendGateway::BorrowConnection() {
    {
        std::lock_guard lock(_poolMutex);
        if (!_idleConnections.empty()) {
            auto connection = std::move(_idleConnections.back());
            _idleConnections.pop_back();
            return connection;
        }
    }
    return OpenConnection();
}

void HttpBackendGateway::ReturnConnection(std::unique_ptr<httplib::ClientImpl> connection) {
    std::lock_guard lock(_poolMutex);
    _idleConnections.push_back(std::move(connection));
}

std::unique_ptr<httplib::ClientImpl> HttpBackendGateway::OpenConnection() const {
    std::unique_ptr<httplib::ClientImpl> connection;
    if (_endpoint.secure) {
        auto secure = std::make_unique<httplib::SSLClient>(_endpoint.host, _endpoint.port);
        secure->enable_server_certificate_verification(true);
        if (!_settings.caCertificatePath.empty()) secure->set_ca_cert_path(_settings.caCertificatePath.c_str());
        connection = std::move(secure);
    } else {
        connection = std::make_unique<httplib::ClientImpl>(_endpoint.host, _endpoint.port);
    }
    connection->set_connection_timeout(_settings.connectTimeout);
    connection->set_read_timeout(_settings.readTimeout);
    connection->set_write_timeout(_settings.writeTimeout);
    connection->set_tcp_nodelay(true);
    connection->set_keep_alive(true);
    return connection;
}

BackendResult<BackendSession> HttpBackendGateway::ToSession(BackendResult<nlohmann::json> answer) {
    if (!answer.Ok()) return BackendResult<BackendSession>::Failure(answer.Error());
    const nlohmann::json& data = answer.Value();
    const auto token = data.find("sessionToken");
    const auto player = data.find("playerId");
    if (token == data.end() || !token->is_string() || token->get<std::string>().empty() || player == data.end() ||
        !player->is_string()) {
        return BackendResult<BackendSession>::Failure(BadAnswer());
    }
    BackendSession session;
    session.token = token->get<std::string>();
    session.playerId = player->get<std::string>();
    const auto created = data.find("newlyCreated");
    session.newlyCreated = created != data.end() && created->is_boolean() && created->get<bool>();
    const auto expires = data.find("expiresAt");
    if (expires != data.end() && expires->is_number_integer()) session.expiresAtUnix = expires->get<std::int64_t>();
    return BackendResult<BackendSession>::Success(std::move(session));
}

BackendResult<BackendDone> HttpBackendGateway::ToDone(BackendResult<nlohmann::json> answer) {
    if (!answer.Ok()) return BackendResult<BackendDone>::Failure(answer.Error());
    return BackendResult<BackendDone>::Success({});
}

}  // namespace propwash::platform
