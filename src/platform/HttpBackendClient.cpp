/*
 * Creates the HTTP gateway and hands its ownership to AsyncBackendClient, along with the title id
 * and the worker thread count from the settings.
 */
#include "platform/HttpBackendClient.h"

#include <memory>
#include <utility>

#include "platform/HttpBackendGateway.h"

namespace propwash::platform {

HttpBackendClient::HttpBackendClient(const ServerEndpoint& endpoint, const HttpBackendSettings& settings,
                                     std::string titleId)
    : AsyncBackendClient(std::make_unique<HttpBackendGateway>(endpoint, settings), std::move(titleId),
                         settings.workerThreads) {}

}  // namespace propwash::platform
