/*
 * Turns request bodies into typed requests, or into an error that tells the client which shape was
 * expected. Most decoders go through Decode, which reads the JSON under the default limits and
 * passes the result to a lambda that picks out and copies the fields. LogoutDeviceCredential and
 * BearerToken report no errors and return an empty string when there is nothing usable.
 */
#include "server/http/RequestDecoder.h"

#include <optional>

#include "server/http/JsonBody.h"

namespace propwash::server {
namespace {

// T appears only in the return type, so it cannot be deduced and each caller has to name it.
template <class T>
Outcome<T> Invalid(const std::string& detail) {
    return Outcome<T>::Failure(ServiceError::InvalidRequest(detail));
}

const char* const kNotAnObject = "the body is not one well-formed JSON object of UTF-8 text";

// The figures come from the limits the body was read with, so by default the first message says
// "more than 256 values". Too much text is a different kind of error from the others, which are
// all invalid requests. The default case serves Malformed.
ServiceError RefusalError(JsonBody::Refusal refusal, const JsonBody::Limits& limits) {
    switch (refusal) {
        case JsonBody::Refusal::TooManyValues:
            return ServiceError::InvalidRequest("the body holds more than " + std::to_string(limits.maxValues) +
                                                " values");
        case JsonBody::Refusal::TooDeep:
            return ServiceError::InvalidRequest("the body nests deeper than " + std::to_string(limits.maxDepth) +
                                                " levels");
        case JsonBody::Refusal::TooMuchText:
            return ServiceError::DataTooLarge("the body's texts may hold at most " +
                                              std::to_string(limits.maxTextBytes) + " bytes");
        default: return ServiceError::InvalidRequest(kNotAnObject);
    }
}

// Decodes `body` and hands it to `read`, which builds the request or says what is missing.
template <class T, class Read>
Outcome<T> Decode(std::string_view body, Read read) {
    // One Limits object serves both the reading and the error text, which keeps the reported
    // figure equal to the enforced one.
    const JsonBody::Limits limits;
    JsonBody::Parsed parsed = JsonBody::Read(body, limits);
    if (!parsed.body) return Outcome<T>::Failure(RefusalError(parsed.refusal, limits));
    // The parsed body is local and dies on return, so `read` must copy what it needs and keep no
    // pointers into it. An empty request body arrives here as an object without fields, so `read`
    // decides whether that is acceptable.
    return read(*parsed.body);
}

// Two required text fields, or the shape the route expects.
template <class T>
Outcome<T> TwoTexts(std::string_view body, const char* first, const char* second) {
    // Capturing by reference works because Decode calls the lambda before it returns.
    return Decode<T>(body, [&](const JsonBody& json) {
        const std::string* a = json.Text(first);
        const std::string* b = json.Text(second);
        // Text gives nullptr for a missing field and for one of another type, so both get this
        // message. An empty text is accepted here.
        if (!a || !b) return Invalid<T>(std::string("expected {\"") + first + "\": text, \"" + second + "\": text}");
        // The texts fill T's members by position, so the order of the names passed in must match
        // the order in which T declares them.
        return Outcome<T>::Success(T{*a, *b});
    });
}

}  // namespace

Outcome<RequestDecoder::EmailCredentials> RequestDecoder::DecodeEmailCredentials(std::string_view body) {
    return TwoTexts<EmailCredentials>(body, "email", "password");
}

Outcome<RequestDecoder::RecoveryRequest> RequestDecoder::DecodeRecoveryRequest(std::string_view body) {
    return TwoTexts<RecoveryRequest>(body, "email", "titleId");
}

Outcome<RequestDecoder::CustomIdLogin> RequestDecoder::DecodeCustomIdLogin(std::string_view body) {
    return Decode<CustomIdLogin>(body, [](const JsonBody& json) {
        const std::string* customId = json.Text("customId");
        if (!customId) return Invalid<CustomIdLogin>("expected {\"customId\": text, \"createAccount\": bool}");
        std::optional<bool> create = json.Boolean("createAccount");
        // Boolean gives nullopt both for a missing field and for a value of another type, and Has
        // tells them apart. Leaving createAccount out means false, while "yes" or null is refused.
        if (json.Has("createAccount") && !create) return Invalid<CustomIdLogin>("createAccount must be a boolean");
        return Outcome<CustomIdLogin>::Success(CustomIdLogin{*customId, create.value_or(false)});
    });
}

Outcome<RequestDecoder::FunctionCall> RequestDecoder::DecodeFunctionCall(std::string_view body) {
    return Decode<FunctionCall>(body, [](const JsonBody& json) {
        const std::string* name = json.Text("functionName");
        if (!name) return Invalid<FunctionCall>("expected {\"functionName\": text}");
        return Outcome<FunctionCall>::Success(FunctionCall{*name});
    });
}

Outcome<RequestDecoder::PlayerDataUpdate> RequestDecoder::DecodePlayerDataUpdate(std::string_view body) {
    return Decode<PlayerDataUpdate>(body, [](const JsonBody& json) {
        // Checked before TextMembers, which returns nullptr in either case, so that each mistake
        // gets its own message: an array as data fails here, {"data": {"a": 1}} fails below. An
        // empty object passes and gives an update without entries.
        if (!json.IsObject("data")) return Invalid<PlayerDataUpdate>("expected {\"data\": {name: text, ...}}");
        const std::map<std::string, std::string>* entries = json.TextMembers("data");
        if (!entries) return Invalid<PlayerDataUpdate>("entry values must be texts");
        return Outcome<PlayerDataUpdate>::Success(PlayerDataUpdate{*entries});
    });
}

Outcome<RequestDecoder::DeviceLogin> RequestDecoder::DecodeDeviceLogin(std::string_view body) {
    return Decode<DeviceLogin>(body, [](const JsonBody& json) {
        const std::string* credential = json.Text("deviceCredential");
        if (!credential) return Invalid<DeviceLogin>("expected {\"deviceCredential\": text}");
        return Outcome<DeviceLogin>::Success(DeviceLogin{*credential});
    });
}

Outcome<RequestDecoder::AccountDeletion> RequestDecoder::DecodeAccountDeletion(std::string_view body) {
    return Decode<AccountDeletion>(body, [](const JsonBody& json) {
        const std::string* password = json.Text("password");
        // The password may be left out, but a value of another type is refused instead of being
        // taken as absent.
        if (json.Has("password") && !password) return Invalid<AccountDeletion>("password must be a text");
        // A missing password and an empty one both come out as an empty string, so the caller
        // cannot tell them apart.
        return Outcome<AccountDeletion>::Success(AccountDeletion{password ? *password : std::string()});
    });
}

std::string RequestDecoder::LogoutDeviceCredential(std::string_view body) {
    if (body.empty()) return {};
    JsonBody::Parsed parsed = JsonBody::Read(body, JsonBody::Limits{});
    // An unreadable body gives the same empty result as one without the credential, so a caller
    // sees no difference.
    if (!parsed.body) return {};
    const std::string* credential = parsed.body->Text("deviceCredential");
    return credential ? *credential : std::string();
}

std::string RequestDecoder::BearerToken(std::string_view authorizationHeader) {
    constexpr std::string_view kScheme = "bearer ";
    // A header holding just the scheme and its space has no token, hence <= and not <.
    if (authorizationHeader.size() <= kScheme.size()) return {};
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        const char c = authorizationHeader[i];
        // Folds ASCII capitals only, so "Bearer abc" and "BEARER abc" both yield "abc".
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kScheme[i]) return {};
    }
    // Everything after the first space is returned untrimmed, so a second space would become part
    // of the token.
    return std::string(authorizationHeader.substr(kScheme.size()));
}

}  // namespace propwash::server
