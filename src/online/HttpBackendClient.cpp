/*
 * Puts an HttpBackendGateway under AsyncBackendClient: the gateway receives the whole settings,
 * the base class just their worker thread count and call deadline.
 */
#include "online/HttpBackendClient.h"

#include <memory>
#include <utility>

#include "online/HttpBackendGateway.h"

namespace propwash::platform {

HttpBackendClient::HttpBackendClient(const ServerEndpoint& endpoint, const HttpBackendSettings& settings,
                                     std::string titleId)
    : AsyncBackendClient(std::make_unique<HttpBackendGateway>(endpoint, settings), std::move(titleId),
                         settings.workerThreads, Deadline{settings.callDeadline, nullptr}) {}

}  // namespace propwash::platform
