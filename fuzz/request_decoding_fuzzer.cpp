// libFuzzer target for the HTTP API's request decoding (server/http/JsonBody, RequestDecoder).
// Every input is a request body. The target checks, beyond "no crash, no undefined behaviour":
//   - JsonBody accepts exactly the bodies nlohmann::json reads as one object (short of its limits
//     on values, depth and kept text, where every route refuses), and keeps the same texts,
//     booleans and text members for every field;
//   - each route's decoder succeeds exactly when its fields have the right types, with those values;
//   - what the service does next with decoded texts (e-mail syntax, UTF-8 counting) copes with them.
// Built and run by scripts/fuzz (clang, -fsanitize=fuzzer,address,undefined); not part of ./test.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "server/core/EmailAddress.h"
#include "server/core/Utf8.h"
#include "server/http/JsonBody.h"
#include "server/http/RequestDecoder.h"

namespace {

using nlohmann::json;
using propwash::server::EmailAddress;
using propwash::server::JsonBody;
using propwash::server::RequestDecoder;
using propwash::server::Utf8;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "request decoding disagrees with the reference: %s\n", what);
    std::abort();
}

void Expect(bool holds, const char* what) {
    if (!holds) Fail(what);
}

// What nlohmann::json makes of a body (an empty body counts as {}): an object, or nothing.
// nlohmann stops reading at a NUL byte as if the input ended there; JSON allows no raw NUL anywhere.
std::optional<json> Reference(std::string_view body) {
    if (body.empty()) return json::object();
    if (body.find('\0') != std::string_view::npos) return std::nullopt;
    json parsed = json::parse(body.begin(), body.end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

std::optional<std::map<std::string, std::string>> TextMembersOf(const json& value) {
    std::map<std::string, std::string> members;
    for (const auto& [name, member] : value.items()) {
        if (!member.is_string()) return std::nullopt;
        members[name] = member.get<std::string>();
    }
    return members;
}

void CheckFields(const JsonBody& body, const json& reference) {
    for (const auto& [name, value] : reference.items()) {
        Expect(body.Has(name), "a field is missing");
        const std::string* text = body.Text(name);
        Expect(value.is_string() == (text != nullptr), "text or not");
        if (text) Expect(*text == value.get<std::string>(), "text value");
        std::optional<bool> boolean = body.Boolean(name);
        Expect(value.is_boolean() == boolean.has_value(), "boolean or not");
        if (boolean) Expect(*boolean == value.get<bool>(), "boolean value");
        Expect(value.is_object() == body.IsObject(name), "object or not");
        if (!value.is_object()) continue;
        const std::map<std::string, std::string>* members = body.TextMembers(name);
        std::optional<std::map<std::string, std::string>> expected = TextMembersOf(value);
        Expect(expected.has_value() == (members != nullptr), "all members texts or not");
        if (members) Expect(*members == *expected, "text members");
    }
}

bool IsText(const json& object, const char* name) { return object.contains(name) && object[name].is_string(); }

void CheckRoutes(std::string_view body, const std::optional<json>& reference) {
    const bool object = reference.has_value();
    auto credentials = RequestDecoder::DecodeEmailCredentials(body);
    Expect(credentials.ok() == (object && IsText(*reference, "email") && IsText(*reference, "password")),
           "e-mail credentials");
    if (credentials.ok()) {
        if (auto address = EmailAddress::Parse(credentials.value->email)) {
            Expect(Utf8::IsValid(address->Normalized()), "normalized e-mail is UTF-8");
        }
        Utf8::CountCodePoints(credentials.value->password);
    }

    auto guest = RequestDecoder::DecodeCustomIdLogin(body);
    const bool createIsBoolean = object && (!reference->contains("createAccount") ||
                                            (*reference)["createAccount"].is_boolean());
    Expect(guest.ok() == (object && IsText(*reference, "customId") && createIsBoolean), "guest login");
    if (guest.ok()) {
        const bool create = reference->value("createAccount", false);
        Expect(guest.value->createAccount == create, "createAccount");
    }

    auto recovery = RequestDecoder::DecodeRecoveryRequest(body);
    Expect(recovery.ok() == (object && IsText(*reference, "email") && IsText(*reference, "titleId")), "recovery");

    auto call = RequestDecoder::DecodeFunctionCall(body);
    Expect(call.ok() == (object && IsText(*reference, "functionName")), "function call");

    auto update = RequestDecoder::DecodePlayerDataUpdate(body);
    const bool dataIsObject = object && reference->contains("data") && (*reference)["data"].is_object();
    std::optional<std::map<std::string, std::string>> entries =
        dataIsObject ? TextMembersOf((*reference)["data"]) : std::nullopt;
    Expect(update.ok() == entries.has_value(), "player-data update");
    if (update.ok()) {
        Expect(update.value->entries == *entries, "update entries");
        for (const auto& [name, value] : update.value->entries) {
            Expect(Utf8::IsValid(name) && Utf8::IsValid(value), "entries are UTF-8");
        }
    }
    auto device = RequestDecoder::DecodeDeviceLogin(body);
    Expect(device.ok() == (object && IsText(*reference, "deviceCredential")), "device login");
    auto deletion = RequestDecoder::DecodeAccountDeletion(body);
    const bool passwordFits = object && (!reference->contains("password") || IsText(*reference, "password"));
    Expect(deletion.ok() == passwordFits, "account deletion");
    const std::string loggedOut = RequestDecoder::LogoutDeviceCredential(body);
    Expect(loggedOut == (object && IsText(*reference, "deviceCredential") ? (*reference)["deviceCredential"].get<std::string>()
                                                                           : std::string()),
           "log-out credential");

    for (const auto* outcome : {&credentials.error, &guest.error, &recovery.error, &call.error, &update.error}) {
        if (*outcome) Expect(outcome->value().code == "InvalidRequest", "decoding errors are InvalidRequest");
    }
}

// A body the reader stopped at one of its limits: it counts repeated names each time, so the
// reference cannot say where that happens; every route must refuse such a body.
void CheckRefusedAtALimit(std::string_view body) {
    Expect(!RequestDecoder::DecodeEmailCredentials(body).ok() && !RequestDecoder::DecodeCustomIdLogin(body).ok() &&
               !RequestDecoder::DecodeRecoveryRequest(body).ok() && !RequestDecoder::DecodeFunctionCall(body).ok() &&
               !RequestDecoder::DecodePlayerDataUpdate(body).ok() && !RequestDecoder::DecodeDeviceLogin(body).ok() &&
               !RequestDecoder::DecodeAccountDeletion(body).ok() && RequestDecoder::LogoutDeviceCredential(body).empty(),
           "a body beyond a limit is refused by every route");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const std::optional<json> reference = Reference(body);
    const JsonBody::Parsed parsed = JsonBody::Read(body, JsonBody::Limits{});
    Expect(parsed.body.has_value() == (parsed.refusal == JsonBody::Refusal::None), "a body or a refusal");
    if (parsed.refusal != JsonBody::Refusal::None && parsed.refusal != JsonBody::Refusal::Malformed) {
        CheckRefusedAtALimit(body);
        return 0;
    }
    Expect(parsed.body.has_value() == reference.has_value(), "well-formed object or not");
    if (parsed.body) CheckFields(*parsed.body, *reference);
    CheckRoutes(body, reference);
    RequestDecoder::BearerToken(body);
    return 0;
}
