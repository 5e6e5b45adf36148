/*
 * Checks the title identifier first, for both kinds of backend, then either opens the in-process
 * one or parses the server URL and builds the HTTP client.
 */
#include "online/embedded/BackendClients.h"

#include "online/HttpBackendClient.h"
#include "online/ServerEndpoint.h"
#include "online/embedded/EmbeddedBackendClient.h"

namespace propwash::platform {

std::unique_ptr<BackendClient> BackendClients::Create(const BackendClientOptions& options, std::string* error) {
    if (!BackendClientOptions::IsValidTitleId(options.titleId)) {
        if (error) *error = "the title identifier must be five letters or digits";
        return nullptr;
    }
    if (options.UsesEmbedded()) return EmbeddedBackendClient::Open(options, error);
    auto endpoint = ServerEndpoint::Parse(options.serverUrl, error);
    // Parse was given the error pointer for its reason, so none is written here.
    if (!endpoint) return nullptr;
    return std::make_unique<HttpBackendClient>(*endpoint, options.http, options.titleId);
}

}  // namespace propwash::platform
